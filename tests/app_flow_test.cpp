// The program's flow on the headless console: start-up, log-in, the export
// written byte for byte and copied, log-out, and the messages of the paths
// that end early. Other stations are real processes (other_process.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/login.h"
#include "app/scale_export.h"
#include "app/startup.h"
#include "console/console.h"
#include "console/error_report.h"
#include "console/message_window.h"
#include "core/settings.h"
#include "platform/cp852.h"
#include "platform/env_wrapper.h"
#include "platform/lock_offsets.h"
#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "testkit/environment.h"
#include "testkit/full_disk_env.h"
#include "tests/company_files.h"
#include "tests/other_process.h"
#include "tests/station_fixture.h"

namespace skelbo2 {
namespace {

using testkit::Article;
using testsupport::OtherProcess;

// The host path, relative to the test folder, where the program's copy of the export is expected.
// The program itself names that copy C:\Program Files\DibalCOM\TX.TXT, as the error records below
// show.
constexpr const char* kCopy = "drive_c/program files/dibalcom/tx.txt";

using testsupport::OldRecord;
using testsupport::StdRecord;

std::vector<Article> Assortment() { return testsupport::MixedAssortment(); }
std::string ExpectedStandard(bool dibal500 = false) { return testsupport::MixedAssortmentExport(dibal500); }

class AppFlowTest : public testsupport::StationTest {
 protected:
  // Builds the company files into the test folder. By default this uses the mixed assortment whose
  // standard export ExpectedStandard gives.
  void Company(testkit::CompanyOptions opts = {}, std::vector<Article> articles = Assortment()) {
    testkit::BuildCompany(dir_, opts, articles);
  }
  // Leaves the viewer with Esc whenever the program waits for a key without
  // limit while the viewer is on the screen; remembers its status line.
  void LeaveViewerWithEsc() {
    // The idle hook runs whenever the program waits for a key. The viewer is recognised by
    // Esc-Wyjscie in its status line on row 24, and at any other wait the hook pushes nothing.
    screen().SetIdleHook([this] {
      std::string status = screen().RowUtf8(24);
      if (status.find("Esc-Wyjscie") == std::string::npos) return;
      viewer_status_.push_back(status);
      screen().PushKey(console::key::kEsc);
    });
  }
  // Every row 17 shown while the program paused.
  void WatchPauses() {
    // Records row 17 at every pause; the length of the pause is ignored.
    screen().SetWaitHook([this](double) { paused_rows_.push_back(screen().RowUtf8(17)); });
  }
  // Reads the ten-character slot string, in which '1' marks a taken slot: "1000000000" has slot 1
  // taken.
  std::string Slots() { return testsupport::ReadSlots(dir_); }
  void SetSlots(const std::string& st) { testsupport::WriteSlots(dir_, st); }
  bool Exists(const std::string& rel) { return std::filesystem::exists(Path(rel)); }
  std::string Read(const std::string& rel) { return testkit::ReadFileBytes(Path(rel)); }
  bool SawPaused(const std::string& text) {
    for (const auto& r : paused_rows_)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }

  // The screen the program ends with (app/program_end.h writes it to the
  // terminal) is the message window alone, holding text, in its colours.
  void ExpectOnlyTheMessageWindow(const std::string& text) {
    // std::string(n, c) cannot repeat a multi-byte UTF-8 box character, hence this helper.
    auto repeat = [](const char* s, int n) {
      std::string out;
      for (int i = 0; i < n; ++i) out += s;
      return out;
    };
    // Centres the text in the 41 columns inside the frame, rounding the left margin down. A
    // 25-byte text gives 8 spaces on each side; a 24-byte text gives 8 before and 9 after.
    const int before = (41 - static_cast<int>(text.size())) / 2;
    std::vector<std::string> rows(25);
    // The frame starts at column 30, so its right edge falls on column 72 (30 + 1 + 41).
    const std::string left(30, ' ');
    rows[15] = left + "╔" + repeat("═", 41) + "╗";
    rows[16] = rows[18] = left + "║" + std::string(41, ' ') + "║";
    const std::string after(41 - before - text.size(), ' ');
    rows[17] = left + "║" + std::string(before, ' ') + text + after + "║";
    rows[19] = left + "╚" + repeat("═", 41) + "╝";
    // Any row outside 15 to 19 must be empty, so nothing else may remain on the screen.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(screen().RowUtf8(r), rows[r]) << "row " << r;
    // Checks the attributes of both frame corners and of the first character of the text.
    EXPECT_EQ(screen().AttrAt(15, 30), 0x70);
    EXPECT_EQ(screen().AttrAt(19, 72), 0x70);
    EXPECT_EQ(screen().AttrAt(17, 31 + before), 0x0F);
  }

