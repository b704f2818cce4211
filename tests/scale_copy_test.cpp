// The copy of the report into DibalCOM's folder: it takes the report only
// whole (another station writing it is waited for), never writes through a
// name someone else put there, and is on disk before it gets its name.
// Other stations are real processes (other_process.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/scale_export.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "print/output.h"
#include "report/report_capture.h"
#include "tables/recording_env.h"
#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "tests/company_files.h"
#include "tests/other_process.h"
#include "tests/station_fixture.h"

namespace skelbo2 {
namespace {

namespace fs = std::filesystem;
using testsupport::OtherProcess;

constexpr const char* kReport = "DIBALRMS\\TX.TXT";
constexpr const char* kScaleFile = "C:\\Program Files\\DibalCOM\\TX.TXT";
constexpr const char* kCopy = "drive_c/program files/dibalcom/tx.txt";
constexpr const char* kTemp = "drive_c/program files/dibalcom/tx01.tmp";

class ScaleCopyTest : public testsupport::StationTest {
 protected:
  ScaleCopyTest() {
    fs::create_directories(Path("dibalrms"));
    fs::create_directories(Path("drive_c/program files/dibalcom"));
  }
  void SetUp() override {
#ifdef _WIN32
    // Drive C: is a folder of the test only where names are mapped
    // (SKELBO2_DRIVE_C, Linux); on Windows the copy would go to the machine's
    // own C:\Program Files\DibalCOM, which the Windows stage checks end to end.
    GTEST_SKIP() << "drive C: cannot be a folder of the test on Windows";
#endif
  }
  std::string Read(const std::string& rel) { return testkit::ReadFileBytes(Path(rel)); }
  void Write(const std::string& rel, const std::string& bytes) { testkit::WriteFileBytes(Path(rel), bytes); }
  void LeaveViewerWithEsc() {
    screen().SetIdleHook([this] {
      if (screen().RowUtf8(24).find("Esc-Wyjscie") != std::string::npos) screen().PushKey(console::key::kEsc);
    });
  }
};

// Station C is writing DIBALRMS\TX.TXT (held for sole use, cut at a record
// boundary so that it looks whole) when this station leaves its viewer: the
// copy waits for C, a second at a time, and takes the report only whole.
TEST_F(ScaleCopyTest, ACopyWaitsForTheStationWritingTheReportAndTakesItWhole) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  const std::string whole = testsupport::MixedAssortmentExport();
  const std::string half = whole.substr(0, 2 * 130);
  Write("dibalrms/tx.txt", half);
  auto writer = std::make_unique<OtherProcess>(kReport, platform::Share::kExclusive);
  ASSERT_TRUE(writer->ready());

  LeaveViewerWithEsc();
  int pauses = 0;
  screen().SetWaitHook([&](double seconds) {
    if (seconds != 1 || !writer) return;
    if (++pauses == 3) {  // C finishes its report and lets it go
      Write("dibalrms/tx.txt", whole);
      writer.reset();
    }
  });
  ASSERT_EQ(RunMain(), 0);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(pauses, 3);
  EXPECT_EQ(Read("dibalrms/51.txt"), whole) << "this station's own report went to the fallback name";
  EXPECT_EQ(Read(kCopy), whole);
}

// C never lets go: after twenty tries the copy says why, and "Default" leaves
// the scales without a TX.TXT rather than with C's half.
TEST_F(ScaleCopyTest, AReportThatStaysBusyIsAnOpenErrorAndNothingReachesTheScales) {
  Write("dibalrms/tx.txt", std::string(130, 'x'));
  OtherProcess writer(kReport, platform::Share::kExclusive);
  ASSERT_TRUE(writer.ready());
  int pauses = 0;
  screen().SetWaitHook([&](double) { ++pauses; });
  app::CopyReportFile(kReport, kScaleFile, 1);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].subsystem, "BASE");
  EXPECT_EQ(errors_[0].subcode, 2012);
  EXPECT_EQ(errors_[0].description, "Open error");
  EXPECT_EQ(errors_[0].os_code, platform::dos::kSharingViolation);
  EXPECT_EQ(pauses, 19);
  EXPECT_FALSE(fs::exists(Path(kCopy)));
  EXPECT_FALSE(fs::exists(Path(kTemp)));
}

