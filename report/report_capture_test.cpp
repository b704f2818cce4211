// Report capture: the report file, its markers and fallback names, the
// generator registry and what is shown.
#include "report/report_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/error_report.h"
#include "console/headless_session.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "platform/headless_backend.h"
#include "print/output.h"
#include "report/viewer.h"
#include "tables/recording_env.h"
#include "testkit/full_disk_env.h"
#include "testkit/other_station.h"
#include "testkit/temp_folder.h"

namespace fs = std::filesystem;
using namespace skelbo2;
namespace key = platform::key;

namespace {

// A headless backend that also keeps the screen at every timed wait, so that
// messages shown for a second can be seen.
class WatchingBackend : public platform::HeadlessBackend {
 public:
  std::vector<std::string> timed;  // row 17 at each timed wait
  std::optional<platform::InputEvent> WaitEvent(double timeout) override {
    if (timeout > 0) timed.push_back(RowUtf8(17));
    return HeadlessBackend::WaitEvent(timeout);
  }
};

// The error a generator meets when the assortment table cannot be read.
core::ErrorRecord AssortmentReadError() {
  core::ErrorRecord e;
  e.gen_code = core::gen::kRead;
  e.subsystem = "DBFNTX";
  e.subcode = 1010;
  e.description = "Read error";
  e.file_name = "22\\03\\as.dbf";
  e.os_code = 5;
  return e;
}

class ReportCaptureTest : public ::testing::Test {
 protected:
  ReportCaptureTest() : runtime_(platform::Env::Default()), scope_(runtime_) {
    auto b = std::make_unique<WatchingBackend>();
    backend_ = b.get();
    console::AttachBackend(std::move(b));
    // Leave the viewer at once, after noting what it shows.
    backend_->SetIdleHook([this] {
      if (auto* v = core::rt().Find<report::ViewerState>()) {
        shown_file_ = v->file;
        shown_row0_ = backend_->RowUtf8(0);
      }
      backend_->PushKey(key::kEsc);
    });
  }
  void SetUp() override { fs::create_directories("dibalrms"); }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // A generator that writes two records the way the scale export does.
  void RegisterTwoRecords() {
    report::RegisterReportGenerator("SKELBO2_TXT", [this](std::span<core::Value* const>) {
      ++generator_runs_;
      during_run_row17_ = backend_->RowUtf8(17);
      print::Print("0001JABLKA");
      print::NewLine();
      print::Print("0002GRUSZKI");
      print::NewLine();
    });
  }