  std::vector<std::string> viewer_status_;
  std::vector<std::string> paused_rows_;
};

// Runs the program from start to end. It checks the export and its copy, one viewer showing
// DIBALRMS\TX.TXT, slot 1 taken and freed again, and a final screen with only the farewell on row
// 1.
TEST_F(AppFlowTest, WholeRunWritesShowsCopiesAndLogsOut) {
  Company();
  LeaveViewerWithEsc();
  EXPECT_EQ(RunMain(), 0);
  EXPECT_EQ(Read("dibalrms/tx.txt"), ExpectedStandard());
  EXPECT_EQ(Read(kCopy), ExpectedStandard());
  ASSERT_EQ(viewer_status_.size(), 1u);
  EXPECT_NE(viewer_status_[0].find("DIBALRMS\\TX.TXT"), std::string::npos);
  EXPECT_EQ(Slots(), "0000000000");  // slot 1 taken, then freed
  EXPECT_EQ(runtime_->Get<core::ProgramValues>().station, 1);
  EXPECT_EQ(screen().RowUtf8(0), "");
  EXPECT_EQ(screen().RowUtf8(1), "Koniec pracy programu Skelbo2");
  for (int r = 2; r < 25; ++r) EXPECT_EQ(screen().RowUtf8(r), "") << r;
  EXPECT_EQ(tables::Areas().At(2), nullptr);  // the export closes its table
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(clock(), 0);  // no pause anywhere on the way
}

// Runs the program once per case in the same company. Every pass first removes all three markers,
// so one case's marker cannot carry into the next. Both spellings of DIBAL.500 are expected to
// give the same layout.
TEST_F(AppFlowTest, MarkerFilesChooseTheLayout) {
  struct Case {
    std::vector<const char*> markers;
    std::string expected;
  } cases[] = {
      {{}, ExpectedStandard()},
      {{"DIBAL.500"}, ExpectedStandard(true)},
      {{"dibal.500"}, ExpectedStandard(true)},
      {{"DIBAL.OLD"},
       OldRecord("0002", "Grosz", "000001") + OldRecord("0003", "Prawie", "999999") +
           OldRecord("0500", "Drogi SledZ", "******") + OldRecord("1234", "Ser ZOLty gouda", "001235") +
           OldRecord("2345", "KieLbasa SlAska", "000850") + OldRecord("9999", "TwarOg", "001235")},
  };
  Company();
  for (const auto& c : cases) {
    for (const char* m : {"DIBAL.500", "dibal.500", "DIBAL.OLD"}) std::filesystem::remove(Path(m));
    for (const char* m : c.markers) testkit::TouchFile(Path(m));
    // With both markers present, the expected records are the old layout's.
    if (c.markers.size() == 1 && std::string(c.markers[0]) == "DIBAL.OLD")
      testkit::TouchFile(Path("DIBAL.500"));  // no effect on the old layout
    LeaveViewerWithEsc();
    ASSERT_EQ(RunMain(), 0);
    EXPECT_EQ(Read("dibalrms/tx.txt"), c.expected) << (c.markers.empty() ? "" : c.markers[0]);
    EXPECT_EQ(Read(kCopy), c.expected);
  }
}

// While another process holds the index for sole use, the export is expected in the table's record
// order, as listed here.
TEST_F(AppFlowTest, IndexHeldExclusivelyGivesRecordOrder) {
  Company();
  OtherProcess other("22\\03\\as.ntx", platform::Share::kExclusive);
  ASSERT_TRUE(other.ready());
  LeaveViewerWithEsc();
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(Read("dibalrms/tx.txt"), StdRecord("2345", "KieLbasa SlAska", "000850") +
                                         StdRecord("1234", "Ser ZOLty gouda", "001235") +
                                         StdRecord("9999", "TwarOg", "001235") +
                                         StdRecord("0500", "Drogi SledZ", "******") +
                                         StdRecord("0002", "Grosz", "000001") +
                                         StdRecord("0003", "Prawie", "999999"));
  EXPECT_TRUE(errors_.empty());
}

// With upper-case names on disk and only the two articles given, the export is expected to be
// empty, and the old upper-case copy is replaced.
TEST_F(AppFlowTest, UpperCaseNamesOnDiskAndNothingToExport) {
  testkit::CompanyOptions opts;
  opts.upper_case_names = true;
  Company(opts, {{"5900000000001", "Nic", 1}, {"2800001", "Skasowany", 2, true}});
  testkit::WriteFileBytes(Path("drive_c/Program Files/DibalCOM/TX.TXT"), "old copy");
  LeaveViewerWithEsc();
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(Read("dibalrms/tx.txt"), "");
  // The old copy is deleted; the new one is made in the existing folder, lower case.
  EXPECT_FALSE(Exists("drive_c/Program Files/DibalCOM/TX.TXT"));
  EXPECT_EQ(Read("drive_c/Program Files/DibalCOM/tx.txt"), "");
  EXPECT_FALSE(Exists("drive_c/program files"));
}

// With no other process on the company table, the slot marks are treated as stale: ClaimStation
// clears them and takes slot 1. The message shown beforehand must still be on row 17 after the
// tables open.
TEST_F(AppFlowTest, StaleSlotsAreResetWhenTheTableIsFree) {
  Company({.st = "1101000000"});
  console::ShowMessageStaying("PROSZE CZEKAC");
  EXPECT_EQ(app::ClaimStation(), 1);
  EXPECT_EQ(Slots(), "1000000000");
  EXPECT_TRUE(app::OpenTables());
  EXPECT_EQ(tables::Areas().current(), 2);
  EXPECT_EQ(tables::Areas().Current()->name(), "22\\03\\as.dbf");  // the period's table
  EXPECT_NE(screen().RowUtf8(17).find("PROSZE CZEKAC"), std::string::npos);
}

// With station 1 holding the company table shared, the program is expected to take slot 2 and then
// free it.
TEST_F(AppFlowTest, SecondStationTakesTheNextSlotAndFreesIt) {
  Company({.st = "1000000000"});
  OtherProcess station1("firma.dbf", platform::Share::kShared);
  ASSERT_TRUE(station1.ready());
  WatchPauses();
  LeaveViewerWithEsc();
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(runtime_->Get<core::ProgramValues>().station, 2);
  EXPECT_EQ(Slots(), "1000000000");
  EXPECT_EQ(clock(), 1.0);  // the refused probe's pause
  EXPECT_TRUE(SawPaused("Otwieram plik firma.dbf"));
  EXPECT_EQ(Read(kCopy), ExpectedStandard());
}

// The first '0' from the left is claimed, and a blank is skipped, not taken: "1 00000000" yields
// station 3. FreeStation frees the slot named in ProgramValues::station, which the test sets
// itself because it calls ClaimStation directly. After freeing, the string must be back as it
// started.
TEST_F(AppFlowTest, SlotStringRulesWhileAnotherStationIsIn) {
  struct Case {
    const char* st;
    int station;
    const char* after_login;
  } cases[] = {
      {"1000000000", 2, "1100000000"},
      {"1 00000000", 3, "1 10000000"},
      {"0111111111", 1, "1111111111"},
      {"1111111101", 9, "1111111111"},
  };
  Company();
  OtherProcess other("firma.dbf", platform::Share::kShared);
  ASSERT_TRUE(other.ready());
  for (const auto& c : cases) {
    SetSlots(c.st);
    EXPECT_EQ(app::ClaimStation(), c.station) << c.st;
    EXPECT_EQ(Slots(), c.after_login);
    runtime_->Get<core::ProgramValues>().station = c.station;
    app::FreeStation();
    EXPECT_EQ(Slots(), c.st);
  }
}

// The tenth character is '0', yet every station is reported taken, so only the first nine
// characters are slots the program hands out. The string stays unchanged and no export folder is
// made.
TEST_F(AppFlowTest, AllStationsTaken) {
  Company({.st = "1111111110"});
  OtherProcess other("firma.dbf", platform::Share::kShared);
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(RunMain(), 0);
  EXPECT_EQ(screen().RowUtf8(17).find("Wszystkie stacje zajete") != std::string::npos, true)
      << screen().ScreenUtf8();
  EXPECT_EQ(Slots(), "1111111110");
  EXPECT_FALSE(Exists("dibalrms"));
}

// Another process holds the company table for sole use, so the log-in gives up with its message
// and takes no slot.
TEST_F(AppFlowTest, TableHeldExclusivelyTurnsAway) {
  Company();
  OtherProcess other("firma.dbf", platform::Share::kExclusive);
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(RunMain(), 0);
  EXPECT_NE(screen().RowUtf8(17).find("Mam problemy z wejsciem"), std::string::npos);
  EXPECT_EQ(clock(), 2.0);  // one exclusive and one shared try, each with its pause
  EXPECT_EQ(Slots(), "0000000000");
  EXPECT_TRUE(errors_.empty());
}

// The other process locks one byte at the second record lock offset. The expected 21 seconds add
// twenty more to the one-second pause that other tests attribute to the refused probe.
TEST_F(AppFlowTest, SlotRecordLockedTooLongTurnsAway) {
  Company({.st = "1000000000"});
  OtherProcess other("firma.dbf", platform::Share::kShared,
                     testsupport::HeldLock{platform::locks::kDefaultRecordBase + 1, 1});
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(RunMain(), 0);
  EXPECT_NE(screen().RowUtf8(17).find("Mam problemy z wejsciem"), std::string::npos);
  EXPECT_EQ(clock(), 1.0 + 20.0);
  EXPECT_EQ(Slots(), "1000000000");
}

// No company files are built, so the company table is missing and is reported twice, with the same
// subsystem, code and file each time.
TEST_F(AppFlowTest, MissingCompanyTableReportsTwiceThenTurnsAway) {
  EXPECT_EQ(RunMain(), 0);
  ASSERT_EQ(errors_.size(), 2u);
  for (const auto& e : errors_) {
    EXPECT_EQ(e.subsystem, "DBFNTX");
    EXPECT_EQ(e.subcode, 1001);
    EXPECT_EQ(e.file_name, "firma.dbf");
    EXPECT_EQ(e.os_code, 2);
  }
  EXPECT_NE(screen().RowUtf8(17).find("Mam problemy z wejsciem"), std::string::npos);
}

// After the assortment table's message, the taken slot is freed, and no export folder is made.
TEST_F(AppFlowTest, MissingAssortmentTableFreesTheSlotAndLeavesTheMessage) {
  Company({.st = "1000000000"});
  std::filesystem::remove(Path("22/03/as.dbf"));
  OtherProcess other("firma.dbf", platform::Share::kShared);
  ASSERT_TRUE(other.ready());
  WatchPauses();
  EXPECT_EQ(RunMain(), 0);
  EXPECT_TRUE(SawPaused("Plik 22\\03\\as niedostepny"));
  EXPECT_EQ(clock(), 1.0 + 1.0);  // the refused probe's pause, then the message's second
  EXPECT_EQ(Slots(), "1000000000");
  EXPECT_FALSE(Exists("dibalrms"));
  // The screen was cleared for the message, which the run ends with.
  ExpectOnlyTheMessageWindow("Plik 22\\03\\as niedostepny");
}

// The company table cannot be opened shared again after the log-in (another
// station holds it for sole use meanwhile): "Musisz zaczekac" is the last
// screen, and stays on it.
TEST_F(AppFlowTest, CompanyTableBusyAfterTheLogInLeavesMusiszZaczekacStanding) {
  Company();
  // Passes every open to the real environment except shared opens of a name containing FIRMA.DBF
  // in any case, which fail with a sharing violation. Exclusive opens of the table still succeed.
  class SharedFirmaRefused : public platform::EnvWrapper {
   public:
    using EnvWrapper::EnvWrapper;
    platform::Result<std::unique_ptr<platform::File>> Open(std::string_view name,
                                                           const platform::OpenOptions& opts) override {
      if (platform::AsciiUpper(name).find("FIRMA.DBF") != std::string::npos &&
          opts.share == platform::Share::kShared)
        return platform::Status::Error(platform::dos::kSharingViolation);
      return target().Open(name, opts);
    }
  } env(platform::Env::Default());
  UseEnv(env);
  WatchPauses();
  EXPECT_EQ(RunMain(), 0);
  EXPECT_TRUE(SawPaused("Musisz zaczekac"));
  ExpectOnlyTheMessageWindow("Musisz zaczekac");
}

// Another process holds the period's table for sole use, so opening it is retried until the
// program gives up with the message.
TEST_F(AppFlowTest, BusyAssortmentTableGivesUpAfterTwentyTries) {
  Company();
  OtherProcess other("22\\03\\as.dbf", platform::Share::kExclusive);
  ASSERT_TRUE(other.ready());
  WatchPauses();
  EXPECT_EQ(RunMain(), 0);
  EXPECT_EQ(clock(), 20.0 + 1.0);  // 20 tries with pauses, then the message's second
  EXPECT_TRUE(SawPaused("Plik 22\\03\\as niedostepny"));
  EXPECT_EQ(Slots(), "0000000000");
  // Over the "PROSZE CZEKAC" window, in the same place.
  ExpectOnlyTheMessageWindow("Plik 22\\03\\as niedostepny");
}

// A key pushed at 0.25 seconds ends the message's one-second wait early. The key is consumed, so
// nothing is pending and NextKey finds nothing, while LastKey still reports it.
TEST_F(AppFlowTest, AKeyCutsTheUnavailableTablesSecondShortAndIsConsumed) {
  Company();
  std::filesystem::remove(Path("22/03/as.dbf"));
  screen().PushKeyAt(0.25, 'x');
  EXPECT_EQ(RunMain(), 0);
  EXPECT_DOUBLE_EQ(clock(), 0.25);
  EXPECT_EQ(screen().pending(), 0u);
  EXPECT_EQ(console::LastKey(), 'x');
  EXPECT_EQ(console::NextKey(), 0);
  EXPECT_EQ(Slots(), "0000000000");
  ExpectOnlyTheMessageWindow("Plik 22\\03\\as niedostepny");
}

TEST_F(AppFlowTest, NoKod13FieldDoesNothingButLogsOut) {
  Company();
  // The table is rewritten without the KOD13 field, and its index is removed along with it. The
  // export is then skipped, and the existing copy must stay as it was.
  testkit::WriteDbf(Path("22/03/as.dbf"), {{"NAZWA", 'C', 20}, {"CENA2", 'N', 10, 2}}, {{{"x", "1.00"}}});
  std::filesystem::remove(Path("22/03/as.ntx"));
  testkit::WriteFileBytes(Path(kCopy), "kept");
  EXPECT_EQ(RunMain(), 0);
  EXPECT_FALSE(Exists("dibalrms"));
  EXPECT_EQ(Read(kCopy), "kept");
  EXPECT_EQ(screen().RowUtf8(1), "Koniec pracy programu Skelbo2");
  EXPECT_EQ(Slots(), "0000000000");
}

// While another process holds DIBALRMS\TX.TXT shared, the export goes under the fallback name. The
// copy is still taken from TX.TXT, so it holds the first station's bytes.
TEST_F(AppFlowTest, SecondExporterWritesUnderTheFallbackNameAndCopiesTheFirstOnesFile) {
  Company();
  testkit::WriteFileBytes(Path("dibalrms/tx.txt"), "first station's report\r\n");
  OtherProcess viewer1("DIBALRMS\\TX.TXT", platform::Share::kShared);
  ASSERT_TRUE(viewer1.ready());
  LeaveViewerWithEsc();
  ASSERT_EQ(RunMain(), 0);
  ASSERT_EQ(viewer_status_.size(), 1u);
  EXPECT_NE(viewer_status_[0].find("DIBALRMS\\51.TXT"), std::string::npos);
  EXPECT_EQ(Read("dibalrms/51.txt"), ExpectedStandard());
  EXPECT_EQ(Read("dibalrms/tx.txt"), "first station's report\r\n");
  EXPECT_EQ(Read(kCopy), "first station's report\r\n");
}

TEST_F(AppFlowTest, CopyErrorsGoToTheErrorReport) {
  Company();
  // Drive C is mapped to a folder that does not exist, so creating the copy fails. The default
  // handler answers Default, which gives the copy up.
  testkit::SetEnvVar("SKELBO2_DRIVE_C", Path("no-such-drive"));
  LeaveViewerWithEsc();
  ASSERT_EQ(RunMain(), 0);  // "Default" gives the copy up
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].subsystem, "BASE");
  EXPECT_EQ(errors_[0].subcode, 2012);
  EXPECT_EQ(errors_[0].description, "Create error");
  EXPECT_EQ(errors_[0].file_name, "C:\\Program Files\\DibalCOM\\TX.TXT");
  EXPECT_NE(errors_[0].os_code, 0);
  EXPECT_TRUE(errors_[0].can_retry && errors_[0].can_default);
  EXPECT_EQ(Slots(), "0000000000");

