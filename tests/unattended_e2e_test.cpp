// End to end: the real skelbo2 binary run unattended (SKELBO2_UNATTENDED=1)
// as a scheduled task runs it: no terminal, no TERM, no controlling terminal
// (setsid), standard input and output a file, a pipe or closed. Exit codes,
// the files it leaves, the export's log and what it says on its outputs.
// Another station viewing the report is an interactive program in tmux.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "testkit/other_station.h"
#include "tests/company_files.h"
#include "tests/tmux_stations.h"

namespace skelbo2 {
namespace {

using testsupport::Quote;
using testsupport::Shell;

constexpr const char* kCopy = testsupport::kScaleCopy;
constexpr const char* kLog = "dibalrms/tx.log";

// The export's header line for MixedAssortment at station 1.
const std::regex kCopiedHeader(
    R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d stacja 1, zapisano artykulow: 6, TX\.TXT dla DibalCOM: zastapiony\r\n)");
// Its three articles with a scale code that the scales miss or get wrong, in
// index order (code page 852).
const std::string kMissedLines =
    "  2800500 Drogi \x97led\xAB: cena 10000.00, na wadze \"******\" (cena za duza)\r\n"
    "  2800600 Za darmo: cena 0.00, pominiety (cena zero lub ujemna)\r\n"
    "  2800700 Ujemna: cena -1.00, pominiety (cena zero lub ujemna)\r\n";

class UnattendedTest : public testsupport::TmuxStations {
 protected:
  struct Outcome {
    int code = -1;
    std::string out, err;
  };
  // Runs the program unattended in the company folder. io: the shell
  // redirections of its standard input and output; env_settings: more
  // NAME=value words for env(1).
  Outcome Run(const std::string& io = "</dev/null >out.txt", const std::string& env_settings = "") {
    const std::string program = "env -u TERM LANG=C.UTF-8 SKELBO2_UNATTENDED=1 SKELBO2_DRIVE_C=" +
                                Quote(dir_ + "/drive_c") + " " + env_settings + " " + Quote(SKELBO2_BINARY);
    const std::string command = "cd " + Quote(dir_) + " && setsid -w sh -c " +
                                Quote(program + " 2>err.txt " + io) + "; echo $?";
    Outcome o;
    o.code = std::atoi(Shell(command).c_str());
    o.out = Exists("out.txt") ? Read("out.txt") : "";
    o.err = Read("err.txt");
    std::filesystem::remove(dir_ + "/out.txt");
    return o;
  }
  std::string Slots() { return testsupport::ReadSlots(dir_); }
  // The file's bytes, "" while it does not exist.
  std::string ReadIfAny(const std::string& rel) { return Exists(rel) ? Read(rel) : ""; }
  bool ScaleFolderEmpty() {
    const std::string folder = dir_ + "/drive_c/program files/dibalcom";
    return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder);
  }
};

struct Io {
  const char* name;
  const char* redirect;
  bool output_kept;
};
void PrintTo(const Io& io, std::ostream* os) { *os << io.name; }

class UnattendedIoTest : public UnattendedTest, public ::testing::WithParamInterface<Io> {};

TEST_P(UnattendedIoTest, ExportsCopiesLogsAndEndsWithZero) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  const Outcome o = Run(GetParam().redirect);
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(Read("dibalrms/tx.txt"), testsupport::MixedAssortmentExport());
  EXPECT_EQ(Read(kCopy), testsupport::MixedAssortmentExport());
  EXPECT_EQ(Slots(), "0000000000");
  EXPECT_FALSE(Exists("drive_c/program files/dibalcom/tx01.tmp"));

