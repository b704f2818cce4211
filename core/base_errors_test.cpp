#include "core/base_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime.h"

namespace skelbo2::core {
namespace {

// What the run-time error report shows for each kind: other programs' users
// and the help desk know these codes.
TEST(BaseErrors, EachKindAsTheReportShowsIt) {
  struct Case {
    BaseError kind;
    int subcode, gen_code;
    const char* description;
    const char* file_name;
    const char* operation;
    bool can_retry;
  } cases[] = {
      {BaseError::kUndefinedFunction, 1001, 0, "Undefined function", "", "RAPORT", false},
      {BaseError::kNoVariable, 1003, 14, "Variable does not exist", "", "RAPORT", false},
      {BaseError::kPrintOpen, 2011, gen::kOpen, "Open Error: RAPORT", "", "", true},
      {BaseError::kCopyOpen, 2012, gen::kOpen, "Open error", "RAPORT", "", true},
      {BaseError::kCopyCreate, 2012, gen::kCreate, "Create error", "RAPORT", "", true},
      {BaseError::kCopyRead, 2011, gen::kRead, "Read error", "RAPORT", "", true},
      {BaseError::kCopyWrite, 2016, gen::kWrite, "Write error", "RAPORT", "", true},
  };
  for (const auto& c : cases) {
    ErrorRecord e = MakeBaseError(c.kind, "RAPORT", 5);
    SCOPED_TRACE(c.description);
    EXPECT_EQ(e.subsystem, "BASE");
    EXPECT_EQ(e.subcode, c.subcode);
    EXPECT_EQ(e.gen_code, c.gen_code);
    EXPECT_EQ(e.description, c.description);
    EXPECT_EQ(e.file_name, c.file_name);
    EXPECT_EQ(e.operation, c.operation);
    EXPECT_EQ(e.os_code, 5);
    EXPECT_EQ(e.can_retry, c.can_retry);
    EXPECT_TRUE(e.can_default);
  }
}

// A raiser is kept by the loop that asks again, past the name it was made
// from; it reports the name it was given, not whatever now lies there.
TEST(BaseErrors, RaiserKeepsItsOwnName) {
  Runtime runtime(platform::Env::Default());
  RuntimeScope scope(runtime);
  std::vector<ErrorRecord> raised;
  runtime.set_error_handler([&](const ErrorRecord& e) {
    raised.push_back(e);
    return ErrorAnswer::kDefault;
  });
  ErrorRaiser raise;
  {
    std::string name = "DIBALRMS\\TX.TXT";
    raise = BaseErrorRaiser(BaseError::kCopyCreate, name);
    name.assign(name.size(), 'x');
  }
  EXPECT_EQ(raise(112), ErrorAnswer::kDefault);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].file_name, "DIBALRMS\\TX.TXT");
  EXPECT_EQ(raised[0].os_code, 112);
}

}  // namespace
}  // namespace skelbo2::core
