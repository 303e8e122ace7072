// The journal's edge cases, one table: each case publishes packets in order, expects each
// publish's outcome, then checks what the journal holds or answers.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lan_scene/journal.hpp"

namespace quillary {
namespace {

using nlohmann::json;

// The order follows the object's keys, which nlohmann::json keeps sorted, so the default gives a,
// b. Passing an empty object makes a full packet that clears the canvas.
json full(std::uint64_t revision, json objects = {{"a", {{"left", 1}}}, {"b", {{"left", 2}}}}) {
  json order = json::array();
  for (const auto& [id, _] : objects.items()) order.push_back(id);
  return {{"revision", revision}, {"reset", true},     {"objects", objects},   {"order", order},
          {"view", {{"zoom", 1}}}, {"extras", json::object()}, {"stroke", nullptr}, {"pointer", nullptr}};
}

// revision and reset are set last, so they win over the same keys passed in.
json delta(std::uint64_t revision, json keys = json::object()) {
  keys["revision"] = revision;
  keys["reset"] = false;
  return keys;
}

// Point i lies at (i, i), so a point's x tells its original index after a stroke has been cut.
json stroke(int id, int points) {
  json list = json::array();
  for (int i = 0; i < points; ++i) list.push_back({{"x", i}, {"y", i}});
  return {{"id", id}, {"kind", "normal"}, {"color", "ink"}, {"width", 2}, {"points", list}};
}

json parsed(const SharedBytes& bytes) { return bytes ? json::parse(*bytes) : json(); }

// A null answer parses to JSON null, which iterates as empty, so "nothing new" comes out as an
// empty list. A snapshot gives a single revision, the journal's current one.
std::vector<std::uint64_t> revisions(const SharedBytes& bytes) {
  std::vector<std::uint64_t> out;
  for (const auto& packet : parsed(bytes)) out.push_back(packet["revision"]);
  return out;
}

struct Step {
  json packet;
  std::string error;  // empty: accepted
};

struct Case {
  std::string name;
  std::vector<Step> steps;
  // May be left empty when the outcome of the steps is the whole test.
  std::function<void(Journal&)> check;
};

json with_full_stroke(std::uint64_t revision, int points) {
  json packet = full(revision);
  packet["stroke"] = stroke(7, points);
  return packet;
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = [] {
    std::vector<Case> t;
    // Revision 1 would follow an empty journal's 0, so the refusal is due to the missing full
    // packet and not to a gap.
    t.push_back({"a delta before the first full packet is out of sequence; the full one starts the journal",
                 {{delta(1), "画布更新版本不连续"}, {full(1), ""}},
                 [](Journal& j) {
                   EXPECT_EQ(j.revision(), 1u);
                   EXPECT_EQ(j.entry_count(), 0u);  // a full packet stores no entry
                 }});
    // The repeats carry different content to show that it is ignored: zoom stays 1 and not 9, and
    // the empty full packet does not remove the two objects.
    t.push_back({"revision 5 again succeeds and changes nothing",
                 {{full(5), ""}, {delta(5, {{"view", {{"zoom", 9}}}}), ""}, {full(5, json::object()), ""}},
                 [](Journal& j) {
                   EXPECT_EQ(j.revision(), 5u);
                   EXPECT_EQ(j.snapshot()["view"]["zoom"], 1);
                   EXPECT_EQ(j.snapshot()["objects"].size(), 2u);
                 }});
    t.push_back({"a delta that skips a revision is out of sequence",
                 {{full(1), ""}, {delta(3), "画布更新版本不连续"}},
                 [](Journal& j) { EXPECT_EQ(j.revision(), 1u); }});
    // Shared by the next cases. Revision 2 changes one property of a through "light"; revision 3
    // adds c, both as an object and in the order.
    const std::vector<Step> three = {{full(1), ""},
                                     {delta(2, {{"light", {{"a", {{"left", 10}}}}}}), ""},
                                     {delta(3, {{"objects", {{"c", {{"left", 3}}}}}, {"order", {"a", "b", "c"}}}), ""}};
    t.push_back({"since(0) is the snapshot merged up to revision 3", three, [](Journal& j) {
                   json answer = parsed(j.since(0));
                   ASSERT_EQ(answer.size(), 1u);
                   EXPECT_EQ(answer[0]["reset"], true);
                   EXPECT_EQ(answer[0]["revision"], 3);
                   EXPECT_EQ(answer[0]["objects"]["a"]["left"], 10);
                   EXPECT_EQ(answer[0]["objects"]["c"]["left"], 3);
                   // The light change is already folded into the object, where left went from 1 to
                   // 10, so the snapshot must not carry it a second time.
                   EXPECT_FALSE(answer[0].contains("light"));
                   EXPECT_EQ(j.since(0), j.since(0)) << "the snapshot bytes are built once per revision";
                 }});
    t.push_back({"since(1), since(2), since(3)", three, [](Journal& j) {
                   EXPECT_EQ(revisions(j.since(1)), (std::vector<std::uint64_t>{2, 3}));
                   // A single entry is sent as the packet's own text in brackets. Sorted keys make
                   // dump() repeatable, so the comparison can be exact.
                   EXPECT_EQ(*j.since(2), "[" + delta(3, {{"objects", {{"c", {{"left", 3}}}}}, {"order", {"a", "b", "c"}}}).dump() + "]");
                   EXPECT_EQ(j.since(3), nullptr);
                   EXPECT_EQ(revisions(j.since(4)), (std::vector<std::uint64_t>{3})) << "ahead of the journal: snapshot";
                 }});
    t.push_back({"a joined answer is shared within a revision and rebuilt after the next", three, [](Journal& j) {
                   EXPECT_EQ(j.since(1), j.since(1));
                   // publish returns an error text or nothing, so false here means accepted.
                   ASSERT_FALSE(j.publish(delta(4)));
                   EXPECT_EQ(revisions(j.since(1)), (std::vector<std::uint64_t>{2, 3, 4}));
                 }});
    std::vector<Step> many{{full(1), ""}};
    // Revisions 2 to 122 are 121 entries, one more than is kept, so revision 2 is dropped. A
    // viewer at 1 needs it and gets the snapshot instead; a viewer at 2 needs only 3 to 122,
    // exactly 120 entries.
    for (std::uint64_t r = 2; r <= 122; ++r) many.push_back({delta(r, {{"view", {{"zoom", r}}}}), ""});
    t.push_back({"after 121 deltas the oldest entry is gone", many, [](Journal& j) {
                   EXPECT_EQ(j.entry_count(), Journal::kMaxEntries);
                   EXPECT_EQ(revisions(j.since(1)), (std::vector<std::uint64_t>{122})) << "too old: snapshot";
                   auto from2 = revisions(j.since(2));
                   ASSERT_EQ(from2.size(), 120u);
                   EXPECT_EQ(from2.front(), 3u);
                   EXPECT_EQ(from2.back(), 122u);
                 }});
    // The order is the full list of what remains: a is missing from it and is removed, although
    // the delta has no "objects" key.
    t.push_back({"a delta whose order omits an object removes it, without any objects",
                 {{full(1), ""}, {delta(2, {{"order", {"b"}}}), ""}},
                 [](Journal& j) {
                   EXPECT_FALSE(j.snapshot()["objects"].contains("a"));
                   EXPECT_TRUE(j.snapshot()["objects"].contains("b"));
                   EXPECT_EQ(j.snapshot()["order"], json({"b"}));
                 }});
    // The snapshot's stroke has 2 points, so a tail from 3 would leave a hole. The refused packet
    // does not use up revision 2, and the next one may carry it: its own stroke 8 with 4 points
    // serves as the baseline for a tail from 3.
    t.push_back({"a strokeTail beyond the snapshot stroke fails without stroke, passes with it",
                 {{with_full_stroke(1, 2), ""},
                  {delta(2, {{"strokeTail", {{"id", 7}, {"from", 3}, {"points", {{{"x", 9}, {"y", 9}}}}}}}), "缺少笔迹基线"},
                  {delta(2, {{"stroke", stroke(8, 4)}, {"strokeTail", {{"id", 8}, {"from", 3}, {"points", json::array()}}}}), ""}},
                 [](Journal& j) { EXPECT_EQ(j.snapshot()["stroke"]["id"], 8); }});
    // From 1 keeps only the first of the three points and then adds the new one, so two remain and
    // the second has x 5.
    t.push_back({"a strokeTail within the stroke truncates and appends",
                 {{with_full_stroke(1, 3), ""},
                  {delta(2, {{"strokeTail", {{"id", 7}, {"from", 1}, {"points", {{{"x", 5}, {"y", 5}}}}}}}), ""}},
                 [](Journal& j) {
                   const json& points = j.snapshot()["stroke"]["points"];
                   ASSERT_EQ(points.size(), 2u);
                   EXPECT_EQ(points[1]["x"], 5);
                 }});
    t.push_back({"a strokeTail for another stroke id has no baseline",
                 {{with_full_stroke(1, 3), ""},
                  {delta(2, {{"strokeTail", {{"id", 6}, {"from", 1}, {"points", json::array()}}}}), "缺少笔迹基线"}},
                 {}});
    // A revision must be a positive whole number that fits 64 bits. The largest value here is
    // 2^64, one too many, and has to be parsed from text because no C++ integer literal can hold
    // it. The type is looked at only once the revision is good.
    t.push_back({"revision checks come first",
                 {{json::array(), "缺少画布版本"},
                  {{{"revision", 0}, {"reset", true}}, "缺少画布版本"},
                  {{{"revision", -3}, {"reset", true}}, "缺少画布版本"},
                  {{{"revision", 1.5}, {"reset", true}}, "缺少画布版本"},
                  {json::parse(R"({"revision": 18446744073709551616, "reset": true})"), "缺少画布版本"},
                  {{{"revision", 1}}, "缺少同步类型"},
                  {{{"revision", 1}, {"reset", "yes"}}, "缺少同步类型"}},
                 {}});
    // Only "view" is missing. The journal must stay at revision 0, as if nothing had been
    // published.
    t.push_back({"a full packet needs objects, order and view",
                 {{{{"revision", 1}, {"reset", true}, {"objects", json::object()}, {"order", json::array()}},
                   "缺少完整画布数据"}},
                 [](Journal& j) { EXPECT_EQ(j.revision(), 0u); }});
    // Each delta is numbered 2 because a refused one does not advance the journal. Comparing the
    // whole snapshot with full(1) at the end shows that no packet was applied in part before it
    // was refused.
    t.push_back({"malformed deltas are refused and change nothing",
                 {{full(1), ""},
                  {delta(2, {{"light", json::array()}}), "无效对象属性"},
                  {delta(2, {{"light", {{"zz", {{"left", 1}}}}}}), "缺少对象属性基线"},
                  {delta(2, {{"light", {{"a", 5}}}}), "缺少对象属性基线"},
                  {delta(2, {{"order", {"a", 1}}}), "无效画布顺序"},
                  {delta(2, {{"objects", {{"a", 1}}}}), "无效对象数据"},
                  {delta(2, {{"strokeTail", {{"id", 1}, {"from", -1}}}}), "无效笔迹位置"},
                  {delta(2, {{"strokeTail", {{"id", 1}}}}), "无效笔迹位置"}},
                 [](Journal& j) {
                   EXPECT_EQ(j.revision(), 1u);
                   EXPECT_EQ(j.entry_count(), 0u);
                   EXPECT_EQ(j.snapshot(), full(1));
                 }});
    t.push_back({"entries stay within 8 MiB",
                 [] {
                   std::vector<Step> big{{full(1), ""}};
                   const std::string blob(3 * 1024 * 1024, 'x');
                   // Each entry is a little over 3 MiB: two fit in 8 MiB, a third would make 9. Of
                   // revisions 2 to 5 only 4 and 5 stay, so a viewer at 3 can still catch up while
                   // one at 2 gets the snapshot.
                   for (std::uint64_t r = 2; r <= 5; ++r) big.push_back({delta(r, {{"extras", {{"blob", blob}}}}), ""});
                   return big;
                 }(),
                 [](Journal& j) {
                   EXPECT_EQ(j.entry_count(), 2u);
                   EXPECT_LE(j.bytes(), Journal::kMaxBytes);
                   EXPECT_EQ(revisions(j.since(3)), (std::vector<std::uint64_t>{4, 5}));
                   EXPECT_EQ(revisions(j.since(2)), (std::vector<std::uint64_t>{5})) << "older than kept: snapshot";
                 }});
    // A full packet may jump ahead, here from 2 to 9, since it needs no baseline. Both answers
    // below show revision 10, but for different reasons: the viewer at 9 gets the delta, the one
    // at 2 the snapshot.
    t.push_back({"a later full packet clears the entries and restarts from its revision",
                 {{full(1), ""}, {delta(2), ""}, {full(9, json::object()), ""}, {delta(10), ""}},
                 [](Journal& j) {
                   EXPECT_EQ(j.entry_count(), 1u);
                   EXPECT_EQ(revisions(j.since(9)), (std::vector<std::uint64_t>{10}));
                   EXPECT_EQ(revisions(j.since(2)), (std::vector<std::uint64_t>{10}));
                   EXPECT_TRUE(j.snapshot()["objects"].empty());
                 }});
    // Without a full packet there is no snapshot to fall back on, whatever revision is asked for.
    t.push_back({"an empty journal answers nothing", {}, [](Journal& j) {
                   EXPECT_EQ(j.since(0), nullptr);
                   EXPECT_EQ(j.since(5), nullptr);
                 }});
    return t;
  }();
  return table;
}

class JournalCase : public ::testing::TestWithParam<Case> {};

TEST_P(JournalCase, Holds) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.name);
  Journal journal;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    auto error = journal.publish(c.steps[i].packet);
    // An accepted packet gives no error, which becomes the empty text that Step uses for success.
    // A mismatch does not stop the loop, so the later steps are still published.
    EXPECT_EQ(error.value_or(""), c.steps[i].error) << "step " << i;
  }
  if (c.check) c.check(journal);
}