  const std::string log = Read(kLog);
  EXPECT_TRUE(std::regex_search(log, kCopiedHeader)) << log;
  EXPECT_TRUE(log.ends_with("zastapiony\r\n" + kMissedLines)) << log;
  if (GetParam().output_kept) {
    // The same entry on standard output, in UTF-8 with LF line ends.
    EXPECT_NE(o.out.find(", TX.TXT dla DibalCOM: zastapiony\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("  2800500 Drogi \u015Aled\u017A: cena 10000.00, na wadze \"******\" (cena za duza)\n"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.find('\r'), std::string::npos);
  }
  EXPECT_NE(o.err.find("Koniec pracy programu Skelbo2"), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, UnattendedIoTest,
    ::testing::Values(Io{"Files", "</dev/null >out.txt", true}, Io{"Pipes", "</dev/null | cat >out.txt", true},
                      Io{"Closed", "<&- >&-", false}),
    [](const ::testing::TestParamInfo<Io>& info) { return std::string(info.param.name); });

TEST_F(UnattendedTest, AllStationsTakenDoesNothingAndSaysSo) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  testsupport::WriteSlots(dir_, "1111111110");
  // Another program keeps the company table open, so the marks are not stale.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  testkit::OtherStation other({"open", "firma.dbf", "shared", "hold"});
  std::filesystem::current_path(previous);
  ASSERT_TRUE(other.Holding());
  const Outcome o = Run();
  other.Release();
  EXPECT_EQ(o.code, 3) << o.err;
  EXPECT_NE(o.err.find("Wszystkie stacje zajete"), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(Slots(), "1111111110");
  EXPECT_FALSE(Exists("dibalrms"));
  EXPECT_TRUE(ScaleFolderEmpty());
}

// A company directory without firma.dbf (a wrong directory in the settings):
// a table missing, not a station to wait for.
TEST_F(UnattendedTest, CompanyTableMissing) {
  const Outcome o = Run();
  EXPECT_EQ(o.code, 4) << o.err;
  EXPECT_NE(o.err.find("Error DBFNTX/1001  Open error: firma.dbf (DOS Error 2): Default"), std::string::npos)
      << o.err;
  EXPECT_FALSE(Exists("error.log"));
  EXPECT_FALSE(Exists("dibalrms"));
}

// A damaged or missing assortment table: nothing goes to the scales.
TEST_F(UnattendedTest, DamagedOrMissingTableIsNotCopied) {
  struct Case {
    const char* what;
    void (*damage)(const std::string& period);
    bool logged;  // the export ran (and says why nothing was copied)
  };
  const Case cases[] = {
      {"as.dbf cut to half its size",
       [](const std::string& p) {
         testkit::TruncateFile(p + "/as.dbf", std::filesystem::file_size(p + "/as.dbf") / 2);
       },
       true},
      {"as.dbf missing", [](const std::string& p) { std::filesystem::remove(p + "/as.dbf"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_ + "/dibalrms");
    const std::string period = testkit::BuildCompany(dir_, {}, testkit::SampleArticles(40));
    c.damage(period);
    const Outcome o = Run();
    EXPECT_EQ(o.code, 4) << o.err;
    EXPECT_TRUE(ScaleFolderEmpty());
    EXPECT_EQ(Slots(), "0000000000");
    if (c.logged) {
      EXPECT_NE(Read(kLog).find(", TX.TXT dla DibalCOM: nie zastapiony (raport niekompletny)\r\n"),
                std::string::npos)
          << Read(kLog);
    } else {
      EXPECT_NE(o.err.find("Plik 22\\03\\as niedostepny"), std::string::npos) << o.err;
    }
  }
}

// A report without a single weighable article would clear the scales: with
// nobody there to see it, it is not copied.
TEST_F(UnattendedTest, AnEmptyListNeverReachesTheScales) {
  testkit::BuildCompany(dir_, {}, {{"2800100", "Za darmo", 0}, {"5900000000001", "Chleb", 4.5}});
  const Outcome o = Run();
  EXPECT_EQ(o.code, 4) << o.err;
  EXPECT_TRUE(ScaleFolderEmpty());
  EXPECT_EQ(Read("dibalrms/tx.txt"), "");
  EXPECT_NE(Read(kLog).find("zapisano artykulow: 0, TX.TXT dla DibalCOM: nie zastapiony (raport pusty)\r\n"),
            std::string::npos)
      << Read(kLog);
  EXPECT_EQ(Slots(), "0000000000");
}

// Another station shows DIBALRMS\TX.TXT in its viewer: the report goes to the
// fallback name and the copy is made from that station's file, as the
// interactive program does.
TEST_F(UnattendedTest, AnotherStationViewingTheReport) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  Start("s1");
  ASSERT_TRUE(Shows("s1", testsupport::kViewerKeys)) << Screen("s1");
  const Outcome o = Run();
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(Read("dibalrms/51.txt"), testsupport::MixedAssortmentExport());
  EXPECT_EQ(Read(kCopy), testsupport::MixedAssortmentExport());
  const std::string log = Read(kLog);
  EXPECT_NE(log.find("stacja 2, zapisano artykulow: 6, TX.TXT dla DibalCOM: zastapiony\r\n"
                     "  raport w DIBALRMS\\51.TXT\r\n" +
                     kMissedLines),
            std::string::npos)
      << log;
  Keys("s1", "Escape");
  EXPECT_EQ(ExitCode("s1"), 0);
  EXPECT_EQ(Slots(), "0000000000");
}

// Another station rewriting the log all along: the export is made all the
// same, the entry is lost and standard error says so.
TEST_F(UnattendedTest, LogHeldByAnotherStationCostsOnlyTheEntry) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  std::filesystem::create_directories(dir_ + "/dibalrms");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  testkit::OtherStation other({"open", "dibalrms/txlog.lck", "exclusive", "readwrite", "always", "hold"});
  std::filesystem::current_path(previous);
  ASSERT_TRUE(other.Holding());
  const Outcome o = Run();
  other.Release();
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(Read(kCopy), testsupport::MixedAssortmentExport());
  EXPECT_FALSE(Exists(kLog));
  EXPECT_NE(o.err.find("skelbo2: DIBALRMS\\TX.LOG not written: held by another station\n"), std::string::npos)
      << o.err;
  EXPECT_NE(o.out.find("TX.TXT dla DibalCOM: zastapiony\n"), std::string::npos) << o.out;
}

// A log at its bound: the oldest entries go, the rest and the new entry stay whole.
TEST_F(UnattendedTest, LogKeptToItsBound) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  constexpr size_t kLimit = 256 * 1024;
  std::string old_log;
  for (int n = 0; old_log.size() < kLimit - 50; ++n) {
    old_log += "01.01.2026 06:00:00 stacja 1, entry " + std::to_string(n) + "\r\n";
    old_log += "  2800600 Za darmo: cena 0.00, pominiety (cena zero lub ujemna)\r\n";
  }
  testkit::WriteFileBytes(dir_ + "/" + kLog, old_log);
  ASSERT_EQ(Run().code, 0);
  const std::string log = Read(kLog);
  EXPECT_LE(log.size(), kLimit);
  const size_t newest = log.rfind("\r\n", log.rfind("stacja 1, zapisano")) + 2;
  ASSERT_NE(newest, std::string::npos + 2);
  // What is left of the old log is its end, cut where an entry begins.
  EXPECT_TRUE(log.starts_with("01.01.2026 06:00:00 stacja 1, entry ")) << log.substr(0, 100);
  EXPECT_TRUE(old_log.ends_with(log.substr(0, newest)));
  EXPECT_EQ(log.find("entry 0\r\n"), std::string::npos);
  const std::string entry = log.substr(newest);
  EXPECT_TRUE(std::regex_search(entry, kCopiedHeader)) << entry;
  EXPECT_TRUE(entry.ends_with("zastapiony\r\n" + kMissedLines)) << entry;
}

// DibalCOM's folder on a full disk (full_disk_preload.cpp): the copy is tried
// again, then given up; no cut TX.TXT and no temporary file are left there.
class UnattendedFullDiskTest : public UnattendedTest {};

TEST_F(UnattendedFullDiskTest, CopyGivenUpLeavesNothingAtTheScales) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  const Outcome o = Run("</dev/null >out.txt", "LD_PRELOAD=" + Quote(FULL_DISK_PRELOAD) + " FULL_DISK_DIR=" +
                                                   Quote(dir_ + "/drive_c/program files/dibalcom") +
                                                   " FULL_DISK_AT=100");
  EXPECT_EQ(o.code, 5) << o.err;
  EXPECT_TRUE(ScaleFolderEmpty());
  EXPECT_EQ(Read("dibalrms/tx.txt"), testsupport::MixedAssortmentExport());
  EXPECT_EQ(Slots(), "0000000000");
  EXPECT_FALSE(Exists("error.log"));
  // Tried again as often as the run allows, then given up.
  EXPECT_NE(o.err.find("Error BASE/2016  Write error: C:\\Program Files\\DibalCOM\\TX.TXT (DOS Error 112): Retry 3/3"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("(DOS Error 112): Default"), std::string::npos) << o.err;
  EXPECT_NE(Read(kLog).find(", TX.TXT dla DibalCOM: nie zastapiony (kopia nieudana)\r\n"), std::string::npos);
  EXPECT_NE(o.out.find("nie zastapiony (kopia nieudana)\n"), std::string::npos) << o.out;
}

// The service manager stopping the run (SIGTERM) while the copy waits to try
// again: it ends as the interactive program does on that signal, without
// error.log, leaving no temporary file and no TX.TXT at the scales, and the
// process still ends by the signal.
TEST_F(UnattendedFullDiskTest, StoppedWhileTryingAgainLeavesNoTemporaryFile) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  const std::string program = "env -u TERM SKELBO2_UNATTENDED=1 SKELBO2_DRIVE_C=" + Quote(dir_ + "/drive_c") +
                              " LD_PRELOAD=" + Quote(FULL_DISK_PRELOAD) + " FULL_DISK_DIR=" +
                              Quote(dir_ + "/drive_c/program files/dibalcom") + " FULL_DISK_AT=100 " +
                              Quote(SKELBO2_BINARY) + " </dev/null >out.txt 2>err.txt";
  Shell("cd " + Quote(dir_) + " && (setsid sh -c " + Quote(program + " & echo $! >pid; wait $!; echo $? >exit") +
        " >/dev/null 2>&1 &)");
  ASSERT_TRUE(testsupport::Eventually([&] { return ReadIfAny("err.txt").find("Retry 1/3") != std::string::npos; }, 20))
      << ReadIfAny("err.txt");
  Shell("kill -TERM " + Read("pid"));
  ASSERT_TRUE(testsupport::Eventually([&] { return !ReadIfAny("exit").empty(); }, 20));
  EXPECT_EQ(std::atoi(Read("exit").c_str()), 128 + SIGTERM) << Read("err.txt");
  EXPECT_TRUE(ScaleFolderEmpty());
  EXPECT_FALSE(Exists("error.log"));
  EXPECT_EQ(Slots(), "1000000000");  // as after "Quit": a later run clears it
}

}  // namespace
}  // namespace skelbo2

int main(int argc, char** argv) { return skelbo2::testkit::TestMain(argc, argv); }
