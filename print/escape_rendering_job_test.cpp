// Rendered reports as real print jobs: the page printer hands its PDF to a
// queue of a private CUPS server, which records what it receives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "console/console.h"
#include "console/headless_session.h"
#include "print/escape_rendering.h"
#include "print/escape_rendering_test_fixture.h"
#include "testkit/private_cupsd.h"

namespace skelbo2::print {
namespace {

using testing::FirstWordX;
using testing::Shell;

// Each test prints to a private print server with one queue, HP, made the default, and collects
// every alert shown on the console.
class RenderTextFileJobTest : public testing::RenderFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cups_.ok()) << cups_.error();
    ASSERT_TRUE(cups_.AddQueue("HP", /*make_default=*/true));
    // Each time the console waits for a key, the screen is kept and Enter is pressed, so an alert
    // neither blocks the test nor goes unseen.
    session_.backend().SetIdleHook([this] {
      alerts_ += session_.backend().ScreenUtf8();
      session_.backend().PushKey(platform::key::kEnter);
    });
  }
  // The report to print.
  static void WriteReport(const std::string& bytes) { WriteFileBytes("raport.txt", bytes); }
  // The job's document as a file, for poppler's tools.
  std::string Save(const testkit::PrivateCupsd::Job& job, const std::string& name) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << job.data;
    return temp_.Path(name);
  }

  testkit::PrivateCupsd cups_;
  std::string alerts_;
};

TEST_F(RenderTextFileJobTest, ReportIsOnePdfJobOfA4PagesWithItsLetters) {
  std::string report;
  std::string expected;
  for (int i = 1; i <= 150; ++i) {
    // The bold escapes print nothing, and Z BS "." gives Ź because on a capital Z a "." selects
    // the acute; 150 lines at 67 a page make three pages.
    report += std::to_string(i) + " Za\xBE\xA2\x88\x86 \x1B(s3Bg\xA9\x98l\xA5\x1B(s0B ja\xAB\xE4 Z\x08.\r\n";
    expected += std::to_string(i) + " Zażółć gęślą jaźń Ź\n";
  }
  WriteReport(report);
  // The lower-case printer name must still reach the queue HP, as the queue check below requires.
  RenderTextFile("RAPORT.TXT", "hp", 0, 0, 999999);
  auto jobs = cups_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "HP");
  EXPECT_EQ(jobs[0].format, "application/pdf");
  EXPECT_EQ(jobs[0].title, "Win32Prn(Doc name in Printer Properties)");
  const std::string pdf = Save(jobs[0], "job.pdf");
  const std::string info = Shell("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  // Form feeds, trailing blanks and empty lines are removed, so only the text lines are compared.
  std::string text = Shell("pdftotext -layout '" + pdf + "' - | tr -d '\\f' | sed -e 's/ *$//' -e '/^$/d'");
  EXPECT_EQ(text, expected);
  EXPECT_TRUE(alerts_.empty()) << alerts_;
}

TEST_F(RenderTextFileJobTest, DefaultPrinterTakesTheJobAndAMarginOfSevenMovesIt84Pixels) {
  WriteReport("POZYCJA\r\n");
  RenderTextFile("RAPORT.TXT", "", 0, 0, 999999);
  RenderTextFile("RAPORT.TXT", "", 7, 0, 999999);
  auto jobs = cups_.WaitForJobs(2);
  ASSERT_EQ(jobs.size(), 2u);
  const double x0 = FirstWordX(Save(jobs[0], "m0.pdf"));
  const double x7 = FirstWordX(Save(jobs[1], "m7.pdf"));
  // Seven margin columns are 7 x 12 = 84 device pixels, which is 10.08 points at 600 pixels an
  // inch.
  EXPECT_NEAR(x7 - x0, 84 * 72.0 / 600, 0.05);
}

TEST_F(RenderTextFileJobTest, MissingPrinterGivesTheAlertAndNoJob) {
  WriteReport("TEKST\r\n");
  RenderTextFile("RAPORT.TXT", "NIEMA", 0, 0, 999999);
  EXPECT_NE(alerts_.find("Cannot Create Printer"), std::string::npos);
  // Create fails before StartDoc, so no job can be sent; WaitIdle lets the server settle before
  // the job list is read.
  EXPECT_TRUE(cups_.WaitIdle());
  EXPECT_TRUE(cups_.Jobs().empty());
}

TEST_F(RenderTextFileJobTest, EmptyReportSendsNoJob) {
  WriteReport("");
  // An empty file draws nothing, and a document with nothing drawn is not sent.
  RenderTextFile("RAPORT.TXT", "HP", 0, 0, 999999);
  EXPECT_TRUE(cups_.WaitIdle());
  EXPECT_TRUE(cups_.Jobs().empty());
  EXPECT_TRUE(alerts_.empty()) << alerts_;
}

}  // namespace
}  // namespace skelbo2::print