  // "Retry" tries again: the drive is there by then.
  errors_.clear();
  // The handler makes the missing folders before answering Retry, so the second try succeeds and
  // exactly one error is recorded.
  runtime_->set_error_handler([this](const core::ErrorRecord& e) {
    errors_.push_back(e);
    std::filesystem::create_directories(Path("no-such-drive/program files/dibalcom"));
    return core::ErrorAnswer::kRetry;
  });
  app::CopyReportFile("DIBALRMS\\TX.TXT", "C:\\Program Files\\DibalCOM\\TX.TXT", 1);
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(Read("no-such-drive/program files/dibalcom/tx.txt"), ExpectedStandard());

  errors_.clear();
  answers_ = {core::ErrorAnswer::kDefault};
  runtime_->set_error_handler([this](const core::ErrorRecord& e) {
    errors_.push_back(e);
    return core::ErrorAnswer::kDefault;
  });
  // A missing source file is reported as an open error on the program's own name for it.
  app::CopyReportFile("DIBALRMS\\NONE.TXT", "C:\\Program Files\\DibalCOM\\TX.TXT", 1);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].description, "Open error");
  EXPECT_EQ(errors_[0].file_name, "DIBALRMS\\NONE.TXT");
  EXPECT_EQ(errors_[0].os_code, 2);
}