  testkit::TempFolder temp_{"skelbo2-viewdruk", testkit::TempFolder::Enter::kYes};
  const fs::path dir_ = temp_.path();
  core::Runtime runtime_;
  core::RuntimeScope scope_;
  WatchingBackend* backend_;
  int generator_runs_ = 0;
  std::string during_run_row17_;
  std::string shown_file_, shown_row0_;
};

TEST(FallbackReportName, Rule) {
  EXPECT_EQ(report::FallbackReportName("DIBALRMS\\TX.TXT", 51), "DIBALRMS\\51.TXT");
  EXPECT_EQ(report::FallbackReportName("DIBALRMS\\TX.TXT", 99), "DIBALRMS\\99.TXT");
  EXPECT_EQ(report::FallbackReportName("rob\\wydruk01.prn", 52), "rob\\wydruk52.prn");
  EXPECT_EQ(report::FallbackReportName("ab.txt", 51), "51.txt");
  EXPECT_EQ(report::FallbackReportName("raport.pdfx", 51), "rapor51pdfx");  // cut elsewhere
  EXPECT_EQ(report::FallbackReportName("a.tx", 51), "51a.tx");
}

TEST_F(ReportCaptureTest, CapturesTheGeneratorsOutputAndShowsIt) {
  RegisterTwoRecords();
  Write("dibalrms/tx.txt", "old contents\r\n");
  console::WriteAt(16, 35, "under the window");
  report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT");
  EXPECT_EQ(generator_runs_, 1);
  EXPECT_EQ(Read("dibalrms/tx.txt"), "0001JABLKA\r\n0002GRUSZKI\r\n");
  EXPECT_EQ(shown_file_, "DIBALRMS\\TX.TXT");
  EXPECT_EQ(shown_row0_, "0001JABLKA");
  // "PROSZE CZEKAC ..." stood while the generator ran; the area is back afterwards.
  EXPECT_NE(during_run_row17_.find("PROSZE CZEKAC ..."), std::string::npos);
  EXPECT_EQ(backend_->RowUtf8(16), std::string(35, ' ') + "under the window");
  EXPECT_EQ(backend_->RowUtf8(17), "");
  // Capture is over: console on, printer off, no printer file.
  EXPECT_TRUE(print::ConsoleOutput());
  EXPECT_FALSE(print::PrinterOutput());
  EXPECT_FALSE(print::PrinterFileOpen());
  EXPECT_EQ(console::CursorShape(), 0);
  EXPECT_TRUE(backend_->timed.empty());  // no message waited
}

TEST_F(ReportCaptureTest, MarkerFiles) {
  RegisterTwoRecords();
  Write("aaa.111", "");
  Write("Kopia.Txt", "");  // found whatever its letter case
  report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT");
  EXPECT_EQ(Read("dibalrms/tx.txt"), "Skelbo2_txt\r\n0001JABLKA\r\n0002GRUSZKI\r\n");
  ASSERT_EQ(backend_->timed.size(), 1u);
  EXPECT_NE(backend_->timed[0].find("PRACUJESZ NA KOPII"), std::string::npos);
}

TEST_F(ReportCaptureTest, EmptyGeneratorNameOnlyShows) {
  RegisterTwoRecords();
  Write("dibalrms/tx.txt", "kept as it is\r\n");
  report::CaptureReport("", "DIBALRMS\\TX.TXT");
  EXPECT_EQ(generator_runs_, 0);
  EXPECT_EQ(Read("dibalrms/tx.txt"), "kept as it is\r\n");
  EXPECT_EQ(shown_row0_, "kept as it is");

  shown_file_.clear();
  report::CaptureReport("", "DIBALRMS\\NONE.TXT");
  EXPECT_TRUE(shown_file_.empty());
  ASSERT_EQ(backend_->timed.size(), 1u);
  EXPECT_NE(backend_->timed[0].find("Brak pliku DIBALRMS\\NONE.TXT"), std::string::npos);
  EXPECT_FALSE(fs::exists("dibalrms/none.txt"));
}

TEST_F(ReportCaptureTest, ParametersAreHandedOnByReference) {
  report::RegisterReportGenerator("ZMIEN", [](std::span<core::Value* const> params) {
    ASSERT_EQ(params.size(), 2u);
    print::Print(params[0]->text());
    *params[1] = core::Value("changed");
  });
  core::Value a("first"), b("second");
  report::CaptureReport("zmien", "out.txt", {.params = {&a, &b}});
  EXPECT_EQ(b.text(), "changed");
  EXPECT_EQ(Read("out.txt"), "first");
}

TEST_F(ReportCaptureTest, UnknownGeneratorRaisesAnError) {
  std::vector<core::ErrorRecord> raised;
  core::rt().set_error_handler([&](const core::ErrorRecord& e) {
    raised.push_back(e);
    return core::ErrorAnswer::kDefault;
  });
  report::CaptureReport("Nie_ma_takiej", "out.txt");
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].subsystem, "BASE");
  EXPECT_EQ(raised[0].description, "Undefined function");
  EXPECT_EQ(raised[0].operation, "NIE_MA_TAKIEJ");
  EXPECT_TRUE(fs::exists("out.txt"));
  EXPECT_EQ(Read("out.txt"), "");
}

// Holds files open (shared) in another process until it goes.
class Holder {
 public:
  explicit Holder(const std::vector<std::string>& names) : station_(Steps(names)) {
    EXPECT_TRUE(station_.Holding()) << "holder did not start";
  }

 private:
  static std::vector<std::string> Steps(const std::vector<std::string>& names) {
    std::vector<std::string> steps;
    for (const auto& n : names) steps.insert(steps.end(), {"open", n, "shared", "read"});
    steps.push_back("hold");
    return steps;
  }
  testkit::OtherStation station_;
};

