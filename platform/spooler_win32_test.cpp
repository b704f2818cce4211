// The Windows spooler and GDI pages under Wine, which hands printing to the
// private CUPS server that scripts/test-windows.sh starts before Wine: its
// queues are "Kasa", the default, and "Closed", which rejects jobs. The
// server's recorder writes each job it receives into the folder named by
// $SKELBO2_CUPS_JOBS (job-<id>.data, and job-<id>.meta: queue, format,
// title); the data file appears last. Jobs are told apart by their titles.
//
// Without that server (the executable run on its own) the tests are skipped.
#include <windows.h>

// <windows.h> makes StartDoc and TextOut macros for their wide forms; here
// they are the page printer's own names (the system's calls are spelled out).
#undef StartDoc
#undef TextOut

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/page_printer.h"
#include "platform/spooler.h"

namespace skelbo2::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kDefaultQueue[] = "Kasa";
constexpr char kRejectingQueue[] = "Closed";
constexpr double kJobSeconds = 20;

struct Job {
  std::string queue, format, title, data;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class WineSpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* jobs = std::getenv("SKELBO2_CUPS_JOBS");
    if (!jobs || !*jobs) GTEST_SKIP() << "needs the private CUPS server of scripts/test-windows.sh";
    // The Unix folder as Wine shows it: drive Z: is the Unix root.
    std::string windows = std::string("Z:") + jobs;
    for (char& c : windows) c = c == '/' ? '\\' : c;
    jobs_ = windows;
    char tmp[MAX_PATH + 1];
    DWORD n = ::GetTempPathA(MAX_PATH + 1, tmp);
    ASSERT_GT(n, 0u);
    dir_ = fs::path(std::string(tmp, n)) / ("skelbo2-spooler-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir_);
    // Unique across runs against the same server (Wine reuses process ids).
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    title_ = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(now.QuadPart);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  std::string WriteTemp(const std::string& bytes) {
    fs::path path = dir_ / ("doc" + std::to_string(++files_));
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // Every job the server recorded with that title.
  std::vector<Job> JobsTitled(const std::string& title) const {
    std::vector<Job> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(jobs_, ec)) {
      const std::string name = e.path().filename().string();
      if (!name.starts_with("job-") || !name.ends_with(".data")) continue;
      fs::path meta = e.path();
      meta.replace_extension(".meta");
      std::istringstream lines(ReadFile(meta));
      Job j;
      std::getline(lines, j.queue);
      std::getline(lines, j.format);
      std::getline(lines, j.title);
      if (j.title != title) continue;
      j.data = ReadFile(e.path());
      found.push_back(std::move(j));
    }
    return found;
  }

  // Waits (bounded) until a job with that title has been recorded.
  std::vector<Job> WaitForJob(const std::string& title) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kJobSeconds);
    for (;;) {
      auto jobs = JobsTitled(title);
      if (!jobs.empty() || std::chrono::steady_clock::now() > deadline) return jobs;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // True when no job with that title reached the server: a marker job sent
  // after it has arrived, and jobs are taken in order.
  bool NoJobTitled(const std::string& title) {
    const std::string marker = title + "-after";
    EXPECT_EQ(spooler_.RawFilePrint(kDefaultQueue, WriteTemp("marker"), marker), spool::kDone);
    EXPECT_EQ(WaitForJob(marker).size(), 1u);
    return JobsTitled(title).empty();
  }

  Spooler& spooler_ = Spooler::Default();
  fs::path jobs_;
  fs::path dir_;
  std::string title_;
  int files_ = 0;
};

TEST_F(WineSpoolerTest, TheServersDefaultQueueIsTheDefaultPrinterAndReady) {
  EXPECT_EQ(spooler_.DefaultPrinterName(), kDefaultQueue);
  EXPECT_TRUE(spooler_.DefaultPrinterReady());
}

TEST_F(WineSpoolerTest, PrinterNamesIgnoreCaseButNeverPorts) {
  EXPECT_TRUE(spooler_.PrinterExists("kasa"));
  EXPECT_TRUE(spooler_.PrinterExists("KASA"));
  EXPECT_TRUE(spooler_.PrinterExists(kRejectingQueue));
  EXPECT_FALSE(spooler_.PrinterExists("Kas"));
  EXPECT_FALSE(spooler_.PrinterExists("Nope"));
  EXPECT_FALSE(spooler_.PrinterExists("LPT1"));
  EXPECT_FALSE(spooler_.PrinterExists("Kasa;x"));
  EXPECT_FALSE(spooler_.PrinterExists(""));
  // Windows printer names may hold blanks, and connected ones are \\server\name.
  EXPECT_TRUE(spooler_.CouldBePrinterName("HP LaserJet 1020"));
  EXPECT_TRUE(spooler_.CouldBePrinterName("\\\\SERWER\\HP"));
  EXPECT_FALSE(spooler_.CouldBePrinterName("DIBALRMS\\TX.TXT"));
  EXPECT_FALSE(spooler_.CouldBePrinterName("C:wydruk"));
  EXPECT_FALSE(spooler_.CouldBePrinterName("txt/a.txt"));
}

TEST_F(WineSpoolerTest, RawPrintSendsTheBytesAsOneJobLeavingOutAnEofByteThatEndsABlock) {
  // A report with escapes, Polish letters and a FF; its first block ends
  // with 0x1A, which is not sent; the 0x1A inside the next block is.
  std::string first = "\x1b" "E\r\nZa\xbe\xa2\x88\x86\r\n\x0c";
  first += std::string(32767 - first.size(), 'a');
  const std::string second = "\x1a tail\r\n";
  const std::string path = WriteTemp(first + "\x1a" + second);
  EXPECT_EQ(spooler_.RawFilePrint("kasa", path, title_), spool::kDone);
  auto jobs = WaitForJob(title_);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, kDefaultQueue);
  EXPECT_EQ(jobs[0].data, first + second);
}