// The idle hook answers Q at the first alert, so the program ends with 1. The error log must name
// the table as the program does, and must not contain the host folder.
TEST_F(AppFlowTest, QuitInTheErrorReportNamesFilesAsTheProgramDoes) {
  Company();
  testkit::WriteFileBytes(Path("22/03/as.dbf"), "not a table at all, far too short");
  console::InstallErrorReport("skelbo2");
  std::vector<std::string> alerts;
  screen().SetIdleHook([&] {
    alerts.push_back(screen().ScreenUtf8());
    screen().PushKey('Q');
  });
  EXPECT_EQ(RunMain(), 1);
  ASSERT_FALSE(alerts.empty());
  EXPECT_NE(alerts[0].find("22\\03\\as.dbf"), std::string::npos) << alerts[0];
  std::string log = Read("error.log");
  EXPECT_NE(log.find("22\\03\\as.dbf"), std::string::npos);
  EXPECT_EQ(log.find(dir_), std::string::npos);
  EXPECT_EQ(Slots(), "1000000000");  // "Quit" frees no slot
  // Every program-wide setting is listed, as Main set it, even though no
  // report had been started yet.
  for (const char* line : {"Exact", "Fixed", "Decimals", "Date Format       : dd.mm.yyyy", "Epoch", "Path",
                           "Default", "Exclusive         : Off", "SoftSeek          : On", "Unique",
                           "Deleted           : On", "Cancel            : Off", "Debug", "Color", "Cursor",
                           "Console", "Alternate", "Alternate file", "Device", "Printer...........: Off",
                           "Printer file......: ", "Margin............: 0", "Bell", "Confirm", "Escape",
                           "Insert", "Intensity", "Scoreboard", "Delimiters", "Delimchars", "Wrap",
                           "Message", "MCenter"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

// The export with one folder on a full disk (testkit/full_disk_env.h).
class ExportOnFullDiskTest : public AppFlowTest {
 protected:
  // Tables are closed first. The default environment is restored before full_ is destroyed,
  // because members are destroyed after this body runs.
  ~ExportOnFullDiskTest() override {
    tables::Areas().CloseAll();
    UseEnv(platform::Env::Default());  // before the failing environment goes
  }
  // Writes into the given folder fail once they reach full_at bytes.
  void FullDisk(const std::string& folder, uint64_t full_at) {
    full_ = std::make_unique<testkit::FullDiskEnv>(platform::Env::Default(), folder, full_at);
    UseEnv(*full_);
  }
  // The scale program's folder as a listing, "" when it holds nothing.
  std::string ScaleFolder() {
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(Path("drive_c/program files/dibalcom")))
      names += e.path().filename().string() + " ";
    return names;
  }
  std::unique_ptr<testkit::FullDiskEnv> full_;
};

TEST_F(ExportOnFullDiskTest, DefaultAtTheReportsWriteErrorCopiesNothingAndSaysSo) {
  Company();
  testkit::WriteFileBytes(Path("drive_c/program files/dibalcom/tx.txt"), "the scales' last data\r\n");
  // The report's folder fills after 300 bytes, so the report is cut short and reported once.
  FullDisk("DIBALRMS\\", 300);
  LeaveViewerWithEsc();
  WatchPauses();
  ASSERT_EQ(RunMain(), 0);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].subsystem, "TERM");
  EXPECT_EQ(errors_[0].subcode, 2015);
  EXPECT_EQ(errors_[0].os_code, 112);
  // The cut file was still shown, from the station's set-aside name, never
  // from DIBALRMS\TX.TXT, and is gone afterwards.
  ASSERT_EQ(viewer_status_.size(), 1u);
  EXPECT_NE(viewer_status_[0].find("DIBALRMS\\TX01.CUT"), std::string::npos) << viewer_status_[0];
  EXPECT_FALSE(Exists("dibalrms/tx.txt"));
  EXPECT_FALSE(Exists("dibalrms/tx01.cut"));
  EXPECT_NE(std::find_if(paused_rows_.begin(), paused_rows_.end(),
                         [](const std::string& row) {
                           return row.find("Plik TX.TXT niekompletny - nie skopiowano") != std::string::npos;
                         }),
            paused_rows_.end());
  EXPECT_EQ(ScaleFolder(), "");  // no TX.TXT, no temporary file: the scales keep their data
  EXPECT_EQ(Slots(), "0000000000");
}

