// The CUPS spooler against a private server: the default printer and its
// readiness, printer names, and raw jobs byte for byte.
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testkit/private_cupsd.h"

namespace skelbo2::platform {
namespace {

// Each test builds its own PrivateCupsd, and SetUp stops the test with the server's error if it
// did not start; the spooler itself is the one static object from Spooler::Default().
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cups_.ok()) << cups_.error(); }

  // Writes the bytes unchanged to doc1, doc2 and so on in the server's folder; files_ keeps each
  // name within a test distinct.
  std::string WriteTemp(const std::string& bytes) {
    std::string path = cups_.dir() + "/doc" + std::to_string(++files_);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  testkit::PrivateCupsd cups_;
  Spooler& spooler_ = Spooler::Default();
  int files_ = 0;
};

TEST_F(SpoolerTest, NoQueuesMeansNoDefaultPrinterAndNothingReady) {
  EXPECT_EQ(spooler_.DefaultPrinterName(), "");
  EXPECT_FALSE(spooler_.DefaultPrinterReady());
  EXPECT_FALSE(spooler_.PrinterExists("HP"));
}

// Readiness follows whichever queue is the default: stopping Kasa1 ends it, moving the default to
// Biuro brings it back, and rejecting jobs or removing the queue ends it again.
TEST_F(SpoolerTest, DefaultQueueReadyUntilStoppedOrRejecting) {
  ASSERT_TRUE(cups_.AddQueue("Kasa1", true));
  ASSERT_TRUE(cups_.AddQueue("Biuro"));
  EXPECT_EQ(spooler_.DefaultPrinterName(), "Kasa1");
  EXPECT_TRUE(spooler_.DefaultPrinterReady());
  ASSERT_TRUE(cups_.StopQueue("Kasa1"));
  EXPECT_FALSE(spooler_.DefaultPrinterReady());
  ASSERT_TRUE(cups_.SetDefault("Biuro"));
  EXPECT_TRUE(spooler_.DefaultPrinterReady());
  ASSERT_TRUE(cups_.RejectJobs("Biuro"));
  EXPECT_FALSE(spooler_.DefaultPrinterReady());
  ASSERT_TRUE(cups_.RemoveQueue("Biuro"));
  EXPECT_FALSE(spooler_.DefaultPrinterReady());
}

// Matching ignores case but takes the whole name: "Eltro" is only a prefix, and ';' or an empty
// name never matches.
TEST_F(SpoolerTest, PrinterNamesIgnoreCaseButNeverPorts) {
  ASSERT_TRUE(cups_.AddQueue("Eltron"));
  ASSERT_TRUE(cups_.AddQueue("LPT1x"));
  EXPECT_TRUE(spooler_.PrinterExists("ELTRON"));
  EXPECT_TRUE(spooler_.PrinterExists("eltron"));
  EXPECT_FALSE(spooler_.PrinterExists("Eltro"));
  EXPECT_FALSE(spooler_.PrinterExists("LPT1x"));  // a port name, whatever the spooler holds
  EXPECT_FALSE(spooler_.PrinterExists("Eltron;x"));
  EXPECT_FALSE(spooler_.PrinterExists(""));
}

// lpt6 and Com4 count whatever their case, and COM1: and LPT2.TXT count with a suffix; LPT7, COM5,
// bare LPT and xLPT1 do not.
TEST(SpoolerNames, PortsAndSemicolonsAreReserved) {
  for (const char* n : {"LPT1", "lpt6", "Com4", "COM1:", "LPT2.TXT", "a;b", ";"})
    EXPECT_TRUE(IsPortOrReservedName(n)) << n;
  for (const char* n : {"LPT7", "LPT", "COM5", "HP", "PRN", "xLPT1"})
    EXPECT_FALSE(IsPortOrReservedName(n)) << n;
}

// Escape, CR LF, bytes above 0x7F and the form feed all arrive unchanged, and the name "hp"
// reaches the queue HP.
TEST_F(SpoolerTest, RawPrintSendsTheBytesAsOneJob) {
  ASSERT_TRUE(cups_.AddQueue("HP"));
  std::string bytes = "\x1b" "E\r\nZa\xa7\xa2\xa9\r\n\x0c";
  std::string path = WriteTemp(bytes);
  EXPECT_EQ(spooler_.RawFilePrint("hp", path, "raport"), spool::kDone);
  auto jobs = cups_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "HP");
  EXPECT_EQ(jobs[0].format, std::string(kRawFormat));
  EXPECT_EQ(jobs[0].title, "raport");
  EXPECT_EQ(jobs[0].data, bytes);
}

