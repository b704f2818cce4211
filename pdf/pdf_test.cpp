// The export's entry point and the request the viewer leaves for it.
#include "pdf/pdf.h"

#include "pdf/pdf_screen.h"
#include "pdf/pdf_test_dir.h"
#include "testkit/full_disk_env.h"

#include <fstream>

namespace skelbo2::pdf {
namespace {

class PdfEntryTest : public testing::PdfFolderTest {
 protected:
  void SetUp() override {
    PdfFolderTest::SetUp();
    auto& screen = runtime_.Get<PdfScreen>();
    screen.ask_name = [this](std::string field) {
      offered.push_back(field);
      return typed.empty() ? field : typed;  // nothing typed: as Esc leaves it
    };
    screen.show_message = [this](std::string_view text, int seconds) {
      messages.push_back(std::string(text) + "/" + std::to_string(seconds));
    };
    screen.save_screen = [this] { ++saves; };
    screen.restore_screen = [this] { ++restores; };
  }
  std::string typed;
  std::vector<std::string> offered, messages;
  int saves = 0, restores = 0;
};

TEST_F(PdfEntryTest, NameFromThePromptOrTheDefault) {
  std::filesystem::create_directory("rob");
  WriteFileBytes("rob/wydruk07.prn", "abc\r\n");
  typed = "  faktura 12    ";
  EXPECT_EQ(ExportPdf("rob\\wydruk07.prn", 1), "PDF\\faktura 12.PDF");
  EXPECT_EQ(offered, std::vector<std::string>{std::string(30, ' ')});
  EXPECT_TRUE(std::filesystem::exists("pdf/faktura 12.pdf"));

  typed.clear();  // Esc: the default name, the report's name less 4 bytes at each end
  EXPECT_EQ(ExportPdf("rob\\wydruk07.prn", 1), "PDF\\wydruk07.PDF");
  EXPECT_TRUE(std::filesystem::exists("pdf/wydruk07.pdf"));
  EXPECT_EQ(messages.back(), "Tworze PDF\\wydruk07.PDF z ROB\\PDF01.TXT/2");
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(restores, 2);

  EXPECT_EQ(DefaultPdfName("DIBALRMS\\TX.TXT"), "LRMS\\TX");
  EXPECT_EQ(DefaultPdfName("A.TXT"), "");
}

TEST_F(PdfEntryTest, MissingReportDoesNothing) {
  EXPECT_EQ(ExportPdf("NONE.TXT", 1), "");
  EXPECT_TRUE(offered.empty());
  EXPECT_FALSE(std::filesystem::exists("pdf"));
  EXPECT_EQ(saves, restores);
}

TEST_F(PdfEntryTest, RequestMarkerGivesOneDocumentPerRequest) {
  std::filesystem::create_directory("dibalrms");
  WriteFileBytes("dibalrms/tx.txt", "0001ABC\r\n0002DEF\r\n");
  typed = "SKALA";

  EXPECT_EQ(RequestMarkerName(1), "PDF01.TXT");
  EXPECT_EQ(RequestMarkerName(9), "PDF09.TXT");
  EXPECT_TRUE(WriteRequestMarker("DIBALRMS\\TX.TXT", 2));
  EXPECT_EQ(ReadFileBytes("pdf02.txt"), "0001ABC\r\n0002DEF\r\n");

  // Not enabled at this workstation: the marker stays, nothing is made.
  EXPECT_EQ(ConvertRequested("DIBALRMS\\TX.TXT", 2), "");
  EXPECT_TRUE(std::filesystem::exists("pdf02.txt"));

  for (const char* enabling : {"PDF.TXT", "QVEND4_C.EXE"}) {
    std::filesystem::remove_all("pdf");
    WriteFileBytes(runtime_.env().MapName(enabling), "");
    ASSERT_TRUE(WriteRequestMarker("DIBALRMS\\TX.TXT", 2));
    EXPECT_EQ(ConvertRequested("DIBALRMS\\TX.TXT", 1), "");  // another station's marker
    EXPECT_EQ(ConvertRequested("DIBALRMS\\TX.TXT", 2), "PDF\\SKALA.PDF") << enabling;
    EXPECT_FALSE(std::filesystem::exists("pdf02.txt"));
    EXPECT_TRUE(std::filesystem::exists("pdf/skala.pdf"));
    std::filesystem::remove("pdf/skala.pdf");
    // Leaving the viewer again without a new request makes no second document.
    EXPECT_EQ(ConvertRequested("DIBALRMS\\TX.TXT", 2), "");
    EXPECT_FALSE(std::filesystem::exists("pdf/skala.pdf"));
    std::filesystem::remove(runtime_.env().MapName(enabling));
  }
}

TEST_F(PdfEntryTest, MarkerCopyKeepsAnUnterminatedLastLine) {
  WriteFileBytes("r.txt", "a\r\nxy");
  EXPECT_TRUE(WriteRequestMarker("R.TXT", 1));
  EXPECT_EQ(ReadFileBytes("pdf01.txt"), "a\r\nxy\r\n");
  EXPECT_TRUE(WriteRequestMarker("MISSING.TXT", 1));
  EXPECT_EQ(ReadFileBytes("pdf01.txt"), "");
}

// A marker cut by a full disk would stand for a request, and its cut copy of
// the report would stay for the suite's other programs: none is left.
TEST_F(PdfEntryTest, AMarkerTheDiskCannotHoldWholeIsNoRequest) {
  std::string report;
  for (int i = 0; i < 20000; ++i) report += "wiersz " + std::to_string(i) + "\r\n";
  WriteFileBytes("r.txt", report);
  WriteFileBytes("pdf.txt", "");  // PDF output enabled
  testkit::FullDiskEnv full(env_, "PDF01", 100000);
  core::Runtime runtime(full);
  core::RuntimeScope scope(runtime);
  EXPECT_FALSE(WriteRequestMarker("R.TXT", 1));
  EXPECT_FALSE(std::filesystem::exists("pdf01.txt"));
  EXPECT_EQ(ConvertRequested("R.TXT", 1), "");
}

}  // namespace
}  // namespace skelbo2::pdf

#include "console/console.h"
#include "console/headless_session.h"

namespace skelbo2::pdf {
namespace {

// The real prompt on the headless console: typed name, Esc, and the screen given back.
TEST(PdfPrompt, TypedNameOrEscAndTheScreenComesBack) {
  testkit::TempFolder dir("skelbo2-pdf-prompt", testkit::TempFolder::Enter::kYes);
  console::HeadlessSession session;
  std::ofstream("tx.txt", std::ios::binary) << "0001ABC\r\n";
  console::WriteAt(3, 4, "viewer text");
  console::SetPos(5, 6);
  const std::string before = console::SaveRect();

  session.backend().PushText("abc");
  session.backend().PushKey(13);
  EXPECT_EQ(ExportPdf("TX.TXT", 1), "PDF\\abc.PDF");
  EXPECT_TRUE(std::filesystem::exists("pdf/abc.pdf"));
  EXPECT_EQ(console::SaveRect(), before);
  EXPECT_EQ(console::Row(), 5);
  EXPECT_EQ(console::Col(), 6);

  session.backend().PushKey(27);  // Esc: "TX.TXT" less 4 bytes at each end is empty
  EXPECT_EQ(ExportPdf("TX.TXT", 1), "PDF\\.PDF");
}

}  // namespace
}  // namespace skelbo2::pdf