TEST(JournalMemory, JoinedAnswersKeptForReuseStayWithinTheJournalsOwnSize) {
  Journal journal;
  ASSERT_FALSE(journal.publish(full(1)));
  // 110 deltas of ~70 KB: the journal holds them all (under its 8 MB), and a viewer lagging by
  // each possible amount would otherwise pin ~400 MB of joined answers.
  const std::string filler(70 * 1024, 'x');
  // 110 x 70 KiB is about 7.9 million bytes, under the 8 MiB limit, and 110 entries are under the
  // 120 kept, so none is dropped.
  for (std::uint64_t r = 2; r <= 111; ++r) ASSERT_FALSE(journal.publish(delta(r, {{"view", {{"note", filler}}}})));
  ASSERT_EQ(journal.entry_count(), 110u);
  std::size_t answered = 0;
  // A viewer at revision n gets 111 - n entries, so the answers shrink from 110 entries to 2.
  // Together that is 6104 entries, over 400 MiB of text.
  for (std::uint64_t asked = 1; asked < 110; ++asked) {
    auto bytes = journal.since(asked);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(revisions(bytes).front(), asked + 1);
    answered += bytes->size();
  }
  EXPECT_GT(answered, 10 * Journal::kMaxBytes) << "the fixture asks for far more than the bound";
  // Of all those answers, only as many may be kept for reuse as fit the journal's own byte limit.
  EXPECT_LE(journal.joined_bytes(), Journal::kMaxBytes);
  EXPECT_GT(journal.joined_bytes(), 0u) << "answers that fit are still kept";
  // Whether or not this answer was kept, it must come out complete, with the eleven revisions
  // after 100.
  EXPECT_EQ(revisions(journal.since(100)), (std::vector<std::uint64_t>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}));
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalCase, ::testing::ValuesIn(cases()), [](const auto& info) {
  // GoogleTest allows only letters, digits and underscores in these names, so the index is used;
  // the readable name comes from SCOPED_TRACE.
  return "case" + std::to_string(info.index);
});

}  // namespace
}  // namespace quillary