// The 32767 'a' bytes plus 0x1A fill the first 32768-byte block exactly, so its final 0x1A is
// dropped; "tail\x1a" ends the file, so that 0x1A goes too, leaving first + "tail". With no title
// given, the job's title is the path.
TEST_F(SpoolerTest, AnEofByteThatEndsABlockIsNotSent) {
  ASSERT_TRUE(cups_.AddQueue("HP"));
  std::string first(32767, 'a');
  std::string second = "tail\x1a";
  std::string path = WriteTemp(first + "\x1a" + second);
  EXPECT_EQ(spooler_.RawFilePrint("HP", path), spool::kDone);
  auto jobs = cups_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].data, first + "tail");
  EXPECT_EQ(jobs[0].title, path);
}

// Here the trailing 0x1A reaches the job, and the format stays PDF.
TEST_F(SpoolerTest, PdfDocumentsKeepTheirFormatAndEveryByte) {
  ASSERT_TRUE(cups_.AddQueue("HP"));
  std::string bytes = "%PDF-1.4\n\x1a";
  std::string path = WriteTemp(bytes);
  EXPECT_EQ(spooler_.SubmitFile("HP", path, kPdfFormat, "doc"), spool::kDone);
  auto jobs = cups_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].format, std::string(kPdfFormat));
  EXPECT_EQ(jobs[0].data, bytes);
}

// Each failing step gives its own code; WaitIdle comes before Jobs so that a job queued late would
// still be seen.
TEST_F(SpoolerTest, FailuresGiveTheirCodesAndNoJob) {
  ASSERT_TRUE(cups_.AddQueue("HP"));
  ASSERT_TRUE(cups_.AddQueue("Closed"));
  ASSERT_TRUE(cups_.RejectJobs("Closed"));
  std::string path = WriteTemp("x");
  EXPECT_EQ(spooler_.RawFilePrint("Nope", path), spool::kPrinterNotOpened);
  EXPECT_EQ(spooler_.RawFilePrint("LPT1", path), spool::kPrinterNotOpened);
  EXPECT_EQ(spooler_.RawFilePrint("HP", cups_.dir() + "/missing"), spool::kFileNotOpened);
  EXPECT_EQ(spooler_.RawFilePrint("Closed", path), spool::kDocNotStarted);
  EXPECT_TRUE(cups_.WaitIdle());
  EXPECT_TRUE(cups_.Jobs().empty());
}

// Writes append, and the file holds them after Finish; it is gone once the object is destroyed at
// the end of the block.
TEST_F(SpoolerTest, SpoolFileCollectsAndIsDeletedAfterwards) {
  std::string path;
  {
    auto f = spooler_.CreateSpoolFile();
    ASSERT_TRUE(f.ok());
    path = (*f)->path();
    ASSERT_TRUE((*f)->Write("abc").ok());
    ASSERT_TRUE((*f)->Write("def").ok());
    ASSERT_TRUE((*f)->Finish().ok());
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(s, "abcdef");
  }
  EXPECT_FALSE(std::ifstream(path).good());
}

// CUPS_SERVER points at a socket that does not exist; /etc/hostname is an existing file, so the
// failure comes from the printer, and the old value is put back at the end.
TEST(SpoolerWithoutServer, AnUnreachableServerIsASystemWithoutPrinters) {
  const char* old = std::getenv("CUPS_SERVER");
  std::string saved = old ? old : "";
  ::setenv("CUPS_SERVER", "/nonexistent/skelbo2/cups.sock", 1);
  Spooler& s = Spooler::Default();
  EXPECT_EQ(s.DefaultPrinterName(), "");
  EXPECT_FALSE(s.DefaultPrinterReady());
  EXPECT_FALSE(s.PrinterExists("HP"));
  EXPECT_EQ(s.RawFilePrint("HP", "/etc/hostname"), spool::kPrinterNotOpened);
  if (old) ::setenv("CUPS_SERVER", saved.c_str(), 1);
  else ::unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace skelbo2::platform