TEST_F(ReportCaptureTest, HeldReportFileGoesToFallbackNames) {
  RegisterTwoRecords();
  Write("dibalrms/tx.txt", "viewed elsewhere\r\n");
  Write("dibalrms/51.txt", "also held\r\n");
  Write("dibalrms/52.txt", "stale, not held\r\n");
  {
    Holder holder({"DIBALRMS\\TX.TXT"});
    report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT");
    EXPECT_EQ(shown_file_, "DIBALRMS\\51.TXT");
    EXPECT_EQ(Read("dibalrms/51.txt"), "0001JABLKA\r\n0002GRUSZKI\r\n");
    EXPECT_EQ(Read("dibalrms/tx.txt"), "viewed elsewhere\r\n");
  }
  {
    Holder holder({"DIBALRMS\\TX.TXT", "DIBALRMS\\51.TXT"});
    report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT");
    EXPECT_EQ(shown_file_, "DIBALRMS\\52.TXT");
    EXPECT_EQ(Read("dibalrms/52.txt"), "0001JABLKA\r\n0002GRUSZKI\r\n");
  }
  // Nobody holds it any more: the report goes to its own name again.
  report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT");
  EXPECT_EQ(shown_file_, "DIBALRMS\\TX.TXT");
  EXPECT_EQ(Read("dibalrms/tx.txt"), "0001JABLKA\r\n0002GRUSZKI\r\n");
}

TEST_F(ReportCaptureTest, QuitInsideTheGeneratorReportsWhereAndKeepsItsOutput) {
  console::InstallErrorReport("skelbo2");
  report::RegisterReportGenerator("SKELBO2_TXT", [](std::span<core::Value* const>) {
    console::CallPlace place("SKELBO2_TXT");
    print::Print("0001JABLKA");
    print::NewLine();
    core::Raise(AssortmentReadError());
  });
  backend_->SetIdleHook([this] { backend_->PushKey('q'); });
  EXPECT_THROW(report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT"), core::ProgramExit);
  std::string log = Read("error.log");
  EXPECT_NE(log.find("SKELBO2_TXT          "), std::string::npos) << log;
  EXPECT_NE(log.find("VIEW_DRUK            "), std::string::npos);
  EXPECT_NE(log.find("Printer...........: On"), std::string::npos);
  EXPECT_NE(log.find("Printer file......: DIBALRMS\\TX.TXT"), std::string::npos);
  EXPECT_EQ(log.find(dir_.string()), std::string::npos);
  // Capture ended on the way out and nothing written was lost; the report,
  // cut by the end, is kept under the station's set-aside name, never under
  // its own, where another station's copy would take it for whole.
  EXPECT_FALSE(print::PrinterFileOpen());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "dibalrms/tx.txt"));
  EXPECT_EQ(Read("dibalrms/tx00.cut"), "0001JABLKA\r\n");
}

