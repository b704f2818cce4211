// The run-time error report: silent kinds, the message, the alert and its
// choices, and Quit with error.log and exit code 1.
#include "console/error_report.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "console/console.h"
#include "console/headless_session.h"
#include "core/error_log.h"
#include "core/runtime.h"
#include "testkit/temp_folder.h"

namespace fs = std::filesystem;
using namespace skelbo2;
using core::ErrorAnswer;
using core::ErrorRecord;
namespace key = platform::key;

namespace {

// A table open that failed with system error 2 and allows both retry and default, so its alert
// offers all three buttons; the tests below derive their cases by changing single fields of it.
ErrorRecord MissingTable() {
  ErrorRecord e;
  e.gen_code = core::gen::kOpen;
  e.subsystem = "DBFNTX";
  e.subcode = 1001;
  e.description = "Open error";
  e.file_name = "22\\03\\as.dbf";
  e.os_code = 2;
  e.can_retry = true;
  e.can_default = true;
  return e;
}

// The message layout: a bare warning shows question marks for the unset subsystem and subcode;
// with no description the two blanks and the description are left out; a file name replaces the
// operation; and catastrophic severity still reads "Error".
TEST(ErrorMessage, Forms) {
  struct Case {
    ErrorRecord e;
    std::string message;
  };
  ErrorRecord bare;
  bare.severity = core::Severity::kWarning;
  ErrorRecord by_operation;
  by_operation.subsystem = "BASE";
  by_operation.subcode = 1001;
  by_operation.operation = "SKELBO2_TXT";
  ErrorRecord with_args = by_operation;
  with_args.description = "Argument error";
  with_args.file_name = "tx.txt";  // the file name wins over the operation
  with_args.arguments = std::vector<core::Value>{core::Value("abc"), core::Value::Num(5, 3),
                                                 core::Value(), core::Value(true)};
  // Only the severity differs from the first case, so its message must match that case exactly.
  ErrorRecord catastrophic = MissingTable();
  catastrophic.severity = core::Severity::kCatastrophic;
  const std::vector<Case> cases = {
      {MissingTable(), "Error DBFNTX/1001  Open error: 22\\03\\as.dbf"},
      {bare, "Warning ?\?\?/?\?\?"},
      {by_operation, "Error BASE/1001: SKELBO2_TXT"},
      {with_args,
       "Error BASE/1001  Argument error: tx.txt Arguments: ( [1] = Type: C Val: abc"
       " [2] = Type: N Val:   5 [3] = Type: U [4] = Type: L Val: .T.)"},
      {catastrophic, "Error DBFNTX/1001  Open error: 22\\03\\as.dbf"},
  };
  for (const auto& c : cases) EXPECT_EQ(console::ErrorMessage(c.e), c.message);
  // The system-error line is its own string; a record with no system error gives an empty one.
  EXPECT_EQ(console::DosErrorLine(MissingTable()), "(DOS Error 2)");
  EXPECT_EQ(console::DosErrorLine(bare), "");
  // "Quit" is always offered first, and "Retry" and "Default" are added only when the record
  // allows them.
  EXPECT_EQ(console::ErrorChoices(MissingTable()), (std::vector<std::string>{"Quit", "Retry", "Default"}));
  EXPECT_EQ(console::ErrorChoices(bare), (std::vector<std::string>{"Quit"}));
  ErrorRecord no_retry = MissingTable();
  no_retry.can_retry = false;
  EXPECT_EQ(console::ErrorChoices(no_retry), (std::vector<std::string>{"Quit", "Default"}));
}

class ErrorReportTest : public ::testing::Test {
 protected:
  // Installed for every test; the path given here appears in error.log as "Application name".
  void SetUp() override { console::InstallErrorReport("skelbo2"); }
  // Types keys one at a time, each when the program waits; records the
  // screen each time.
  void Type(std::vector<int> keys) {
    keys_.assign(keys.begin(), keys.end());
    // The hook runs each time the program waits for a key: it records a snapshot, then supplies
    // the next key. Once the keys run out, it only records. So screens_.size() counts how many
    // times the alert waited.
    s_.backend().SetIdleHook([this] {
      screens_.push_back(s_.backend().ScreenUtf8());
      if (keys_.empty()) return;
      s_.backend().PushKey(keys_.front());
      keys_.pop_front();
    });
  }

