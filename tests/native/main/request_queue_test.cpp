/*
 * Checks that page requests are delivered in arrival order even when large ones are parsed away
 * from the main thread. Small requests with nothing ahead of them are delivered inside push; a
 * large one goes to the second executor, and later requests wait behind it. Most tests replace
 * both executors with plain task lists, so each step happens exactly when the test runs it. The
 * last one sends the same kind of traffic through App and a fake host.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "main/app.hpp"
#include "main/request_queue.hpp"
#include "support/fake_host.hpp"

namespace quillary {
namespace {

// A request whose text is too large to parse on the main thread.
std::string large_request(const std::string& command) {
  // The text alone is one byte over the inline limit, so the whole request exceeds it however
  // short the command is.
  return json{{"command", command}, {"args", {{"text", std::string(RequestQueue::kInlineBytes + 1, 'x')}}}}.dump();
}

// The executors capture this, so an instance must stay where it was built. Both task lists are
// declared before the queue that feeds them.
struct ManualQueue {
  std::deque<RequestQueue::Task> main, elsewhere;
  RequestQueue queue{[this](RequestQueue::Task t) { main.push_back(std::move(t)); },
                     [this](RequestQueue::Task t) { elsewhere.push_back(std::move(t)); }};
  std::vector<std::string> delivered;

  void push(const std::string& text) {
    queue.push(text, [this](json request) {
      delivered.push_back(request.is_discarded() ? "(not json)" : request.value("command", "?"));
    });
  }
  static void run(std::deque<RequestQueue::Task>& tasks) {
    while (!tasks.empty()) {
      // The task leaves the list before it runs, so it may append further tasks to the same list;
      // the loop then runs those as well.
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
};

TEST(RequestQueue, SmallRequestsAreDeliveredAtOnce) {
  ManualQueue q;
  q.push(R"({"command":"a"})");
  q.push("not json");
  EXPECT_EQ(q.delivered, (std::vector<std::string>{"a", "(not json)"}));
  EXPECT_TRUE(q.elsewhere.empty());
}

TEST(RequestQueue, LargeRequestIsParsedElsewhereAndKeepsTheOrder) {
  ManualQueue q;
  q.push(large_request("save"));
  q.push(R"({"command":"after"})");
  EXPECT_TRUE(q.delivered.empty()) << "the small request must wait behind the large one";
  ASSERT_EQ(q.elsewhere.size(), 1u);
  EXPECT_TRUE(q.main.empty()) << "nothing is parsed on the main thread";

  std::thread worker([&] { ManualQueue::run(q.elsewhere); });
  // The parsing task appends to main from the worker thread, and the lists have no lock; the join
  // must come before main is drained.
  worker.join();
  ManualQueue::run(q.main);
  EXPECT_EQ(q.delivered, (std::vector<std::string>{"save", "after"}));

  q.push(R"({"command":"later"})");
  EXPECT_EQ(q.delivered.back(), "later") << "the queue is empty again: no waiting";
}

TEST(RequestQueue, LargeRequestsFinishingOutOfOrderAreDeliveredInOrder) {
  ManualQueue q;
  q.push(large_request("first"));
  q.push(large_request("second"));
  ASSERT_EQ(q.elsewhere.size(), 2u);
  auto first = std::move(q.elsewhere.front());
  auto second = std::move(q.elsewhere.back());
  // The second request finishes parsing first. It has to be held back, since delivering it now
  // would overtake the first.
  second();
  ManualQueue::run(q.main);
  EXPECT_TRUE(q.delivered.empty());
  first();
  ManualQueue::run(q.main);
  EXPECT_EQ(q.delivered, (std::vector<std::string>{"first", "second"}));
}

// Through the application: a large save request and the small one after it reach their commands in order.
TEST(RequestQueue, AppRunsPageRequestsInArrivalOrder) {
  testing::FakeHost host;
  App app(host);
  std::vector<std::string> ran;
  for (const auto& spec : command_table())
    app.commands.define(spec.name, [&ran, name = std::string(spec.name)](const Call&) -> Result {
      ran.push_back(name);
      return nullptr;
    });
  std::vector<std::string> replies;
  // Builds a reply callback that records its label on success and the error text on failure, so
  // one list shows both order and outcome.
  const auto record = [&replies](const char* what) { return [&replies, what](Reply r) { replies.push_back(r ? what : r.error()); }; };

  json big = {{"command", "recovery"}, {"args", {{"text", std::string(RequestQueue::kInlineBytes * 4, 'd')}}}};
  app.receive("main", big.dump(), record("recovery"));
  app.receive("main", R"({"command":"recovery","args":{"text":""}})", record("cleared"));
  // Valid JSON without a command name: it is refused, yet its error still takes its place behind
  // the two earlier replies.
  app.receive("main", R"({"args":{}})", record("unnamed"));
  EXPECT_TRUE(replies.empty());
  ASSERT_TRUE(host.run_until([&] { return replies.size() == 3; }));
  EXPECT_EQ(replies, (std::vector<std::string>{"recovery", "cleared", "invalid command message"}));
  // Two entries, not three: the unnamed request reached no body.
  EXPECT_EQ(ran, (std::vector<std::string>{"recovery", "recovery"}));
}

}  // namespace
}  // namespace quillary