TEST_F(ExportOnFullDiskTest, ACopyFailingHalfwayLeavesNothingForTheScales) {
  Company();
  FullDisk("C:\\Program Files\\DibalCOM\\", 200);
  LeaveViewerWithEsc();
  // Set when the copy is already visible under its final name while the error is being reported.
  // This checks that the copy is written elsewhere and only renamed into place.
  bool copy_visible_while_written = false;
  runtime_->set_error_handler([&](const core::ErrorRecord& e) {
    errors_.push_back(e);
    copy_visible_while_written |= Exists(kCopy);
    return core::ErrorAnswer::kDefault;
  });
  ASSERT_EQ(RunMain(), 0);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].subsystem, "BASE");
  EXPECT_EQ(errors_[0].subcode, 2016);
  EXPECT_EQ(errors_[0].description, "Write error");
  EXPECT_EQ(errors_[0].file_name, "C:\\Program Files\\DibalCOM\\TX.TXT");
  EXPECT_EQ(errors_[0].os_code, 112);
  EXPECT_FALSE(copy_visible_while_written);
  EXPECT_EQ(ScaleFolder(), "");
  EXPECT_EQ(Read("dibalrms/tx.txt"), ExpectedStandard());
}

// A name holding control bytes gives one whole record per article all the
// same: the scale program reads one line per record.
TEST_F(AppFlowTest, ControlBytesInANameKeepOneLinePerRecord) {
  // The length argument keeps the embedded NUL in the name. Each control byte is expected to
  // become one space: "Ser\r\ngouda\0\x1A" becomes "Ser  gouda  ", 12 bytes, and "\n" in the
  // second name becomes one space.
  Company({}, {{"2800001", std::string("Ser\r\ngouda\0\x1A", 12), 1},
               {"2800002", "Chleb\nrazowy", 2}});
  LeaveViewerWithEsc();
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(Read(kCopy), StdRecord("0001", "Ser  gouda  ", "000100") + StdRecord("0002", "Chleb razowy", "000200"));
}