TEST_F(WineSpoolerTest, FailuresGiveTheirCodesAndNoJob) {
  const std::string path = WriteTemp("x\r\n");
  EXPECT_EQ(spooler_.RawFilePrint("Nope", path, title_), spool::kPrinterNotOpened);
  EXPECT_EQ(spooler_.RawFilePrint("LPT1", path, title_), spool::kPrinterNotOpened);
  EXPECT_EQ(spooler_.RawFilePrint(kDefaultQueue, (dir_ / "missing").string(), title_), spool::kFileNotOpened);
  // The queue's refusal shows when the document is handed on at its end.
  EXPECT_EQ(spooler_.RawFilePrint(kRejectingQueue, path, title_), spool::kPageNotStarted);
  EXPECT_TRUE(NoJobTitled(title_));
}

TEST_F(WineSpoolerTest, SpoolFileCollectsIsPrintedAndIsDeletedAfterwards) {
  std::string path;
  {
    auto f = spooler_.CreateSpoolFile();
    ASSERT_TRUE(f.ok());
    path = (*f)->path();
    ASSERT_TRUE((*f)->Write("abc").ok());
    ASSERT_TRUE((*f)->Write("\xa5\xa9\r\n").ok());
    ASSERT_TRUE((*f)->Finish().ok());
    EXPECT_EQ(spooler_.RawFilePrint(kDefaultQueue, path, title_), spool::kDone);
  }
  EXPECT_FALSE(fs::exists(path));
  auto jobs = WaitForJob(title_);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].data, "abc\xa5\xa9\r\n");
}

// A 2 x 2 bitmap, 24 bits per pixel, bottom-up rows padded to 4 bytes.
std::string TinyBitmap() {
  std::string b = "BM";
  auto le32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto le16 = [&b](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  le32(14 + 40 + 16);
  le32(0);
  le32(14 + 40);
  le32(40);
  le32(2);
  le32(2);
  le16(1);
  le16(24);
  le32(0);
  le32(16);
  le32(2835);
  le32(2835);
  le32(0);
  le32(0);
  b += std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
  b += std::string("\xff\x00\x00\x00\x00\x00\x00\x00", 8);
  return b;
}

TEST_F(WineSpoolerTest, PagesAreOnePostScriptJobInSixHundredUnitsPerInch) {
  PagePrinter p(PageDevices::Default());
  ASSERT_TRUE(p.Create(""));  // the default printer
  // A4 and the initial font in the page printer's units, whatever the
  // driver's own resolution (Wine's PostScript driver: 300 per inch).
  EXPECT_NEAR(p.page_width(), 4960, 4);
  EXPECT_NEAR(p.page_height(), 7016, 4);
  EXPECT_EQ(p.line_height(), 100);
  EXPECT_EQ(p.char_height(), 100);  // 12 points
  EXPECT_EQ(p.font_width(), 60);    // 10 characters per inch
  EXPECT_FALSE(p.font_name().empty());
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBytes(TinyBitmap()));
  ASSERT_TRUE(p.StartDoc(title_));
  const int x0 = p.pos_x();
  p.TextOut("Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5");
  EXPECT_EQ(p.pos_x() - x0, 12 * 60) << "twelve letters of 60 units";
  EXPECT_TRUE(p.DrawBitmap(bitmap, 600, 600, 600, 300));
  p.NewPage();
  p.Bold(700);
  p.TextOut("strona 2");
  ASSERT_TRUE(p.EndDoc());
  auto jobs = WaitForJob(title_);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, kDefaultQueue);
  EXPECT_EQ(jobs[0].format, "application/postscript");
  const std::string& ps = jobs[0].data;
  EXPECT_TRUE(ps.starts_with("%!PS")) << ps.substr(0, 200);
  EXPECT_NE(ps.find("%%Pages: 2"), std::string::npos);
  // On paper, in Wine's PostScript driver's own 300 per inch: the font 12
  // points high (50), the bitmap 1 inch in and 1 x 1/2 inch large.
  EXPECT_NE(ps.find("[50 0 0 -50 0 0]\nmakefont"), std::string::npos);
  EXPECT_NE(ps.find("300 300 translate\n300 150 scale"), std::string::npos) << "the bitmap, where it belongs";
}

TEST_F(WineSpoolerTest, PagesOfAMissingPrinterOrARejectingQueue) {
  PagePrinter missing(PageDevices::Default());
  EXPECT_FALSE(missing.Create("Nope"));
  EXPECT_FALSE(missing.Create("LPT1"));

  PagePrinter p(PageDevices::Default());
  ASSERT_TRUE(p.Create(kRejectingQueue));
  ASSERT_TRUE(p.StartDoc(title_));
  p.TextOut("odrzucony");
  EXPECT_FALSE(p.EndDoc());
  EXPECT_TRUE(NoJobTitled(title_));
}

TEST_F(WineSpoolerTest, APageDocumentWithNothingDrawnSendsNoJob) {
  PagePrinter p(PageDevices::Default());
  ASSERT_TRUE(p.Create(kDefaultQueue));
  ASSERT_TRUE(p.StartDoc(title_));
  EXPECT_TRUE(p.EndDoc());
  EXPECT_TRUE(NoJobTitled(title_));
}

}  // namespace
}  // namespace skelbo2::platform
