// The viewer's F5 on the headless console: the file printed through the
// printer prompt and the dispatcher, a second time for "NORWEGIA.TXT"
// reports of "WIERSZ" generators, and the window back at the top afterwards.
#include "report/viewer_print.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "console/console.h"
#include "print/output.h"
#include "print/print_test_fixture.h"
#include "report/report_capture.h"

namespace skelbo2::report {
namespace {

namespace key = platform::key;

class ViewerF5Test : public print::testing::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    ASSERT_TRUE(Cups().AddQueue("Kasa", true));
    WriteFileBytes("vat.ini", "[System]\r\nPrinterName=Kasa\r\n");
    for (const char* name : {"WIERSZE_X", "ZESTAW"}) {
      RegisterReportGenerator(name, [](std::span<core::Value* const>) {
        for (int i = 1; i <= 60; ++i) print::NewLine("wiersz " + std::to_string(i));
      });
    }
    // One key each time the program waits for one; the screen's top row is
    // noted when the last key is handed over.
    backend().SetIdleHook([this] {
      if (keys_.empty()) return;
      if (keys_.size() == 1) top_row_ = backend().RowUtf8(0);
      backend().PushKey(keys_.front());
      keys_.pop_front();
    });
  }
  // The report's bytes as the printer gets them.
  std::string Printed() { return "\r\n" + ReadFileBytes("raport.txt"); }

  std::deque<int> keys_;
  std::string top_row_;
};

TEST_F(ViewerF5Test, PrintsTheFileOnceAndReturnsToTheTop) {
  keys_ = {key::kPgDn, key::kF5, 'x', key::kEsc};
  CaptureReport("zestaw", "raport.txt");
  auto jobs = Cups().WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].data, Printed());
  EXPECT_EQ(top_row_, "") << "the report begins with CR LF: its first row is empty";
  EXPECT_TRUE(print::ConsoleOutput());
  EXPECT_FALSE(print::PrinterOutput());
}

TEST_F(ViewerF5Test, NorwegiaPrintsReportsOfWierszGeneratorsTwice) {
  WriteFileBytes("NORWEGIA.TXT", "");
  keys_ = {key::kF5, 'x', key::kEsc};
  CaptureReport("wiersze_x", "raport.txt");
  auto jobs = Cups().WaitForJobs(2);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].data, Printed());
  EXPECT_EQ(jobs[1].data, Printed());
}

TEST_F(ViewerF5Test, NorwegiaDoesNotDoubleOtherGenerators) {
  WriteFileBytes("NORWEGIA.TXT", "");
  keys_ = {key::kF5, 'x', key::kEsc};
  CaptureReport("zestaw", "raport.txt");
  EXPECT_EQ(Cups().WaitForJobs(2, 2).size(), 1u);
}

TEST_F(ViewerF5Test, CancelledPromptPrintsNothingAndStillReturnsToTheTop) {
  keys_ = {key::kPgDn, key::kF5, key::kEsc, key::kEsc};
  CaptureReport("wiersze_x", "raport.txt");
  EXPECT_TRUE(Cups().WaitIdle());
  EXPECT_TRUE(Cups().Jobs().empty());
  EXPECT_EQ(top_row_, "");
}

}  // namespace
}  // namespace skelbo2::report
