// The export's log and the unattended run's answers on the headless console:
// the entry's bytes, the bound, a log another station holds or a full disk
// (never an alert, never a lost log), the answers nobody gives, the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/export_log.h"
#include "app/export_tally.h"
#include "app/unattended.h"
#include "console/console.h"
#include "console/error_report.h"
#include "core/base_errors.h"
#include "core/settings.h"
#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "testkit/full_disk_env.h"
#include "testkit/other_station.h"
#include "tests/company_files.h"
#include "tests/station_fixture.h"

namespace skelbo2 {
namespace {

using app::ExportSummary;
using app::MissedArticle;

// The base summary every log-entry test starts from: station 3, a complete report at
// DIBALRMS\TX.TXT that replaced DibalCOM's file, and two articles already written. The expected
// header "stacja 3, zapisano artykulow: 2" comes from these values. Each test changes only the
// fields it checks.
ExportSummary Summary() {
  ExportSummary s;
  s.when = platform::LocalTime{2026, 3, 7, 6, 5, 9};
  s.station = 3;
  s.report_file = "DIBALRMS\\TX.TXT";
  s.report_complete = true;
  s.scale_file_replaced = true;
  s.tally.written = 2;
  return s;
}

// The header takes the station, the count and the time from Summary(). The padded code and name
// come out with their trailing spaces gone. A price of 10000 is listed because the scale shows it
// as "******". CR and LF inside a name each become a space, so "Za\r\ndarmo" prints as "Za  darmo"
// and the entry line stays one line. Prices print with two decimals, so -1.5 prints as -1.50.
TEST(ExportLogEntry, HeaderAndMissedArticles) {
  ExportSummary s = Summary();
  s.tally.Written("2800500      ", "Drogi \x97led\xAB                ", 10000);
  s.tally.Written("2800501", "Zwykly", 12.5);  // fits: not listed
  s.tally.LeftOut("2800600      ", "Za\r\ndarmo", 0);
  s.tally.LeftOut("2800700", "Ujemna", -1.5);
  // Each Written call adds one to written and LeftOut calls do not, so 2 + 2 gives 4, the count
  // the header shows.
  EXPECT_EQ(s.tally.written, 4);
  EXPECT_EQ(app::FormatExportLogEntry(s),
            "07.03.2026 06:05:09 stacja 3, zapisano artykulow: 4, TX.TXT dla DibalCOM: zastapiony\r\n"
            "  2800500 Drogi \x97led\xAB: cena 10000.00, na wadze \"******\" (cena za duza)\r\n"
            "  2800600 Za  darmo: cena 0.00, pominiety (cena zero lub ujemna)\r\n"
            "  2800700 Ujemna: cena -1.50, pominiety (cena zero lub ujemna)\r\n");
}

// A shop with thousands of unpriced articles still gets an entry well
// inside the log's bound.
TEST(ExportLogEntry, ListsAtMostItsMaximumThenCounts) {
  // kMaxListed + 5 left-out articles: the tally keeps only the first kMaxListed and counts the
  // other five, which the entry ends with as "... i jeszcze 5 takich artykulow".
  ExportSummary s = Summary();
  const std::string name(40, 'N');
  for (size_t i = 0; i < app::ExportTally::kMaxListed + 5; ++i) s.tally.LeftOut("2800600", name, 0);
  EXPECT_EQ(s.tally.missed.size(), app::ExportTally::kMaxListed);
  const std::string entry = app::FormatExportLogEntry(s);
  EXPECT_TRUE(entry.ends_with(name + ": cena 0.00, pominiety (cena zero lub ujemna)\r\n"
                                     "  ... i jeszcze 5 takich artykulow\r\n"));
  // An entry below half the log's limit always leaves room for older entries beside it in the
  // bounded log.
  EXPECT_LT(entry.size(), app::kExportLogLimit / 2);
}

// Each case sets the three fields that decide the header's tail. An incomplete report reads "nie
// zastapiony (raport niekompletny)". A complete report that was not copied reads "(kopia
// nieudana)". A report under a name other than TX.TXT adds a line naming its file.
TEST(ExportLogEntry, WhatBecameOfDibalComsFile) {
  struct Case {
    const char* report_file;
    bool complete, replaced;
    const char* tail;
  } cases[] = {
      {"DIBALRMS\\TX.TXT", true, true, "zastapiony\r\n"},
      {"DIBALRMS\\TX.TXT", false, false, "nie zastapiony (raport niekompletny)\r\n"},
      {"DIBALRMS\\TX.TXT", true, false, "nie zastapiony (kopia nieudana)\r\n"},
      {"DIBALRMS\\51.TXT", true, true, "zastapiony\r\n  raport w DIBALRMS\\51.TXT\r\n"},
  };
  for (const Case& c : cases) {
    ExportSummary s = Summary();
    s.report_file = c.report_file;
    s.report_complete = c.complete;
    s.scale_file_replaced = c.replaced;
    EXPECT_EQ(app::FormatExportLogEntry(s),
              std::string("07.03.2026 06:05:09 stacja 3, zapisano artykulow: 2, TX.TXT dla DibalCOM: ") + c.tail);
  }
}

// In these cases old entries are dropped whole, oldest first, until old log plus entry fit the
// limit. An entry starts at a line without the two leading spaces. With whole false the old log is
// a tail, so everything up to and including its first entry goes even when there is room. An entry
// larger than the limit is kept alone. An old last line that lacks CRLF gets one. For example,
// with limit (c+entry)+3, b does not fit in the 3 spare bytes, so only c stays.
TEST(BoundedExportLog, OldestEntriesGoNewestStaysWhole) {
  const std::string a = "A 1\r\n  a\r\n", b = "B 2\r\n  b\r\n  b\r\n", c = "C 3\r\n";
  const std::string entry = "N 9\r\n  n\r\n";
  struct Case {
    const char* what;
    std::string old_log;
    bool whole;
    uint64_t limit;
    std::string expected;
  } cases[] = {
      {"room for all", a + b + c, true, 1000, a + b + c + entry},
      {"exactly full", a + b + c, true, (a + b + c + entry).size(), a + b + c + entry},
      {"one byte short: the oldest goes", a + b + c, true, (a + b + c + entry).size() - 1, b + c + entry},
      {"cut only where an entry begins", a + b + c, true, (c + entry).size() + 3, c + entry},
      {"the entry alone is larger", a + b, true, 4, entry},
      {"a tail begins mid-line", "  a\r\n" + b + c, false, 1000, b + c + entry},
      {"a tail begins at an entry of its own", b + c, false, 1000, c + entry},
      {"an old last line without its end", a + "B", true, 1000, a + "B\r\n" + entry},
      {"no old log", "", true, 1000, entry},
  };
  for (const Case& t : cases)
    EXPECT_EQ(app::BoundedExportLog(t.old_log, t.whole, entry, t.limit), t.expected) << t.what;
}

// Runs inside the fixture's temporary company folder, where dibalrms/ is created by the code under
// test.
class ExportLogTest : public testsupport::StationTest {
 protected:
  // An empty string when the log does not exist yet, so a test can tell that nothing was written.
  std::string Log() { return std::filesystem::exists(Path("dibalrms/tx.log")) ? Read("dibalrms/tx.log") : ""; }
  std::string Read(const std::string& rel) { return testkit::ReadFileBytes(Path(rel)); }
  // Sorted lower-case names of dibalrms/. Comparing them with {tx.log, txlog.lck} shows that no
  // temporary file was left and that the lock file stays.
  std::vector<std::string> DibalrmsFiles() {
    std::vector<std::string> names;
    // Lower case: Linux folds the names the program makes, Windows keeps them.
    for (const auto& e : std::filesystem::directory_iterator(Path("dibalrms"))) {
      std::string name = e.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// AppendToExportLog returns "" on success, otherwise the problem as text.
TEST_F(ExportLogTest, AppendsEntriesAndLeavesNoTemporaryFile) {
  platform::Env& env = core::rt().env();
  EXPECT_EQ(app::AppendToExportLog(env, "A\r\n", 1), "");
  EXPECT_EQ(app::AppendToExportLog(env, "B\r\n  b\r\n", 2), "");
  EXPECT_EQ(Log(), "A\r\nB\r\n  b\r\n");
  EXPECT_EQ(DibalrmsFiles(), (std::vector<std::string>{"tx.log", "txlog.lck"}));
  // With a limit of 8 bytes, A+B+C is 14 and B+C is 11, both too large, so only C's 3 bytes
  // remain.
  EXPECT_EQ(app::AppendToExportLog(env, "C\r\n", 1, 8), "");
  EXPECT_EQ(Log(), "C\r\n") << "B's entry does not fit beside it";
}

// Another station is rewriting the log: this one waits a bounded time on the
// console clock, then leaves the log alone and says so.
TEST_F(ExportLogTest, LogHeldByAnotherStationIsLeftAlone) {
  // Another station holds the lock file exclusively.
  platform::Env& env = core::rt().env();
  ASSERT_EQ(app::AppendToExportLog(env, "A\r\n", 1), "");
  testkit::OtherStation other({"open", "dibalrms/txlog.lck", "exclusive", "readwrite", "always", "hold"});
  ASSERT_TRUE(other.Holding());
  // The wait is measured on the headless console's clock: about 4.5 seconds, then the append gives
  // up and leaves the log as it was.
  const double before = clock();
  EXPECT_EQ(app::AppendToExportLog(env, "B\r\n", 1), "held by another station");
  EXPECT_NEAR(clock() - before, 4.5, 0.01);
  EXPECT_EQ(Log(), "A\r\n");
  other.Release();
  // Once the lock is released, the same append succeeds and lands after A.
  EXPECT_EQ(app::AppendToExportLog(env, "B\r\n", 1), "");
  EXPECT_EQ(Log(), "A\r\nB\r\n");
}

// The log itself open for sole use elsewhere (an editor on Windows, say): its
// rename is refused, the old log stays, the temporary file goes.
TEST_F(ExportLogTest, LogFileHeldOpenKeepsTheOldLog) {
  // The same problem text as for a held lock. The lock file alone does not decide whether the log
  // can be replaced.
  platform::Env& env = core::rt().env();
  ASSERT_EQ(app::AppendToExportLog(env, "A\r\n", 1), "");
  testkit::OtherStation other({"open", "dibalrms/tx.log", "exclusive", "read", "hold"});
  ASSERT_TRUE(other.Holding());
  EXPECT_EQ(app::AppendToExportLog(env, "B\r\n", 1), "held by another station");
  other.Release();
  EXPECT_EQ(Log(), "A\r\n");
  EXPECT_EQ(DibalrmsFiles(), (std::vector<std::string>{"tx.log", "txlog.lck"}));
}

// UseEnv rebuilds the runtime on an environment whose writes under DIBALRMS\TXLOG fail with DOS
// error 112. The append reports this as "not written (DOS Error 112)" and keeps A whole.
TEST_F(ExportLogTest, FullDiskKeepsTheOldLogWhole) {
  ASSERT_EQ(app::AppendToExportLog(core::rt().env(), "A\r\n", 1), "");
  testkit::FullDiskEnv full(platform::Env::Default(), "DIBALRMS\\TXLOG", 4);
  UseEnv(full);
  EXPECT_EQ(app::AppendToExportLog(core::rt().env(), "B\r\n", 1), "not written (DOS Error 112)");
  EXPECT_EQ(Log(), "A\r\n");
  EXPECT_EQ(DibalrmsFiles(), (std::vector<std::string>{"tx.log", "txlog.lck"}));
}

// The interactive run: a log another station holds costs no alert and no copy.
TEST_F(ExportLogTest, InteractiveRunNeitherAsksNorFailsForTheLog) {
  // The interactive Main with the log's lock held elsewhere. The idle hook presses Esc whenever
  // the console waits, which closes the report viewer.
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  std::filesystem::create_directories(Path("dibalrms"));
  testkit::OtherStation other({"open", "dibalrms/txlog.lck", "exclusive", "readwrite", "always", "hold"});
  ASSERT_TRUE(other.Holding());
  screen().SetIdleHook([this] { screen().PushKey(console::key::kEsc); });  // leaves the viewer
  EXPECT_EQ(RunMain(), 0);
  other.Release();
  // No error reached the fixture's error handler. The log problem is kept in the ExportRecord
  // only, while the copy to the scales still happened.
  EXPECT_TRUE(errors_.empty());
  const app::ExportRecord& record = core::rt().Get<app::ExportRecord>();
  EXPECT_EQ(record.log_problem, "held by another station");
  EXPECT_TRUE(record.scale_file_replaced);
  EXPECT_NE(record.entry.find("zapisano artykulow: 6"), std::string::npos) << record.entry;
  EXPECT_EQ(Log(), "");
  EXPECT_NE(screen().ScreenUtf8().find("Koniec pracy programu Skelbo2"), std::string::npos);
}

// --- The unattended run's answers ---------------------------------------------

// The copy's write error on a full disk, as the catalogue makes it.
core::ErrorRecord CopyWriteError(bool can_default = true) {
  // The catalogue's write error for the copy to DibalCOM, DOS error 112. Clearing can_default
  // removes the fallback that AnswerUnattended gives after its retries.
  core::ErrorRecord e = core::MakeBaseError(core::BaseError::kCopyWrite, "C:\\Program Files\\DibalCOM\\TX.TXT", 112);
  e.can_default = can_default;
  return e;
}

class UnattendedAnswerTest : public testsupport::StationTest {};

// Each Retry waits kUnattendedRetryPause on the console clock, so the rounds take retries times
// pause. The second round shows the count starts over after Default.
TEST_F(UnattendedAnswerTest, RetriesABoundedNumberOfTimesThenDefault) {
  const core::ErrorRecord e = CopyWriteError();
  for (int round = 0; round < 2; ++round) {  // the count starts again after Default
    const double before = clock();
    for (int i = 0; i < app::kUnattendedRetries; ++i)
      EXPECT_EQ(app::AnswerUnattended(e), core::ErrorAnswer::kRetry) << i;
    EXPECT_EQ(app::AnswerUnattended(e), core::ErrorAnswer::kDefault);
    EXPECT_NEAR(clock() - before, app::kUnattendedRetries * app::kUnattendedRetryPause, 0.01);
  }
  // Another error in between starts its own count.
  core::ErrorRecord other = CopyWriteError();
  other.file_name = "DIBALRMS\\TX.TXT";
  EXPECT_EQ(app::AnswerUnattended(e), core::ErrorAnswer::kRetry);
  EXPECT_EQ(app::AnswerUnattended(other), core::ErrorAnswer::kRetry);
  EXPECT_EQ(app::AnswerUnattended(e), core::ErrorAnswer::kRetry);
}

// A sharing violation on open is answered Default at once, with no pause on the clock, even though
// retry is offered.
TEST_F(UnattendedAnswerTest, SilentKindsAnsweredAsTheReportDoes) {
  core::ErrorRecord busy;
  busy.gen_code = core::gen::kOpen;
  busy.os_code = platform::dos::kSharingViolation;
  busy.can_retry = busy.can_default = true;
  const double before = clock();
  EXPECT_EQ(app::AnswerUnattended(busy), core::ErrorAnswer::kDefault);
  EXPECT_EQ(clock(), before);
}

// The real error report replaces the fixture's scripted answers.
TEST_F(UnattendedAnswerTest, WithoutDefaultItQuitsAndWritesErrorLog) {
  console::InstallErrorReport("skelbo2");
  const core::ErrorRecord e = CopyWriteError(/*can_default=*/false);
  for (int i = 0; i < app::kUnattendedRetries; ++i) EXPECT_EQ(app::AnswerUnattended(e), core::ErrorAnswer::kRetry);
  // With no Default allowed, the answer after the last retry is Quit. It ends by throwing
  // ProgramExit with code 1, and error.log in the current folder records the write error.
  try {
    (void)app::AnswerUnattended(e);
    FAIL() << "no Quit";
  } catch (const core::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  EXPECT_NE(testkit::ReadFileBytes(Path("error.log")).find("Write error"), std::string::npos);
}

// Only the value "1" asks for an unattended run, with surrounding spaces ignored. The variable's
// previous value is put back at the end, so other tests in the process see it unchanged.
TEST(UnattendedRequested, OnlyOne) {
  const auto previous = platform::Env::Default().GetEnv(app::kUnattendedVariable);
  struct Case {
    std::optional<std::string> value;
    bool unattended;
  } cases[] = {{std::nullopt, false}, {"1", true},  {"1 ", true},  {" 1", true},
               {"", false},           {"0", false}, {"11", false}, {"yes", false}};
  for (const Case& c : cases) {
    testkit::SetEnvVar(app::kUnattendedVariable, c.value);
    EXPECT_EQ(app::UnattendedRequested(platform::Env::Default()), c.unattended) << c.value.value_or("(none)");
  }
  testkit::SetEnvVar(app::kUnattendedVariable, previous);
}

// A Quit (program code 1) gives kExitFailed even when the export was done. A refused station claim
// gives kExitNoStation, except when the company table is unusable. An export that did not run, or
// whose report was incomplete, gives kExitNotExported. A complete report that was not copied gives
// kExitCopyFailed.
TEST(UnattendedExitCode, EachOutcome) {
  using Refusal = app::StationClaim::Refusal;
  struct Case {
    const char* what;
    int program_code, station;
    Refusal refusal;
    bool done, complete, replaced;
    int expected;
  } cases[] = {
      {"copied", 0, 1, Refusal::kNone, true, true, true, app::kExitCopied},
      {"copied from another station's file, ours cut", 0, 2, Refusal::kNone, true, false, true, app::kExitCopied},
      {"report incomplete", 0, 1, Refusal::kNone, true, false, false, app::kExitNotExported},
      {"copy given up", 0, 1, Refusal::kNone, true, true, false, app::kExitCopyFailed},
      {"all stations taken", 0, 0, Refusal::kAllTaken, false, false, false, app::kExitNoStation},
      {"log-in held by another station", 0, 0, Refusal::kBusy, false, false, false, app::kExitNoStation},
      {"company table missing", 0, 0, Refusal::kCompanyTableUnusable, false, false, false, app::kExitNotExported},
      {"tables not opened", 0, 1, Refusal::kNone, false, false, false, app::kExitNotExported},
      {"Quit", 1, 1, Refusal::kNone, true, true, false, app::kExitFailed},
  };
  for (const Case& c : cases) {
    app::ExportRecord record;
    record.done = c.done;
    record.report_complete = c.complete;
    record.scale_file_replaced = c.replaced;
    EXPECT_EQ(app::UnattendedExitCode(c.program_code, c.station, app::StationClaim{c.refusal}, record), c.expected)
        << c.what;
  }
  // Distinct codes, 0 and 1 as the interactive program has them, not a
  // shell's 2.
  const std::vector<int> codes = {app::kExitCopied, app::kExitFailed, app::kExitNoStation, app::kExitNotExported,
                                  app::kExitCopyFailed};
  // The set is as large as the list only when no two exit codes are equal.
  EXPECT_EQ(std::set<int>(codes.begin(), codes.end()).size(), codes.size());
  EXPECT_EQ(app::kExitCopied, 0);
  EXPECT_EQ(app::kExitFailed, 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 2), 0);
}

}  // namespace
}  // namespace skelbo2

// Every test here runs through testkit's TestMain.
int main(int argc, char** argv) { return skelbo2::testkit::TestMain(argc, argv); }