// The writer's side of the same rule: while a report is being written, no
// other station can open it.
TEST_F(ScaleCopyTest, AReportBeingWrittenCannotBeOpenedElsewhere) {
  bool opened_elsewhere = true;
  report::RegisterReportGenerator("HALF_WRITTEN", [&](std::span<core::Value* const>) {
    print::Print("first record\r\n");
    OtherProcess reader(kReport, platform::Share::kShared, std::nullopt, platform::Access::kRead);
    opened_elsewhere = reader.ready();
  });
  LeaveViewerWithEsc();
  report::CaptureReport("Half_written", kReport);
  EXPECT_FALSE(opened_elsewhere);
  OtherProcess reader(kReport, platform::Share::kShared, std::nullopt, platform::Access::kRead);
  EXPECT_TRUE(reader.ready()) << "shared again once written";
}

// Whatever stands under the temporary name in DibalCOM's folder (anyone who
// can write there can put it there) is removed, never written through.
struct PlantedTemp {
  const char* name;
  enum Kind { kStaleFile, kLinkToFile, kDanglingLink, kLinkToFolder } kind;
};
void PrintTo(const PlantedTemp& p, std::ostream* os) { *os << p.name; }

class ScaleCopyTempTest : public ScaleCopyTest, public ::testing::WithParamInterface<PlantedTemp> {};

TEST_P(ScaleCopyTempTest, TheTemporaryFileIsAlwaysANewFile) {
  const std::string report = testsupport::MixedAssortmentExport();
  Write("dibalrms/tx.txt", report);
  Write("victim.txt", "precious");
  fs::create_directories(Path("victim-folder"));
  switch (GetParam().kind) {
    case PlantedTemp::kStaleFile: Write(kTemp, "left by a run that was cut off, and longer than the report" + report); break;
    case PlantedTemp::kLinkToFile: fs::create_symlink(Path("victim.txt"), Path(kTemp)); break;
    case PlantedTemp::kDanglingLink: fs::create_symlink(Path("nowhere.txt"), Path(kTemp)); break;
    case PlantedTemp::kLinkToFolder: fs::create_directory_symlink(Path("victim-folder"), Path(kTemp)); break;
  }
  app::CopyReportFile(kReport, kScaleFile, 1);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Read(kCopy), report);
  EXPECT_FALSE(fs::is_symlink(Path(kCopy)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path(kTemp))));
  EXPECT_EQ(Read("victim.txt"), "precious");
  EXPECT_TRUE(fs::is_empty(Path("victim-folder")));
  EXPECT_FALSE(fs::exists(Path("nowhere.txt")));
}

INSTANTIATE_TEST_SUITE_P(Planted, ScaleCopyTempTest,
                         ::testing::Values(PlantedTemp{"StaleFile", PlantedTemp::kStaleFile},
                                           PlantedTemp{"LinkToFile", PlantedTemp::kLinkToFile},
                                           PlantedTemp{"DanglingLink", PlantedTemp::kDanglingLink},
                                           PlantedTemp{"LinkToFolder", PlantedTemp::kLinkToFolder}),
                         [](const ::testing::TestParamInfo<PlantedTemp>& info) {
                           return std::string(info.param.name);
                         });

// A TX.TXT that is a link is replaced itself, not written through either.
TEST_F(ScaleCopyTest, ALinkNamedTxTxtIsReplacedNotFollowed) {
  Write("dibalrms/tx.txt", "report\r\n");
  Write("victim.txt", "precious");
  fs::create_symlink(Path("victim.txt"), Path(kCopy));
  app::CopyReportFile(kReport, kScaleFile, 1);
  EXPECT_FALSE(fs::is_symlink(Path(kCopy)));
  EXPECT_EQ(Read(kCopy), "report\r\n");
  EXPECT_EQ(Read("victim.txt"), "precious");
}

// The copy is on disk before it is renamed into place, and the folder's new
// entry after: a power cut leaves the old state or the whole new file.
TEST_F(ScaleCopyTest, TheCopyIsOnDiskBeforeItsRenameAndTheFolderAfter) {
  tables::testing::RecordingEnv recording(platform::Env::Default());
  UseEnv(recording);
  Write("dibalrms/tx.txt", "report\r\n");
  app::CopyReportFile(kReport, kScaleFile, 1);
  EXPECT_EQ(recording.disk_calls,
            (std::vector<std::string>{"sync C:\\Program Files\\DibalCOM\\TX01.TMP",
                                      "rename C:\\Program Files\\DibalCOM\\TX01.TMP " + std::string(kScaleFile),
                                      "sync folder C:\\Program Files\\DibalCOM\\"}));
  EXPECT_EQ(Read(kCopy), "report\r\n");
}

}  // namespace
}  // namespace skelbo2

// Other stations are this executable started again.
int main(int argc, char** argv) { return skelbo2::testkit::TestMain(argc, argv); }
