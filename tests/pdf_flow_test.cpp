// The PDF copy of the export, through the whole program on the headless
// console: Alt-P in the viewer leaves this station's request marker and ends
// the viewer; once the viewer has closed the report is converted under the
// name typed at the prompt, when PDF output is enabled at this workstation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "console/console.h"
#include "pdf/pdf_test_dir.h"
#include "core/settings.h"
#include "platform/console_backend.h"
#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "tests/company_files.h"
#include "tests/station_fixture.h"

namespace skelbo2 {
namespace {

constexpr const char* kViewerKeys = "Esc-Wyjscie";
constexpr const char* kPrompt = "nazwa pliku PDF:";
constexpr const char* kCopy = "drive_c/program files/dibalcom/tx.txt";

using pdf::testing::HaveTool;
using pdf::testing::PassesQpdfCheck;
using pdf::testing::RunTool;

class PdfFlowTest : public testsupport::StationTest {
 protected:
  PdfFlowTest() { testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment()); }

  // What the user does on each screen that waits for a key: in the viewer
  // Alt-P (when asked for) or Esc; at the name prompt the keys of `answer`.
  void Script(bool alt_p, std::vector<int> answer) {
    screen().SetIdleHook([this, alt_p, answer] {
      if (screen().RowUtf8(24).find(kViewerKeys) != std::string::npos) {
        ++viewings_;
        screen().PushKey(alt_p ? platform::key::kAltP : console::key::kEsc);
        return;
      }
      if (screen().RowUtf8(10).find(kPrompt) != std::string::npos) {
        ++prompts_;
        prompt_screen_ = screen().ScreenUtf8();
        for (int k : answer) screen().PushKey(k);
      }
    });
  }
  static std::vector<int> Typed(const std::string& text) {
    std::vector<int> keys(text.begin(), text.end());
    keys.push_back(console::key::kEnter);
    return keys;
  }
  bool Exists(const std::string& rel) { return std::filesystem::exists(Path(rel)); }
  std::string Read(const std::string& rel) { return testkit::ReadFileBytes(Path(rel)); }
  // The files of the folder "PDF", by their names on disk.
  std::vector<std::string> PdfFolder() {
    std::vector<std::string> names;
    if (!Exists("pdf")) return names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Path("pdf")))
      names.push_back(std::filesystem::relative(e.path(), Path("pdf")).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  int viewings_ = 0;
  int prompts_ = 0;
  std::string prompt_screen_;
};

TEST_F(PdfFlowTest, AltPThenATypedNameWritesTheDocumentOnce) {
  testkit::TouchFile(Path("PDF.TXT"));
  Script(/*alt_p=*/true, Typed("skala"));
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(viewings_, 1);
  ASSERT_EQ(prompts_, 1);
  EXPECT_NE(prompt_screen_.find(kPrompt), std::string::npos);
  EXPECT_TRUE(errors_.empty());

  EXPECT_EQ(PdfFolder(), std::vector<std::string>{"skala.pdf"});
  EXPECT_FALSE(Exists("pdf01.txt"));  // one request, one document
  const std::string pdf = Read("pdf/skala.pdf");
  ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_NE(pdf.find("/Count 1\n/Kids [101 0 R]\n"), std::string::npos);
  // The records, Polish letters replaced already by the export, drawn as they stand.
  EXPECT_NE(pdf.find(" (02L200M000002000Grosz"), std::string::npos);
  // The export goes on as before: the scale program's copy, the slot freed.
  EXPECT_EQ(Read(kCopy), testsupport::MixedAssortmentExport());
  EXPECT_EQ(testsupport::ReadSlots(dir_), "0000000000");
  EXPECT_EQ(screen().RowUtf8(1), "Koniec pracy programu Skelbo2");

  if (HaveTool("qpdf")) {
    EXPECT_TRUE(PassesQpdfCheck(Path("pdf/skala.pdf")));
  }
  if (HaveTool("pdftotext")) {
    std::string text = RunTool("pdftotext -layout '" + Path("pdf/skala.pdf") + "' -");
    EXPECT_NE(text.find("02L200M000500000Drogi SledZ"), std::string::npos) << text;
  }

  // A second run leaves the viewer without Alt-P: no prompt, no second document.
  std::filesystem::remove(Path("pdf/skala.pdf"));
  Script(/*alt_p=*/false, {});
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(viewings_, 2);
  EXPECT_EQ(prompts_, 1);
  EXPECT_TRUE(PdfFolder().empty());
}

TEST_F(PdfFlowTest, EscAtThePromptTakesTheDefaultNameAndItsFolderIsMissing) {
  testkit::TouchFile(Path("PDF.TXT"));
  Script(/*alt_p=*/true, {console::key::kEsc});
  ASSERT_EQ(RunMain(), 0);  // "Default" in the error report goes on without a file
  ASSERT_EQ(prompts_, 1);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].subsystem, "TERM");
  EXPECT_EQ(errors_[0].subcode, 2014);
  EXPECT_EQ(errors_[0].description, "Create error");
  EXPECT_EQ(errors_[0].file_name, "PDF\\LRMS\\TX.PDF");
  EXPECT_TRUE(errors_[0].can_retry && errors_[0].can_default);
  EXPECT_TRUE(PdfFolder().empty());  // "PDF" is made, "LRMS" inside it is not
  EXPECT_TRUE(Exists("pdf"));
  EXPECT_FALSE(Exists("pdf01.txt"));
  EXPECT_EQ(Read(kCopy), testsupport::MixedAssortmentExport());
  EXPECT_EQ(testsupport::ReadSlots(dir_), "0000000000");
}

TEST_F(PdfFlowTest, RetryAfterTheFolderIsMadeWritesUnderTheDefaultName) {
  testkit::TouchFile(Path("QQT4.EXE"));  // a suite program file enables PDF output too
  Script(/*alt_p=*/true, {console::key::kEsc});
  runtime_->set_error_handler([this](const core::ErrorRecord& e) {
    errors_.push_back(e);
    std::filesystem::create_directories(Path("pdf/lrms"));
    return core::ErrorAnswer::kRetry;
  });
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(PdfFolder(), (std::vector<std::string>{"lrms", "lrms/tx.pdf"}));
  EXPECT_NE(Read("pdf/lrms/tx.pdf").find("%%EOF\n"), std::string::npos);
}

TEST_F(PdfFlowTest, WithoutPdfOutputTheMarkerStaysAndNothingIsMade) {
  Script(/*alt_p=*/true, Typed("skala"));
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(viewings_, 1);
  EXPECT_EQ(prompts_, 0);
  EXPECT_FALSE(Exists("pdf"));
  // The marker is the report copied line by line.
  ASSERT_TRUE(Exists("pdf01.txt"));
  EXPECT_EQ(Read("pdf01.txt"), testsupport::MixedAssortmentExport());
  EXPECT_TRUE(errors_.empty());

  // Enabled later: the marker left behind asks for a document at the next exit.
  testkit::TouchFile(Path("PDF.TXT"));
  Script(/*alt_p=*/false, Typed("pozniej"));
  ASSERT_EQ(RunMain(), 0);
  EXPECT_EQ(prompts_, 1);
  EXPECT_EQ(PdfFolder(), std::vector<std::string>{"pozniej.pdf"});
  EXPECT_FALSE(Exists("pdf01.txt"));
}

}  // namespace
}  // namespace skelbo2
