/*
 * Tests OpenAskingAgain on the default environment in a temporary directory made and entered for
 * each test, so relative names resolve there: asking repeats until Default, Retry succeeds once
 * the file appears, and a silent failure never asks.
 */
#include "core/open_asking.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "testkit/scoped_temp_dir.h"

namespace skelbo2::core {
namespace {

class OpenAskingAgainTest : public ::testing::Test {
 protected:
  testkit::ScopedTempDir dir_{"open-asking", testkit::ScopedTempDir::Enter::kYes};
  platform::Env& env_ = platform::Env::Default();
};

TEST_F(OpenAskingAgainTest, AsksWhileTheOpenFailsAndGivesUpOnDefault) {
  std::vector<int> asked;
  std::vector<ErrorAnswer> answers = {ErrorAnswer::kRetry, ErrorAnswer::kRetry, ErrorAnswer::kDefault};
  auto file = OpenAskingAgain(env_, "missing.dbf", {}, [&](int os_code) {
    asked.push_back(os_code);
    // asked.size() - 1 picks this call's answer: the third call gets Default, so the loop ends
    // after three failed opens, each reported as file-not-found.
    return answers[asked.size() - 1];
  });
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(asked, (std::vector<int>{platform::dos::kFileNotFound, platform::dos::kFileNotFound,
                                     platform::dos::kFileNotFound}));
}

TEST_F(OpenAskingAgainTest, RetryOpensOnceTheFileIsThere) {
  int asked = 0;
  auto file = OpenAskingAgain(env_, "late.txt", {}, [&](int) {
    ++asked;
    // Creating the file inside the raiser makes the next attempt succeed, so exactly one question
    // is asked.
    std::ofstream("late.txt") << "x";
    return ErrorAnswer::kRetry;
  });
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(asked, 1);
}

TEST_F(OpenAskingAgainTest, ASilentFailureEndsWithoutAsking) {
  int asked = 0, silent = 0;
  auto file = OpenAskingAgain(
      env_, "missing.dbf", {}, [&](int) { ++asked; return ErrorAnswer::kRetry; },
      [](int os_code) { return os_code == platform::dos::kFileNotFound; }, &silent);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(silent, platform::dos::kFileNotFound);
}

}  // namespace
}  // namespace skelbo2::core
