/*
 * Tests the asking-again loop with a counting fake attempt for the Status form, a lambda returning
 * Result<int> for the value form, a destructor run during unwinding for the no-asking rule, and
 * real opens in a temporary folder for OpenAskingAgain.
 */
#include "core/asking_again.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "testkit/temp_folder.h"

namespace skelbo2::core {
namespace {

// An attempt that fails with the given codes in turn, then succeeds.
struct FailingAttempt {
  std::vector<int> failures;
  size_t calls = 0;
  platform::Status operator()() {
    // Counts every call so that the tests can check how often the loop ran.
    const size_t i = calls++;
    return i < failures.size() ? platform::Status::Error(failures[i]) : platform::Status::Ok();
  }
};

TEST(AskingAgainTest, RetryRunsTheAttemptAgainAndDefaultGivesUp) {
  struct Case {
    std::vector<ErrorAnswer> answers;
    bool done;
    size_t attempts;
  };
  const Case cases[] = {
      {{}, true, 1},                                             // no failure: nobody asked
      {{ErrorAnswer::kRetry}, true, 2},                          // one failure, then done
      {{ErrorAnswer::kRetry, ErrorAnswer::kDefault}, false, 2},  // given up at the second
  };
  for (const Case& c : cases) {
    // There are as many failures as answers, so each answer is used once; e.g. {Retry, Default}
    // gives two failing calls, and Default ends the loop at the second.
    FailingAttempt attempt{std::vector<int>(c.answers.size(), platform::dos::kDiskFull)};
    std::vector<int> asked;
    // std::ref makes the loop call this very object rather than a copy, so attempt.calls can be
    // read afterwards.
    const bool done = AskingAgain(std::ref(attempt), [&](int os_code) {
      asked.push_back(os_code);
      return c.answers[asked.size() - 1];
    });
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(attempt.calls, c.attempts);
    EXPECT_EQ(asked, std::vector<int>(asked.size(), platform::dos::kDiskFull));
  }
}

TEST(AskingAgainTest, AResultAttemptGivesItsValueOrNothing) {
  int calls = 0;
  std::optional<int> got = AskingAgain(
      [&]() -> platform::Result<int> {
        // Two failures, then a success on the third call: the Retry raiser is asked twice and the
        // value comes back.
        if (++calls < 3) return platform::Status::Error(platform::dos::kSharingViolation);
        return 42;
      },
      [](int) { return ErrorAnswer::kRetry; });
  EXPECT_EQ(got, 42);
  EXPECT_EQ(calls, 3);

  std::optional<int> none =
      AskingAgain([]() -> platform::Result<int> { return platform::Status::Error(5); },
                  [](int) { return ErrorAnswer::kDefault; });
  EXPECT_FALSE(none.has_value());
}

// While the program ends nobody may be asked: an answer that ends the program
// again would abort it from inside the unwinding.
TEST(AskingAgainTest, WhileUnwindingAFailureGivesUpWithoutAsking) {
  int asked = 0;
  bool done = true;
  // Its destructor runs while ProgramExit unwinds the try block, which is when the loop must see
  // an uncaught exception.
  struct AtUnwind {
    std::function<void()> run;
    ~AtUnwind() { run(); }
  };
  try {
    AtUnwind at{[&] {
      done = AskingAgain([] { return platform::Status::Error(platform::dos::kDiskFull); },
                         [&](int) {
                           ++asked;
                           return ErrorAnswer::kRetry;
                         });
    }};
    throw ProgramExit{1};
  } catch (const ProgramExit&) {
  }
  // done starts true, so false proves that the loop ran and gave up; asked stays 0 because raise
  // was never called.
  EXPECT_FALSE(done);
  EXPECT_EQ(asked, 0);
}

class OpenAskingAgainTest : public ::testing::Test {
 protected:
  testkit::TempFolder dir_{"open-asking", testkit::TempFolder::Enter::kYes};
  platform::Env& env_ = platform::Env::Default();
};

TEST_F(OpenAskingAgainTest, AsksWhileTheOpenFailsAndGivesUpOnDefault) {
  std::vector<int> asked;
  std::vector<ErrorAnswer> answers = {ErrorAnswer::kRetry, ErrorAnswer::kRetry,
                                      ErrorAnswer::kDefault};
  // The file never appears, so each Retry fails the same way, and the third answer, Default,
  // yields nullptr.
  auto file = OpenAskingAgain(env_, "missing.dbf", {}, [&](int os_code) {
    asked.push_back(os_code);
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
    // Creating the file inside the raiser makes the one retry succeed.
    std::ofstream("late.txt") << "x";
    return ErrorAnswer::kRetry;
  });
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(asked, 1);
}

TEST_F(OpenAskingAgainTest, ASilentFailureEndsWithoutAsking) {
  int asked = 0, silent = 0;
  auto file = OpenAskingAgain(
      env_, "missing.dbf", {},
      [&](int) {
        ++asked;
        return ErrorAnswer::kRetry;
      },
      [](int os_code) { return os_code == platform::dos::kFileNotFound; }, &silent);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(silent, platform::dos::kFileNotFound);
}

}  // namespace
}  // namespace skelbo2::core