  console::HeadlessSession s_;
  std::deque<int> keys_;
  std::vector<std::string> screens_;
  // error.log is read by its relative name below, so these tests depend on this folder being the
  // current directory.
  testkit::TempFolder temp_{"error_report", testkit::TempFolder::Enter::kYes};
  const fs::path dir_ = temp_.path();
};

// None of the three kinds may draw anything; the whole screen still holding only "untouched" plus
// 24 empty rows proves that no alert appeared.
TEST_F(ErrorReportTest, SilentKinds) {
  console::WriteAt(0, 0, "untouched");
  ErrorRecord divide;
  divide.gen_code = core::gen::kDivisionByZero;
  divide.can_default = true;
  EXPECT_EQ(core::Raise(divide), ErrorAnswer::kDefault);

  ErrorRecord held = MissingTable();
  held.os_code = platform::dos::kSharingViolation;
  EXPECT_EQ(core::Raise(held), ErrorAnswer::kDefault);

  ErrorRecord append;
  append.gen_code = core::gen::kAppendLock;
  append.subsystem = "DBFNTX";
  append.subcode = 1024;
  append.can_default = true;
  EXPECT_EQ(core::Raise(append), ErrorAnswer::kDefault);

  EXPECT_EQ(s_.backend().ScreenUtf8(), "untouched" + std::string(24, '\n'));
}

// A sharing violation is silent only when the operation can be defaulted; here it cannot, so the
// alert appears once and shows the system error as 32.
TEST_F(ErrorReportTest, HeldFileThatCannotDefaultIsShown) {
  ErrorRecord held = MissingTable();
  held.os_code = platform::dos::kSharingViolation;
  held.can_default = false;
  Type({'R'});
  EXPECT_EQ(core::Raise(held), ErrorAnswer::kRetry);
  ASSERT_EQ(screens_.size(), 1u);
  EXPECT_NE(screens_[0].find("(DOS Error 32)"), std::string::npos);
}

TEST_F(ErrorReportTest, AlertShowsTheMessageAndTheSystemErrorLine) {
  std::vector<std::string> rows;
  // Every wait pushes 'd'; lowercase works because a button is chosen by its first letter, as 'r'
  // and 'q' show in later tests.
  s_.backend().SetIdleHook([&] {
    for (int r = 0; r < 25; ++r) rows.push_back(s_.backend().RowUtf8(r));
    s_.backend().PushKey('d');
  });
  EXPECT_EQ(core::Raise(MissingTable()), ErrorAnswer::kDefault);
  std::string screen;
  for (const auto& r : rows) screen += r + "\n";
  EXPECT_NE(screen.find("Error DBFNTX/1001  Open error: 22\\03\\as.dbf"), std::string::npos) << screen;
  EXPECT_NE(screen.find("(DOS Error 2)"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Quit "), std::string::npos);
  EXPECT_NE(screen.find(" Retry "), std::string::npos);
  EXPECT_NE(screen.find(" Default "), std::string::npos);
  // The line with the system error sits right below the message.
  size_t msg_row = 0, dos_row = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].find("Open error") != std::string::npos) msg_row = r;
    if (rows[r].find("(DOS Error 2)") != std::string::npos) dos_row = r;
  }
  // The system-error line must sit on the row directly below the message.
  EXPECT_EQ(dos_row, msg_row + 1);
  // The screen is back.
  EXPECT_EQ(s_.backend().ScreenUtf8(), std::string(24, '\n'));
}

TEST_F(ErrorReportTest, EscShowsTheAlertAgain) {
  // Each Esc redraws the alert and waits again, so two Esc keys and then 'r' give three waits, and
  // every snapshot still shows the message.
  Type({key::kEsc, key::kEsc, 'r'});
  EXPECT_EQ(core::Raise(MissingTable()), ErrorAnswer::kRetry);
  ASSERT_EQ(screens_.size(), 3u);
  for (const auto& sc : screens_) EXPECT_NE(sc.find("Open error"), std::string::npos);
}

