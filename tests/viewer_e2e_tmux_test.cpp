// End to end: the viewer's commands in the real binary, in a real terminal
// (tmux, 80 x 25): Alt-T and Alt-W copying the report into "TXT" (Alt-W on
// into the memo editor), Alt-F5 printing a range raw to the parallel port,
// and the calculator filling Ctrl-F5's number of blank lines.
#include <gtest/gtest.h>

#include <string>

#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_folder.h"
#include "tests/company_files.h"
#include "tests/tmux_stations.h"

namespace skelbo2 {
namespace {

using testsupport::kClosingLine;
using testsupport::kViewerKeys;
using testsupport::Quote;

// The condensed set-up the range and blank-line prints begin with.
const std::string kCondensed = "\x1b\x33\x20\x1b!\x05";

class ViewerE2eTest : public testsupport::TmuxStations {
 protected:
  void SetUp() override {
    TmuxStations::SetUp();
    if (IsSkipped()) return;
    testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  }
  // The program with the printer counted as ready and LPT1 a file.
  void StartPrinting() {
    testkit::TouchFile(dir_ + "/DRUKUJ.TXT");
    Start("s1", "", "SKELBO2_LPT1=" + Quote(Port()) + " CUPS_SERVER=" + Quote(dir_ + "/no-cupsd.sock"));
  }
  std::string Port() const { return dir_ + "/lpt1.dev"; }
  std::string Report() const { return testsupport::MixedAssortmentExport(false); }
  // The report's line that begins with the look-up number.
  std::string ReportLine(const std::string& lookup) const {
    std::string all = Report();
    size_t at = all.find("02L200M00" + lookup);
    return all.substr(at, all.find("\r\n", at) + 2 - at);
  }
  void LeaveAndEnd() {
    ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
    Keys("s1", "Escape");
    ASSERT_EQ(ExitCode("s1"), 0) << Screen("s1");
    EXPECT_TRUE(Shows("s1", kClosingLine)) << Screen("s1");
  }
  bool PortHolds(const std::string& bytes) {
    return testsupport::Eventually(
        [&] { return std::filesystem::exists(Port()) && testkit::ReadFileBytes(Port()) == bytes; });
  }
};

TEST_F(ViewerE2eTest, AltTCopiesTheReportIntoTxt) {
  Start("s1");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  Keys("s1", "M-t");
  ASSERT_TRUE(Shows("s1", "Skopiowac do pliku TXT:")) << Screen("s1");
  Keys("s1", "-l kopia");
  Keys("s1", "Enter");
  ASSERT_TRUE(Shows("s1", "Skopiowano do TXT\\KOPIA.TXT")) << Screen("s1");
  EXPECT_EQ(Read("txt/kopia.txt"), Report());
  Keys("s1", "Space");  // ends the message's wait
  LeaveAndEnd();
}

TEST_F(ViewerE2eTest, AltWEditsTheCopyAndEscSavesTheTypedPolishLetters) {
  Start("s1");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  Keys("s1", "M-w");
  ASSERT_TRUE(Shows("s1", "Esc - Wyjscie")) << Screen("s1");
  Keys("s1", "-l 'Zażółć '");
  ASSERT_TRUE(Shows("s1", "Zażółć 02L200M00")) << Screen("s1");
  Keys("s1", "Escape");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  // The copy is named after the report: DIBALRMS\TX.TXT gives LRMS\TX.
  // Typed at the start of the text, in code page 852; the save adds CR LF.
  EXPECT_EQ(Read("txt/lrms/tx.txt"), "Za\xBE\xA2\x88\x86 " + Report() + "\r\n");
  LeaveAndEnd();
}

TEST_F(ViewerE2eTest, AltF5PrintsTheRangeRawToTheParallelPort) {
  StartPrinting();
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  Keys("s1", "M-F5");
  ASSERT_TRUE(Shows("s1", "Druk od wiersza :")) << Screen("s1");
  Keys("s1", "-l '  02l200m000500'");  // blanks and letter case do not count
  Keys("s1", "Enter");
  Keys("s1", "-l 02L200M001234");
  Keys("s1", "Enter");
  ASSERT_TRUE(Shows("s1", "PRZYGOTUJ  DRUKARKE")) << Screen("s1");
  Keys("s1", "Enter");
  const std::string range = kCondensed + ReportLine("0500") + ReportLine("1234") + "\r\n";
  EXPECT_TRUE(PortHolds("\r\n" + range))
      << (std::filesystem::exists(Port()) ? testkit::ReadFileBytes(Port()) : "(the port was never opened)");
  EXPECT_EQ(Read("dibalrms/tx.tx"), range);
  LeaveAndEnd();
}

TEST_F(ViewerE2eTest, AltKInCtrlF5sPromptPutsItsResultIntoTheField) {
  StartPrinting();
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  // The calculator answers Alt-K in fields from its first use on.
  Keys("s1", "M-k");
  ASSERT_TRUE(Shows("s1", "KALKULATOR")) << Screen("s1");
  Keys("s1", "Escape");
  ASSERT_TRUE(Hides("s1", "KALKULATOR")) << Screen("s1");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  Keys("s1", "C-F5");
  ASSERT_TRUE(Shows("s1", "ILE zrobic pustych wierszy:  0")) << Screen("s1");
  Keys("s1", "M-k");
  ASSERT_TRUE(Shows("s1", "KALKULATOR")) << Screen("s1");
  Keys("s1", "2 '*' 3 Enter");
  ASSERT_TRUE(Shows("s1", "6")) << Screen("s1");
  Keys("s1", "Escape");
  ASSERT_TRUE(Shows("s1", "ILE zrobic pustych wierszy:  6")) << Screen("s1");
  Keys("s1", "Enter");
  ASSERT_TRUE(Shows("s1", "PRZYGOTUJ  DRUKARKE")) << Screen("s1");
  Keys("s1", "Enter");
  std::string six_blank_lines;
  for (int i = 0; i < 6; ++i) six_blank_lines += "\r\n";
  EXPECT_TRUE(PortHolds("\r\n" + kCondensed + six_blank_lines + Report() + "\r\n"))
      << (std::filesystem::exists(Port()) ? testkit::ReadFileBytes(Port()) : "(the port was never opened)");
  LeaveAndEnd();
}

}  // namespace
}  // namespace skelbo2