TEST_F(AppFlowTest, TheCopyIsRenamedIntoPlaceWhole) {
  Company();
  LeaveViewerWithEsc();
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(Read(kCopy), ExpectedStandard());
  EXPECT_FALSE(Exists("drive_c/program files/dibalcom/tx01.tmp"));
  // The temporary name carries the station number in two digits, so station 3 gives TX03.TMP.
  // After a run from station 1, no tx01.tmp may be left behind.
  EXPECT_EQ(app::CopyTempName("C:\\Program Files\\DibalCOM\\TX.TXT", 3),
            "C:\\Program Files\\DibalCOM\\TX03.TMP");
}

TEST_F(AppFlowTest, RetryAfterTheDriveFolderWasMadeCopiesAndTheLogShowsTheHostPath) {
  Company();
  testkit::SetEnvVar("SKELBO2_DRIVE_C", Path("no-such-drive"));
  LeaveViewerWithEsc();
  // The handler makes only the drive's root folder. The program must create "program
  // files/dibalcom" itself on the retry. The log must show both the program's name for the file
  // and its host path.
  runtime_->set_error_handler([this](const core::ErrorRecord& e) {
    errors_.push_back(e);
    (void)console::WriteErrorLog(e, {});
    // The administrator makes the drive's folder only; the rest is ours.
    std::filesystem::create_directories(Path("no-such-drive"));
    return core::ErrorAnswer::kRetry;
  });
  ASSERT_EQ(RunMain(), 0);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].description, "Create error");
  EXPECT_EQ(errors_[0].file_name, "C:\\Program Files\\DibalCOM\\TX.TXT");
  EXPECT_EQ(Read("no-such-drive/program files/dibalcom/tx.txt"), ExpectedStandard());
  std::string log = Read("error.log");
  EXPECT_NE(log.find("File name.........: C:\\Program Files\\DibalCOM\\TX.TXT"), std::string::npos) << log;
  EXPECT_NE(log.find("Host path.........: " + Path("no-such-drive/program files/dibalcom/tx.txt")),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace skelbo2

// Other stations are this executable started again.
int main(int argc, char** argv) { return skelbo2::testkit::TestMain(argc, argv); }
