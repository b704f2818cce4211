// End to end: the PDF copy of the export made by the real skelbo2 binary in
// a real terminal (tmux, 80 x 25). Alt-P in the viewer, the name prompt, the
// document on disk; Esc at the prompt and the create error's alert; a second
// run left without Alt-P. Keys go in with send-keys, the screen comes back
// with capture-pane; every wait is a bounded poll.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/pdf_test_dir.h"
#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "tests/company_files.h"
#include "tests/tmux_stations.h"

namespace skelbo2 {
namespace {

constexpr const char* kPrompt = "nazwa pliku PDF:";
constexpr const char* kCopy = testsupport::kScaleCopy;
using testsupport::kClosingLine;
using testsupport::kViewerKeys;
using testsupport::Quote;

using pdf::testing::HaveTool;
using pdf::testing::PassesQpdfCheck;
using pdf::testing::RunTool;

class PdfE2eTest : public testsupport::TmuxStations {
 protected:
  void SetUp() override {
    TmuxStations::SetUp();
    if (IsSkipped()) return;
    testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
    testkit::TouchFile(dir_ + "/PDF.TXT");
  }
  // Alt-P in the viewer of the export; waits for the name prompt.
  void AskForPdf(const std::string& name) {
    Start(name);
    ASSERT_TRUE(Shows(name, kViewerKeys)) << Screen(name);
    Keys(name, "M-p");
    ASSERT_TRUE(Shows(name, kPrompt)) << Screen(name);
    EXPECT_FALSE(Exists("pdf01.txt"));  // the request is taken before the prompt
  }
  // Every file below the folder "PDF".
  size_t PdfFiles() {
    size_t n = 0;
    if (Exists("pdf"))
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir_ + "/pdf"))
        n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

TEST_F(PdfE2eTest, AltPAndATypedNameWriteTheDocumentAndASecondExitWritesNone) {
  AskForPdf("s1");
  Keys("s1", "skala Enter");
  ASSERT_EQ(ExitCode("s1"), 0) << Screen("s1");
  EXPECT_TRUE(Shows("s1", kClosingLine)) << Screen("s1");
  ASSERT_TRUE(Exists("pdf/skala.pdf"));
  EXPECT_EQ(PdfFiles(), 1u);
  EXPECT_FALSE(Exists("pdf01.txt"));
  EXPECT_EQ(Read(kCopy), testsupport::MixedAssortmentExport());
  EXPECT_EQ(testsupport::ReadSlots(dir_), "0000000000");
  if (HaveTool("qpdf")) {
    EXPECT_TRUE(PassesQpdfCheck(dir_ + "/pdf/skala.pdf"));
  }
  if (HaveTool("pdftotext")) {
    std::string text = RunTool("pdftotext -layout " + Quote(dir_ + "/pdf/skala.pdf") + " -");
    EXPECT_NE(text.find("02L200M000002000Grosz"), std::string::npos) << text;
  }

  // The next run is left without Alt-P: no prompt, no second document.
  std::filesystem::remove(dir_ + "/pdf/skala.pdf");
  Start("s2");
  ASSERT_TRUE(Shows("s2", kViewerKeys)) << Screen("s2");
  Keys("s2", "Escape");
  ASSERT_EQ(ExitCode("s2"), 0) << Screen("s2");
  EXPECT_EQ(Screen("s2").find(kPrompt), std::string::npos);
  EXPECT_EQ(PdfFiles(), 0u);
}

TEST_F(PdfE2eTest, EscAtThePromptGivesTheCreateErrorForTheDefaultName) {
  AskForPdf("s1");
  Keys("s1", "Escape");
  // "DIBALRMS\TX.TXT" less 4 bytes at each end is LRMS\TX: a folder inside "PDF" that does not exist.
  ASSERT_TRUE(Shows("s1", "Error TERM/2014  Create error: PDF\\LRMS\\TX.PDF")) << Screen("s1");
  std::string alert = Screen("s1");
  for (const char* choice : {"Quit", "Retry", "Default"})
    EXPECT_NE(alert.find(choice), std::string::npos) << choice << "\n" << alert;
  Keys("s1", "d");  // Default: goes on without the file
  ASSERT_EQ(ExitCode("s1"), 0) << Screen("s1");
  EXPECT_TRUE(Shows("s1", kClosingLine)) << Screen("s1");
  EXPECT_TRUE(Exists("pdf"));
  EXPECT_EQ(PdfFiles(), 0u);
  EXPECT_FALSE(Exists("pdf01.txt"));
  EXPECT_EQ(Read(kCopy), testsupport::MixedAssortmentExport());
  EXPECT_EQ(testsupport::ReadSlots(dir_), "0000000000");
}

}  // namespace
}  // namespace skelbo2