TEST_F(ErrorReportTest, QuitWritesTheReportAndEndsWithCode1) {
  // What the table engine registers for the log, as it does with no table open.
  core::AddErrorLogSection("Work areas", [] { return std::vector<std::string>{"(none open)"}; });
  // Setting lines are printed with their names padded, giving "Deleted           : Off" in the
  // settings part of the log.
  core::AddErrorLogSetting("Deleted", [] { return std::string("Off"); });
  console::WriteAt(3, 2, "screen before");
  int exit_code = -1;
  Type({'q'});
  // Both places live inside the try block, so unwinding from ProgramExit destroys them, and the
  // chain is empty afterwards.
  try {
    console::CallPlace outer("MAIN");
    console::CallPlace inner("INIT_DBF");
    core::Raise(MissingTable());
    ADD_FAILURE() << "Quit returned";
  } catch (const core::ProgramExit& e) {
    exit_code = e.code;
  }
  EXPECT_EQ(exit_code, 1);
  // The exit code is recorded in the runtime root as well as carried by the exception.
  EXPECT_EQ(core::rt().exit_code(), 1);
  EXPECT_TRUE(console::CallChain().empty());

  // The report lines stay on the console.
  std::string screen = s_.backend().ScreenUtf8();
  // On the console, the message and the system-error line are joined on one line.
  EXPECT_NE(screen.find("Error DBFNTX/1001  Open error: 22\\03\\as.dbf (DOS Error 2)"), std::string::npos)
      << screen;
  // The innermost place, INIT_DBF, is the place of the error; MAIN follows as its caller. The
  // module is this source file's name without its folder and extension.
  EXPECT_NE(screen.find("Error at ...: INIT_DBF("), std::string::npos) << screen;
  EXPECT_NE(screen.find("Called from : MAIN("), std::string::npos) << screen;
  EXPECT_NE(screen.find("in Module: error_report_test"), std::string::npos) << screen;

  std::ifstream in("error.log", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::stringstream ss;
  ss << in.rdbuf();
  std::string log = ss.str();
  // Every line ends in CR LF; the title is centred in 79 stars.
  EXPECT_EQ(log.substr(0, log.find("\r\n")).size(), 79u);
  EXPECT_NE(log.find("***** Error log file *****"), std::string::npos);
  // The first LF in the log must come right after a CR.
  EXPECT_EQ(log.find('\n') - 1, log.find('\r'));
  for (const char* item : {"DBFNTX", "1001", "Open error", "22\\03\\as.dbf", "Date", "Time",
                           "Application name...: skelbo2", "Exclusive", "Deleted", "Color",
                           "Work areas:", "(none open)", "Deleted           : Off"}) {
    EXPECT_NE(log.find(item), std::string::npos) << item;
  }
  // The build's version among the settings (the package stage checks it is
  // project()'s).
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\n   Version           : [0-9]+\\.[0-9]+\\.[0-9]+\r\n")))
      << log;
  EXPECT_NE(log.find("DOS error.........: 2"), std::string::npos);
  EXPECT_NE(log.find("INIT_DBF              : "), std::string::npos);
  // The screen as it was when the error was raised, framed.
  EXPECT_NE(log.find("|  screen before" + std::string(65, ' ') + "|\r\n"), std::string::npos);
  EXPECT_NE(log.find("+" + std::string(80, '-') + "+\r\n"), std::string::npos);
  // Names as the program names them, never host paths.
  EXPECT_EQ(log.find(dir_.string()), std::string::npos);
}

// When error.log is a directory it must be refused rather than written into, yet Quit still ends
// the program with code 1 and leaves the directory in place.
TEST_F(ErrorReportTest, QuitEndsTheProgramEvenWhenErrorLogCannotBeWritten) {
  fs::create_directory("error.log");
  Type({'q'});
  int exit_code = -1;
  try {
    core::Raise(MissingTable());
  } catch (const core::ProgramExit& e) {
    exit_code = e.code;
  }
  EXPECT_EQ(exit_code, 1);
  EXPECT_TRUE(fs::is_directory("error.log"));
}

// A registered section appears as its title followed by a colon, then each of its lines indented
// by three blanks, every line ending in CR LF.
TEST_F(ErrorReportTest, SectionsOfOtherModulesJoinTheLog) {
  console::AddErrorLogSection("Print capture", [] { return std::vector<std::string>{"Printer: On"}; });
  Type({'q'});
  EXPECT_THROW(core::Raise(MissingTable()), core::ProgramExit);
  std::ifstream in("error.log", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("Print capture:\r\n   Printer: On\r\n"), std::string::npos);
}

}  // namespace