TEST_F(ReportCaptureTest, QuitWhileTheReportFileCannotBeWrittenStillEndsTheProgram) {
  // The disk is full: the report file's last bytes cannot be written when
  // capture ends on the way out of a "Quit". That must not be reported in the
  // middle of ending the program (a second "Quit" there would abort it).
  tables::testing::RecordingEnv env(platform::Env::Default());
  env.fail_write = [](const std::string& name, uint64_t) { return name == "DIBALRMS\\TX.TXT"; };
  console::HeadlessSession session(env);
  console::InstallErrorReport("skelbo2");
  int alerts = 0;
  session.backend().SetIdleHook([&] {
    ++alerts;
    session.backend().PushKey('q');
  });
  report::RegisterReportGenerator("SKELBO2_TXT", [](std::span<core::Value* const>) {
    print::Print("0001JABLKA");
    print::NewLine();
    core::Raise(AssortmentReadError());
  });
  EXPECT_THROW(report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT"), core::ProgramExit);
  EXPECT_EQ(alerts, 1);
  EXPECT_FALSE(print::PrinterFileOpen());
  EXPECT_TRUE(print::ConsoleOutput());
  EXPECT_NE(Read("error.log").find("Read error"), std::string::npos);
}

TEST_F(ReportCaptureTest, RegistryIgnoresCase) {
  report::RegisterReportGenerator("Skelbo2_txt", [](std::span<core::Value* const>) {});
  EXPECT_NE(report::FindReportGenerator("SKELBO2_TXT"), nullptr);
  EXPECT_NE(report::FindReportGenerator("skelbo2_txt"), nullptr);
  EXPECT_EQ(report::FindReportGenerator("SKELBO2"), nullptr);
}

// The report folder on a full disk: the report file cannot grow past full_at
// bytes. The report is `records` lines of 128 bytes and CR LF; the output
// layer's buffer holds 64 KiB, so a small report meets the full disk only when
// capture ends and closes the file, a large one already while it is written.
struct FullDiskCase {
  const char* name;
  int records;
  uint64_t full_at;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class ReportOnFullDiskTest : public ReportCaptureTest,
                             public ::testing::WithParamInterface<FullDiskCase> {
 protected:
  static void RegisterRecords(int records) {
    report::RegisterReportGenerator("SKELBO2_TXT", [records](std::span<core::Value* const>) {
      for (int i = 0; i < records; ++i) {
        print::Print(std::string(128, static_cast<char>('A' + i % 26)));
        print::NewLine();
      }
    });
  }
};

TEST_P(ReportOnFullDiskTest, QuitAtTheWriteErrorEndsTheProgramWithItsReport) {
  testkit::FullDiskEnv env(platform::Env::Default(), "DIBALRMS\\", GetParam().full_at);
  console::HeadlessSession session(env);
  console::InstallErrorReport("skelbo2");
  std::vector<std::string> alerts;
  session.backend().SetIdleHook([&] {
    alerts.push_back(session.backend().ScreenUtf8());
    session.backend().PushKey('q');
  });
  RegisterRecords(GetParam().records);
  EXPECT_THROW(report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT"), core::ProgramExit);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("Error TERM/2015  Write error: DIBALRMS\\TX.TXT"), std::string::npos) << alerts[0];
  EXPECT_NE(alerts[0].find("(DOS Error 112)"), std::string::npos) << alerts[0];
  EXPECT_EQ(session.runtime().exit_code(), 1);
  EXPECT_NE(Read("error.log").find("Write error"), std::string::npos);
  // Capture is over: the console shows line output again, no file is open.
  EXPECT_TRUE(print::ConsoleOutput());
  EXPECT_FALSE(print::PrinterFileOpen());
  EXPECT_NE(session.backend().ScreenUtf8().find("Error at ...: "), std::string::npos);
  // What reached the disk stays, under the set-aside name only.
  EXPECT_EQ(fs::file_size("dibalrms/tx00.cut"), GetParam().full_at);
  EXPECT_FALSE(fs::exists("dibalrms/tx.txt"));
}

TEST_P(ReportOnFullDiskTest, DefaultAtTheWriteErrorMarksTheReportIncomplete) {
  testkit::FullDiskEnv env(platform::Env::Default(), "DIBALRMS\\", GetParam().full_at);
  console::HeadlessSession session(env);
  int errors = 0;
  session.runtime().set_error_handler([&](const core::ErrorRecord&) {
    ++errors;
    return core::ErrorAnswer::kDefault;
  });
  session.backend().SetIdleHook([&] { session.backend().PushKey(key::kEsc); });
  RegisterRecords(GetParam().records);
  const report::ReportOutcome outcome = report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT");
  EXPECT_GE(errors, 1);
  EXPECT_EQ(outcome.file, "DIBALRMS\\TX.TXT");
  EXPECT_FALSE(outcome.complete);
  EXPECT_FALSE(print::LastPrinterFileComplete());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReportOnFullDiskTest,
    ::testing::Values(FullDiskCase{"SmallReportFullAtItsEnd", 10, 1000},
                      FullDiskCase{"LargeReportFullWhileWritten", 1000, 1000},
                      FullDiskCase{"LargeReportFullAtItsEnd", 1000, 100000}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

TEST_F(ReportCaptureTest, AWholeReportIsComplete) {
  report::RegisterReportGenerator("SKELBO2_TXT", [](std::span<core::Value* const>) {
    print::Print("0001JABLKA");
    print::NewLine();
  });
  const report::ReportOutcome outcome = report::CaptureReport("Skelbo2_txt", "DIBALRMS\\TX.TXT");
  EXPECT_EQ(outcome.file, "DIBALRMS\\TX.TXT");
  EXPECT_TRUE(outcome.complete);
}

}  // namespace

int main(int argc, char** argv) { return skelbo2::testkit::TestMain(argc, argv); }
