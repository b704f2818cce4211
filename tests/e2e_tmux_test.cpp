// End to end: the real skelbo2 binary in a real terminal (tmux, 80 x 25) on
// company directories made with the testkit. Keys go in with send-keys, the
// screen comes back with capture-pane; every wait is a bounded poll.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "tests/company_files.h"
#include "tests/tmux_stations.h"

namespace skelbo2 {
namespace {

using testkit::Article;
using testsupport::kClosingLine;
using testsupport::kViewerKeys;

class E2eTest : public testsupport::TmuxStations {
 protected:
  std::string Slots() { return testsupport::ReadSlots(dir_); }
  // A full run: viewer shown, Esc, closing line left on the terminal, exit 0.
  void RunThroughViewer(const std::string& name = "s1") {
    Start(name);
    ASSERT_TRUE(Shows(name, kViewerKeys)) << Screen(name);
    Keys(name, "Escape");
    ASSERT_EQ(ExitCode(name), 0) << Screen(name);
    EXPECT_TRUE(Shows(name, kClosingLine)) << Screen(name);
  }
};

using testsupport::OldRecord;
using testsupport::StdRecord;

std::vector<Article> Articles() { return testsupport::MixedAssortment(); }
std::string Expected(bool d500 = false) { return testsupport::MixedAssortmentExport(d500); }

constexpr const char* kCopy = testsupport::kScaleCopy;

TEST_F(E2eTest, StandardLayoutWithDibal500InIndexOrder) {
  testkit::BuildCompany(dir_, {.st = "1101000000"}, Articles());  // stale marks
  testkit::TouchFile(dir_ + "/DIBAL.500");
  Start("s1", "--any argument");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  EXPECT_NE(Screen("s1").find("02L200M000002000Grosz"), std::string::npos) << Screen("s1");
  EXPECT_EQ(Slots(), "1000000000");  // stale marks reset, this station is 1
  Keys("s1", "Escape");
  ASSERT_EQ(ExitCode("s1"), 0);
  std::string screen = Screen("s1");
  EXPECT_NE(screen.find(std::string("\n") + kClosingLine), std::string::npos) << screen;
  EXPECT_EQ(Read("dibalrms/tx.txt"), Expected(true));
  EXPECT_EQ(Read(kCopy), Expected(true));
  EXPECT_EQ(Slots(), "0000000000");
}

TEST_F(E2eTest, OldLayoutAndUpperCaseNamesOnDisk) {
  testkit::BuildCompany(dir_, {.upper_case_names = true}, Articles());
  testkit::TouchFile(dir_ + "/DIBAL.OLD");
  testkit::TouchFile(dir_ + "/DIBAL.500");
  RunThroughViewer();
  EXPECT_EQ(Read("dibalrms/tx.txt"),
            OldRecord("0002", "Grosz", "000001") + OldRecord("0003", "Prawie", "999999") +
                OldRecord("0500", "Drogi SledZ", "******") + OldRecord("1234", "Ser ZOLty gouda", "001235") +
                OldRecord("2345", "KieLbasa SlAska", "000850") + OldRecord("9999", "TwarOg", "001235"));
  EXPECT_EQ(Read(kCopy), Read("dibalrms/tx.txt"));
  EXPECT_EQ(Slots(), "0000000000");
}

TEST_F(E2eTest, NineStationsAtOnceAndATenthTurnedAway) {
  testkit::BuildCompany(dir_, {}, Articles());
  const int kStations = 9;
  for (int i = 1; i <= kStations; ++i) Start("s" + std::to_string(i));
  for (int i = 1; i <= kStations; ++i) {
    std::string name = "s" + std::to_string(i);
    ASSERT_TRUE(Shows(name, kViewerKeys, 20)) << name << "\n" << Screen(name);
  }
  EXPECT_EQ(Slots(), "1111111110");

  Start("s10");
  EXPECT_EQ(ExitCode("s10"), 0);
  EXPECT_TRUE(Shows("s10", "Wszystkie stacje zajete")) << Screen("s10");
  EXPECT_EQ(Slots(), "1111111110");

  for (int i = 1; i <= kStations; ++i) Keys("s" + std::to_string(i), "Escape");
  for (int i = 1; i <= kStations; ++i) {
    std::string name = "s" + std::to_string(i);
    EXPECT_EQ(ExitCode(name), 0) << name;
    EXPECT_TRUE(Shows(name, kClosingLine)) << Screen(name);
  }
  EXPECT_EQ(Slots(), "0000000000");
  EXPECT_EQ(Read(kCopy), Expected());
}

TEST_F(E2eTest, SecondExporterWritesUnderFallbackNameWhileTheFirstViews) {
  testkit::BuildCompany(dir_, {}, Articles());
  Start("s1");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  Start("s2");
  ASSERT_TRUE(Shows("s2", kViewerKeys)) << Screen("s2");
  EXPECT_NE(Screen("s2").find("DIBALRMS\\51.TXT"), std::string::npos) << Screen("s2");
  Keys("s2", "Escape");
  EXPECT_EQ(ExitCode("s2"), 0);
  Keys("s1", "Escape");
  EXPECT_EQ(ExitCode("s1"), 0);
  EXPECT_EQ(Read("dibalrms/51.txt"), Expected());
  EXPECT_EQ(Read("dibalrms/tx.txt"), Expected());
  EXPECT_EQ(Read(kCopy), Expected());
  EXPECT_EQ(Slots(), "0000000000");
}

TEST_F(E2eTest, MissingAssortmentTable) {
  testkit::BuildCompany(dir_, {}, Articles());
  std::filesystem::remove(dir_ + "/22/03/as.dbf");
  Start("s1");
  EXPECT_TRUE(Shows("s1", "Plik 22\\03\\as niedostepny", 5)) << Screen("s1");
  EXPECT_EQ(ExitCode("s1"), 0);
  // The run ended without an export: the terminal keeps saying why.
  EXPECT_TRUE(Shows("s1", "Plik 22\\03\\as niedostepny", 5)) << Screen("s1");
  EXPECT_EQ(Slots(), "0000000000");
  EXPECT_FALSE(Exists("dibalrms"));
}

TEST_F(E2eTest, QuitInTheErrorReportWhenTheCompanyTableIsMissing) {
  Start("s1");
  ASSERT_TRUE(Shows("s1", "Error DBFNTX/1001  Open error: firma.dbf")) << Screen("s1");
  EXPECT_NE(Screen("s1").find("(DOS Error 2)"), std::string::npos);
  Keys("s1", "q");
  EXPECT_EQ(ExitCode("s1"), 1) << Screen("s1");
  ASSERT_TRUE(Exists("error.log"));
  std::string log = Read("error.log");
  EXPECT_NE(log.find("firma.dbf"), std::string::npos);
  EXPECT_EQ(log.find(dir_), std::string::npos);
  // The report lines are left on the terminal: the message, then where.
  EXPECT_NE(Screen("s1").find("Open error"), std::string::npos) << Screen("s1");
  EXPECT_NE(Screen("s1").find("Error at ...: "), std::string::npos) << Screen("s1");
  EXPECT_NE(Screen("s1").find("Called from : MAIN("), std::string::npos) << Screen("s1");
}

// An error.log that cannot be written (a folder or a pipe put at its name) is
// not lost without a word: the terminal says so after the end, and why.
TEST_F(E2eTest, AnErrorLogThatCannotBeWrittenIsSaidOnTheTerminal) {
  std::filesystem::create_directory(dir_ + "/error.log");
  Start("s1");
  ASSERT_TRUE(Shows("s1", "Error DBFNTX/1001  Open error: firma.dbf")) << Screen("s1");
  Keys("s1", "q");
  EXPECT_EQ(ExitCode("s1"), 1) << Screen("s1");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/error.log"));
  EXPECT_NE(Screen("s1").find("skelbo2: error.log could not be written (DOS Error 5)"), std::string::npos)
      << Screen("s1");
}

// Terminals the program cannot draw on are refused with a message that names
// the terminal type (or says that there is none), before anything is done.
struct RefusedTerminal {
  const char* name;
  const char* env;  // env(1) words that set the terminal type
  const char* message;
};
void PrintTo(const RefusedTerminal& t, std::ostream* os) { *os << t.name; }

class E2eRefusedTerminalTest : public E2eTest, public ::testing::WithParamInterface<RefusedTerminal> {};

TEST_P(E2eRefusedTerminalTest, SaysWhyAndDoesNothing) {
  testkit::BuildCompany(dir_, {}, Articles());
  std::string program = "cd " + testsupport::Quote(dir_) + " && env " + GetParam().env + " LANG=C.UTF-8 " +
                        testsupport::Quote(SKELBO2_BINARY) + "; echo $? > " +
                        testsupport::Quote(ExitFile("s1")) + "; sleep 120";
  testsupport::Shell(Tmux() + " new-session -d -s s1 -x 80 -y 25 " + testsupport::Quote(program));
  EXPECT_EQ(ExitCode("s1"), 1) << Screen("s1");
  EXPECT_TRUE(Shows("s1", GetParam().message)) << Screen("s1");
  EXPECT_EQ(Slots(), "0000000000");
  EXPECT_FALSE(Exists("dibalrms"));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, E2eRefusedTerminalTest,
    ::testing::Values(
        RefusedTerminal{"Dumb", "TERM=dumb",
                        "skelbo2: the terminal type \"dumb\" (TERM) cannot move the cursor"},
        RefusedTerminal{"Unset", "-u TERM", "skelbo2: TERM is not set, so the terminal type is not known"},
        RefusedTerminal{"Unknown", "TERM=no-such-terminal",
                        "skelbo2: the terminal type \"no-such-terminal\" (TERM) is not known"}),
    [](const ::testing::TestParamInfo<RefusedTerminal>& info) { return std::string(info.param.name); });

// The report folder on a full disk, in the real program: a preloaded library
// (full_disk_preload.cpp) keeps every file in it from growing past a byte.
struct FullDiskRun {
  const char* name;
  int articles;  // 0: the small mixed assortment (one write of the report)
  int full_at;
};
void PrintTo(const FullDiskRun& r, std::ostream* os) { *os << r.name; }

class E2eFullDiskTest : public E2eTest, public ::testing::WithParamInterface<FullDiskRun> {};

TEST_P(E2eFullDiskTest, QuitAtTheWriteErrorEndsWithExitCodeOneAndTheReportOnTheTerminal) {
  const FullDiskRun& run = GetParam();
  testkit::BuildCompany(dir_, {}, run.articles == 0 ? Articles() : testkit::SampleArticles(run.articles));
  Start("s1", "",
        "LD_PRELOAD=" + testsupport::Quote(FULL_DISK_PRELOAD) +
            " FULL_DISK_DIR=" + testsupport::Quote(dir_ + "/dibalrms") +
            " FULL_DISK_AT=" + std::to_string(run.full_at));
  ASSERT_TRUE(Shows("s1", "Error TERM/2015  Write error: DIBALRMS\\TX.TXT", 20)) << Screen("s1");
  EXPECT_NE(Screen("s1").find("(DOS Error 112)"), std::string::npos) << Screen("s1");
  Keys("s1", "q");
  EXPECT_EQ(ExitCode("s1"), 1) << Screen("s1");
  std::string screen = Screen("s1");
  EXPECT_EQ(screen.find("Aborted"), std::string::npos) << screen;
  // Back on the normal screen, with the error report's lines left there.
  EXPECT_EQ(testsupport::Shell(Tmux() + " display -p -t s1 '#{alternate_on}'"), "0\n");
  EXPECT_NE(screen.find("Write error: DIBALRMS\\TX.TXT (DOS Error 112)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Error at ...: "), std::string::npos) << screen;
  EXPECT_NE(Read("error.log").find("Write error"), std::string::npos);
  EXPECT_EQ(Slots(), "1000000000");  // "Quit" frees no slot
  EXPECT_FALSE(Exists(testsupport::kScaleCopy));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, E2eFullDiskTest,
    ::testing::Values(FullDiskRun{"SmallReportFullAtItsEnd", 0, 300},
                      FullDiskRun{"LargeReportFullWhileWritten", 2000, 1000},
                      FullDiskRun{"LargeReportFullAfterItsFirstWrite", 2000, 100000}),
    [](const ::testing::TestParamInfo<FullDiskRun>& info) { return std::string(info.param.name); });

// A station whose report was cut (a full disk, answered Default) shows it,
// but never under its own name: a second station started meanwhile finds no
// DIBALRMS\TX.TXT held by anybody, writes its own, and the scales get that
// whole report, not the first station's cut bytes.
class CutReportE2eFullDiskTest : public E2eTest {};

TEST_F(CutReportE2eFullDiskTest, AnotherStationNeverTakesACutReportToTheScales) {
  testkit::BuildCompany(dir_, {}, testkit::SampleArticles(2000));
  Start("s1", "",
        "LD_PRELOAD=" + testsupport::Quote(FULL_DISK_PRELOAD) +
            " FULL_DISK_DIR=" + testsupport::Quote(dir_ + "/dibalrms") + " FULL_DISK_AT=16384");
  ASSERT_TRUE(Shows("s1", "Error TERM/2015  Write error: DIBALRMS\\TX.TXT", 20)) << Screen("s1");
  // Default at every write the full disk refuses, until the viewer shows.
  for (int i = 0; i < 10 && !Shows("s1", kViewerKeys, 1); ++i)
    if (Screen("s1").find("Write error") != std::string::npos) Keys("s1", "d");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  EXPECT_FALSE(Exists("dibalrms/tx.txt"));
  EXPECT_EQ(Read("dibalrms/tx01.cut").size(), 16384u);

  Start("s2");
  ASSERT_TRUE(Shows("s2", kViewerKeys)) << Screen("s2");
  Keys("s1", "Escape");
  ASSERT_TRUE(Shows("s1", "Plik TX.TXT niekompletny - nie skopiowano")) << Screen("s1");
  EXPECT_EQ(ExitCode("s1"), 0);
  EXPECT_FALSE(Exists("dibalrms/tx01.cut"));
  Keys("s2", "Escape");
  EXPECT_EQ(ExitCode("s2"), 0);
  const std::string report = Read("dibalrms/tx.txt");
  EXPECT_GT(report.size(), 16384u);
  EXPECT_EQ(Read(kCopy), report);
  EXPECT_EQ(Slots(), "0000000000");
}

// The system asking the program to end (a terminate signal, a hang-up) while
// an alert waits ends it the way "Quit" does, but without error.log: the
// copy's temporary file removed, every table closed, the slot left marked,
// the terminal put back; and the process still ends by that signal.
class E2eEndRequestTest : public E2eTest, public ::testing::WithParamInterface<int> {};

TEST_P(E2eEndRequestTest, EndsAsQuitDoesAndLeavesNoTemporaryFile) {
  const int sig = GetParam();
  testkit::BuildCompany(dir_, {}, Articles());
  const std::string scale_folder = dir_ + "/drive_c/program files/dibalcom";
  Start("s1", "",
        "LD_PRELOAD=" + testsupport::Quote(FULL_DISK_PRELOAD) + " FULL_DISK_DIR=" +
            testsupport::Quote(scale_folder) + " FULL_DISK_AT=100");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  Keys("s1", "Escape");
  ASSERT_TRUE(Shows("s1", "Error BASE/2016", 20)) << Screen("s1");
  ASSERT_TRUE(Exists("drive_c/program files/dibalcom/tx01.tmp"));

  const std::string shell = testsupport::Shell(Tmux() + " display -p -t s1 '#{pane_pid}'");
  const std::string program = testsupport::Shell("pgrep -P " + shell);
  ASSERT_FALSE(program.empty());
  testsupport::Shell("kill -" + std::to_string(sig) + " " + program);

  EXPECT_EQ(ExitCode("s1"), 128 + sig) << Screen("s1");
  EXPECT_FALSE(Exists("drive_c/program files/dibalcom/tx01.tmp"));
  EXPECT_FALSE(Exists(testsupport::kScaleCopy));
  EXPECT_FALSE(Exists("error.log"));
  EXPECT_EQ(Slots(), "1000000000");  // as after "Quit"
  EXPECT_EQ(testsupport::Shell(Tmux() + " display -p -t s1 '#{alternate_on}'"), "0\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, E2eEndRequestTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Terminate" : "HangUp");
                         });

}  // namespace
}  // namespace skelbo2
