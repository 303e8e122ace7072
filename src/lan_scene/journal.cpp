/*
 * Accepts scene packets in revision order and answers a viewer's revision with the packets it
 * missed or with the whole snapshot. A reset replaces the snapshot and empties the log. A delta
 * must be the next revision; check_delta examines it against the snapshot before merge_delta
 * applies it, and its encoded form joins the log. Every packet that is applied drops the cached
 * answers, so these always belong to the current revision.
 */
#include "lan_scene/journal.hpp"

#include <algorithm>
#include <unordered_set>

namespace quillary {

namespace {

using nlohmann::json;

std::optional<std::uint64_t> positive_revision(const json& packet) {
  if (!packet.is_object()) return std::nullopt;
  auto it = packet.find("revision");
  if (it == packet.end() || !it->is_number_integer()) return std::nullopt;
  // The library keeps signed and unsigned integers apart; reading a value of 2^63 or more as
  // signed would turn it negative.
  if (it->is_number_unsigned()) {
    auto value = it->get<std::uint64_t>();
    return value > 0 ? std::optional(value) : std::nullopt;
  }
  auto value = it->get<std::int64_t>();
  return value > 0 ? std::optional(static_cast<std::uint64_t>(value)) : std::nullopt;
}

// Unlike positive_revision this admits 0, since a tail may start at the very first point.
std::optional<std::uint64_t> non_negative(const json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  auto v = value.get<std::int64_t>();
  return v >= 0 ? std::optional(static_cast<std::uint64_t>(v)) : std::nullopt;
}

const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Wraps the packet in an array so that a lone packet has the same shape as a joined answer. The
// joining code in since relies on exactly one bracket at each end.
SharedBytes encode(const json& packet) {
  auto text = std::make_shared<std::string>();
  text->reserve(64);
  text->push_back('[');
  text->append(packet.dump());
  text->push_back(']');
  return text;
}

}  // namespace

std::optional<std::string> Journal::publish(const json& packet) {
  auto revision = positive_revision(packet);
  if (!revision) return "缺少画布版本";
  const json* reset = member(packet, "reset");
  if (!reset || !reset->is_boolean()) return "缺少同步类型";
  // Comes before the reset branch, so a full canvas with an old or equal revision is ignored too.
  if (*revision <= revision_) return std::nullopt;  // stale: already past it

  // A reset may jump to any higher revision; the logged deltas lead to the old scene and are
  // dropped with it.
  if (reset->get<bool>()) {
    const json* objects = member(packet, "objects");
    const json* order = member(packet, "order");
    const json* view = member(packet, "view");
    if (!objects || !objects->is_object() || !order || !order->is_array() || !view || !view->is_object())
      return "缺少完整画布数据";
    // The stored copy keeps "reset": true, which merge_delta leaves alone, so a snapshot sent
    // later still reads as a full canvas.
    snapshot_ = packet;
    entries_.clear();
    bytes_ = 0;
    revision_ = *revision;
    cached_snapshot_.reset();
    joined_.clear();
    joined_bytes_ = 0;
    return std::nullopt;
  }

  // The first packet has to be a reset. After that, at revision 7, only 8 is accepted: 7 was
  // ignored above and 9 would leave a gap.
  if (revision_ == 0 || *revision != revision_ + 1) return "画布更新版本不连续";
  if (!packet.is_object()) return "无效画布更新";
  // Must precede merge_delta, which relies on the shapes checked here and could otherwise stop
  // halfway.
  if (auto error = check_delta(packet)) return error;

  merge_delta(packet);
  auto bytes = encode(packet);
  bytes_ += bytes->size();
  entries_.push_back({*revision, std::move(bytes)});
  // The oldest entries go until both limits hold. A packet larger than kMaxBytes pushes out even
  // itself, and viewers then get the snapshot.
  while (entries_.size() > kMaxEntries || bytes_ > kMaxBytes) {
    bytes_ -= entries_.front().bytes->size();
    entries_.pop_front();
  }
  revision_ = *revision;
  cached_snapshot_.reset();
  joined_.clear();
  joined_bytes_ = 0;
  return std::nullopt;
}

std::optional<std::string> Journal::check_delta(const json& packet) const {
  const json* objects = member(snapshot_, "objects");
  if (const json* light = member(packet, "light")) {
    if (!light->is_object()) return "无效对象属性";
    for (const auto& [id, change] : light->items()) {
      // The baseline is the snapshot before this packet, so an object first introduced by the same
      // packet does not count.
      const json* record = objects ? member(*objects, id.c_str()) : nullptr;
      if (!record || !record->is_object() || !change.is_object()) return "缺少对象属性基线";
    }
  }
  if (const json* order = member(packet, "order")) {
    if (!order->is_array() || !std::ranges::all_of(*order, [](const json& id) { return id.is_string(); }))
      return "无效画布顺序";
  }
  if (const json* records = member(packet, "objects")) {
    if (!records->is_object() || !std::ranges::all_of(*records, [](const json& r) { return r.is_object(); }))
      return "无效对象数据";
  }
  if (const json* tail = member(packet, "strokeTail")) {
    const json* from_value = member(*tail, "from");
    auto from = from_value ? non_negative(*from_value) : std::nullopt;
    if (!from) return "无效笔迹位置";
    // A packet with its own "stroke" replaces the stored one, so its tail needs no baseline.
    if (!packet.contains("stroke")) {
      const json* stroke = member(snapshot_, "stroke");
      const json* tail_id = member(*tail, "id");
      auto id = tail_id ? non_negative(*tail_id) : std::nullopt;
      const json* stroke_id = stroke ? member(*stroke, "id") : nullptr;
      const json* points = stroke ? member(*stroke, "points") : nullptr;
      // "from" may equal the stored count: with 10 points, 10 is a pure append, while 11 would
      // leave a hole and is refused.
      if (!id || !stroke_id || non_negative(*stroke_id) != id || !points || !points->is_array() ||
          points->size() < *from)
        return "缺少笔迹基线";
    }
  }
  return std::nullopt;
}

void Journal::merge_delta(const json& packet) {
  json& objects = snapshot_["objects"];
  if (const json* records = member(packet, "objects"))
    for (const auto& [id, record] : records->items()) objects[id] = record;
  // Runs after whole records are stored, so light values win when a packet carries both. Keys that
  // are not named keep their values.
  if (const json* light = member(packet, "light"))
    for (const auto& [id, change] : light->items())
      for (const auto& [key, value] : change.items()) objects[id][key] = value;
  // The order also decides which objects survive: with a, b and c stored, ["a","c"] deletes b. A
  // packet without an order deletes nothing.
  if (const json* order = member(packet, "order")) {
    std::unordered_set<std::string> kept;
    for (const auto& id : *order) kept.insert(id.get<std::string>());
    for (auto it = objects.begin(); it != objects.end();) {
      if (kept.contains(it.key())) ++it;
      else it = objects.erase(it);
    }
  }
  if (const json* tail = member(packet, "strokeTail")) {
    auto stroke = snapshot_.find("stroke");
    if (stroke != snapshot_.end() && stroke->is_object()) {
      auto points = stroke->find("points");
      if (points != stroke->end() && points->is_array()) {
        const auto from = *non_negative((*tail)["from"]);
        if (points->size() >= from) {
          // With 5 stored points, "from" 3 and 4 new points, the first 3 stay and the result has
          // 7.
          points->erase(points->begin() + static_cast<std::ptrdiff_t>(from), points->end());
          if (const json* added = member(*tail, "points"); added && added->is_array())
            for (const auto& point : *added) points->push_back(point);
        }
      }
    }
  }
  for (const auto& [key, value] : packet.items()) {
    // The first three were merged above and must not overwrite the snapshot with partial data;
    // "reset" has to stay true.
    if (key == "objects" || key == "light" || key == "strokeTail" || key == "reset") continue;
    snapshot_[key] = value;
  }
}

SharedBytes Journal::since(std::uint64_t asked) {
  if (revision_ == 0 || asked == revision_) return nullptr;
  // A log starting at revision 5 can serve a viewer at 4 but not one at 3. That viewer, a new one
  // asking from 0 and one ahead of the journal all get the snapshot.
  if (asked > 0 && asked < revision_ && !entries_.empty() && asked + 1 >= entries_.front().revision) {
    // Always finds an entry, because the last one carries revision_, which is above asked.
    auto first = std::ranges::find_if(entries_, [&](const Entry& e) { return e.revision > asked; });
    if (std::next(first) == entries_.end()) return first->bytes;
    for (const auto& [from, bytes] : joined_)
      if (from == asked) return bytes;
    // Each entry gives its bytes less two brackets plus one '[' or ',', and the 1 is the final
    // ']'. "[a]" and "[b]" make 1 + 2 + 2 = 5, the length of "[a,b]".
    std::size_t size = 1;
    for (auto it = first; it != entries_.end(); ++it) size += it->bytes->size() - 1;
    auto joined = std::make_shared<std::string>();
    joined->reserve(size);
    for (auto it = first; it != entries_.end(); ++it) {
      const std::string& bytes = *it->bytes;
      joined->push_back(it == first ? '[' : ',');
      joined->append(bytes, 1, bytes.size() - 2);
    }
    joined->push_back(']');
    // Kept for the next viewer with the same lag while the cache stays within the journal's own
    // size; beyond that each such answer is joined afresh and lives only as long as its viewers.
    if (joined_bytes_ + joined->size() <= kMaxBytes) {
      joined_bytes_ += joined->size();
      joined_.emplace_back(asked, joined);
    }
    return joined;
  }
  if (!cached_snapshot_) cached_snapshot_ = encode(snapshot_);
  return cached_snapshot_;
}

}  // namespace quillary
