// A worker waiting for a file dialog is never left waiting once the main loop has ended.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "main/dialog_answers.hpp"

namespace quillary {
namespace {

TEST(DialogAnswers, AnAnswerReachesItsWaitAndOnlyTheFirstCounts) {
  DialogAnswers answers;
  auto wait = answers.open();
  ASSERT_TRUE(wait);
  auto waiting = std::async(std::launch::async, [&] { return answers.wait_for(wait); });
  // The other thread may not have entered wait_for yet; the answer has to be kept for it, and the
  // nullopt that follows must not replace the path.
  answers.answer(wait, "/home/ann/plan.png");
  answers.answer(wait, std::nullopt);
  EXPECT_EQ(waiting.get(), "/home/ann/plan.png");
}

TEST(DialogAnswers, ClosingCancelsOpenDialogsAndEveryLaterOne) {
  DialogAnswers answers;
  auto first = answers.open(), second = answers.open();
  auto waiting_first = std::async(std::launch::async, [&] { return answers.wait_for(first); });
  auto waiting_second = std::async(std::launch::async, [&] { return answers.wait_for(second); });
  // Only second is answered before close(), which separates the two outcomes: first is cancelled,
  // second keeps its path.
  answers.answer(second, "/tmp/kept.png");
  answers.close();
  EXPECT_EQ(waiting_first.get(), std::nullopt);
  EXPECT_EQ(waiting_second.get(), "/tmp/kept.png") << "an answer given before closing stands";
  answers.answer(first, "/tmp/late.png");
  EXPECT_EQ(answers.wait_for(first), std::nullopt) << "a dialog answering after the loop ended changes nothing";
  // No wait is handed out after close(), so the result of open() has to be checked for null before
  // it is used.
  EXPECT_EQ(answers.open(), nullptr);
}

}  // namespace
}  // namespace quillary
