// End to end: the PDF copy of the export made by the real skelbo2 binary in
// a real terminal (tmux, 80 x 25). Alt-P in the viewer, the name prompt, the
// document on disk; Esc at the prompt and the create error's alert; a second
// run left without Alt-P. Keys go in with send-keys, the screen comes back
// with capture-pane; every wait is a bounded poll.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "pdf/pdf_test_dir.h"
#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "tests/company_files.h"

namespace skelbo2 {
namespace {

constexpr const char* kViewerKeys = "Esc-Wyjscie";
constexpr const char* kPrompt = "nazwa pliku PDF:";
constexpr const char* kClosingLine = "Koniec pracy programu Skelbo2";
constexpr const char* kCopy = "drive_c/program files/dibalcom/tx.txt";

using pdf::testing::HaveTool;
using pdf::testing::PassesQpdfCheck;
using pdf::testing::RunTool;
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Polls every 50 ms for up to `seconds`.
bool Eventually(const std::function<bool()>& done, double seconds = 10) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

class PdfE2eTest : public ::testing::Test {
 protected:
  PdfE2eTest() {
    char tmpl[] = "/tmp/skelbo2-pdfe2e-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ + "/drive_c");
  }
  ~PdfE2eTest() override {
    RunTool(Tmux() + " kill-server 2>/dev/null");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void SetUp() override {
    if (!HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed";
    testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
    testkit::TouchFile(dir_ + "/PDF.TXT");
  }

  // A tmux server of its own, its socket in the test's folder.
  std::string Tmux() const { return "tmux -S " + Quote(dir_ + "/tmux.sock") + " -f /dev/null"; }

  // Starts a run of the program as session `name`; its exit code lands in <name>.exit.
  void Start(const std::string& name) {
    std::string program = "cd " + Quote(dir_) + " && env TERM=xterm-256color LANG=C.UTF-8 SKELBO2_DRIVE_C=" +
                          Quote(dir_ + "/drive_c") + " " + Quote(SKELBO2_BINARY) + "; echo $? > " +
                          Quote(ExitFile(name)) + "; sleep 120";
    RunTool(Tmux() + " new-session -d -s " + name + " -x 80 -y 25 " + Quote(program));
  }
  std::string Screen(const std::string& name) { return RunTool(Tmux() + " capture-pane -p -t " + name + " 2>/dev/null"); }
  bool Shows(const std::string& name, const std::string& text, double seconds = 10) {
    return Eventually([&] { return Screen(name).find(text) != std::string::npos; }, seconds);
  }
  void Keys(const std::string& name, const std::string& keys) { RunTool(Tmux() + " send-keys -t " + name + " " + keys); }
  std::string ExitFile(const std::string& name) const { return dir_ + "/" + name + ".exit"; }
  int ExitCode(const std::string& name) {
    std::string path = ExitFile(name);
    if (!Eventually([&] { return std::filesystem::exists(path) && !testkit::ReadFileBytes(path).empty(); }))
      return -1;
    return std::atoi(testkit::ReadFileBytes(path).c_str());
  }
  std::string Read(const std::string& rel) { return testkit::ReadFileBytes(dir_ + "/" + rel); }
  bool Exists(const std::string& rel) { return std::filesystem::exists(dir_ + "/" + rel); }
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

  std::string dir_;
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
