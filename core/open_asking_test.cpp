#include "core/open_asking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace skelbo2::core {
namespace {

namespace fs = std::filesystem;

class OpenAskingAgainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / "open_asking";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  platform::Env& env_ = platform::Env::Default();
  fs::path dir_, old_;
};

TEST_F(OpenAskingAgainTest, AsksWhileTheOpenFailsAndGivesUpOnDefault) {
  std::vector<int> asked;
  std::vector<ErrorAnswer> answers = {ErrorAnswer::kRetry, ErrorAnswer::kRetry, ErrorAnswer::kDefault};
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
