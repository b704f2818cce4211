// The printer destination: each row of the name table through the output
// layer, real jobs through a private cupsd, the create and write errors, and
// the warning when a printer's job is refused.
#include "print/printer_destination.h"

#include <gtest/gtest.h>

#include <string>

#include "print/print_test_fixture.h"
#include "testkit/environment.h"
#include "print/output.h"

namespace skelbo2::print {
namespace {

using DestinationTest = testing::PrintTest;

// Opens name, writes through line output, closes.
void Capture(std::string_view name, std::string_view bytes, bool additive = false) {
  // The destination is named before printer output is switched on, and the earlier switches are
  // restored afterwards, so each call leaves the shared output state as it found it.
  print::SetPrinterFile(name, additive);
  bool was = print::SetPrinterOutput(true);
  bool console = print::SetConsoleOutput(false);
  print::Print(bytes);
  // An empty name closes the destination, and only then is a printer's collected job spooled.
  print::SetPrinterFile("");
  print::SetConsoleOutput(console);
  print::SetPrinterOutput(was);
}

TEST_F(DestinationTest, PortsGoStraightToTheirDevices) {
  Capture("LPT1", "first");
  // PortOf reads only the first four characters, so this name opens LPT2's device and no file of
  // that name is made.
  Capture("lpt2.txt", "second");  // begins with LPT2
  Capture("Com3", "third");
  EXPECT_EQ(Port("LPT1"), "first");
  EXPECT_EQ(Port("LPT2"), "second");
  EXPECT_EQ(Port("COM3"), "third");
  EXPECT_FALSE(FileExists("lpt2.txt"));
  // OpenPort truncates the port's file to zero, so this replaces "first" rather than appending to
  // it.
  Capture("LPT1", "anew");  // opened anew, not appended
  EXPECT_EQ(Port("LPT1"), "anew");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DestinationTest, PortDevicesDefaultToTheHostsDevices) {
  // With the variables removed, each port falls back to the host device one below its digit: LPT3
  // to /dev/lp2, COM2 to /dev/ttyS1.
  testkit::ScopedEnvVar lpt3("SKELBO2_LPT3", std::nullopt);
  testkit::ScopedEnvVar com2("SKELBO2_COM2", std::nullopt);
  EXPECT_EQ(PortDevice("LPT3"), "/dev/lp2");
  EXPECT_EQ(PortDevice("com2"), "/dev/ttyS1");
  // LPT digits run 1 to 6 and COM digits 1 to 4, so LPT7 and COM5 are no ports, while "lpt4:" is
  // LPT4 because the colon lies past the four characters read.
  EXPECT_EQ(PortDevice("LPT7"), "");
  EXPECT_EQ(PortOf("lpt4:"), "LPT4");
  EXPECT_EQ(PortOf("COM5"), "");
}

TEST_F(DestinationTest, OtherNamesAreFilesWithPrnAddedWithoutAnExtension) {
  Capture("wydruk", "abc");
  EXPECT_EQ(ReadFileBytes("wydruk.prn"), "abc");
  Capture("wydruk.txt", "def");
  EXPECT_EQ(ReadFileBytes("wydruk.txt"), "def");
  // Additive appends to the existing file; the next non-additive capture recreates it, leaving
  // only "new".
  Capture("wydruk.txt", "ghi", /*additive=*/true);
  EXPECT_EQ(ReadFileBytes("wydruk.txt"), "defghi");
  Capture("wydruk.txt", "new");
  EXPECT_EQ(ReadFileBytes("wydruk.txt"), "new");
}

TEST_F(DestinationTest, InstalledPrinterGetsExactlyOneRawJobWhenClosed) {
  ASSERT_TRUE(Cups().AddQueue("Kasa"));
  // The queue was added as "Kasa" and is named here in upper case: printer names are matched
  // without regard to case.
  print::SetPrinterFile("KASA");
  print::SetPrinterOutput(true);
  print::SetConsoleOutput(false);
  print::Print("\x1b" "E");
  print::NewLine("Za\xbe\xa2\x88\xa9");
  print::Print("\x0c");
  EXPECT_TRUE(Cups().WaitIdle());
  EXPECT_TRUE(Cups().Jobs().empty()) << "nothing is sent before the destination closes";
  print::SetPrinterFile("");
  auto jobs = Cups().WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "Kasa");
  EXPECT_EQ(jobs[0].format, "application/vnd.cups-raw");
  // The raw job carries the bytes unchanged, with NewLine putting CR LF before its text.
  EXPECT_EQ(jobs[0].data, "\x1b" "E\r\nZa\xbe\xa2\x88\xa9\x0c");
  // RawFilePrint is given the temporary file's path as the job's title, so the title is an
  // absolute path.
  EXPECT_TRUE(jobs[0].title.starts_with("/")) << "named after the temporary file: " << jobs[0].title;
  EXPECT_FALSE(FileExists(jobs[0].title)) << "the temporary file is deleted";
  EXPECT_FALSE(FileExists("kasa.prn"));
}

TEST_F(DestinationTest, PrnIsTheDefaultPrinterOrElseLpt1) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  Capture("prn", "to the default");
  auto jobs = Cups().WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "Biuro");
  EXPECT_EQ(jobs[0].data, "to the default");

  // With the only queue gone the spooler reports no default printer, so PRN falls back to LPT1.
  ASSERT_TRUE(Cups().RemoveQueue("Biuro"));
  Capture("PRN", "to the port");
  EXPECT_EQ(Port("LPT1"), "to the port");
  EXPECT_FALSE(FileExists("prn.prn"));
}

TEST_F(DestinationTest, ClosedDestinationFallsBackToTheDefaultPrinterWhenOutputIsSwitchedOn) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  print::SetPrinterFile("out.txt");
  // Closing with an empty name and then switching printer output on opens the default printer for
  // the stray output.
  print::SetPrinterFile("");
  print::SetConsoleOutput(false);
  print::SetPrinterOutput(true);
  print::Print("stray");
  print::SetPrinterFile("LPT2");  // closes the default printer's destination
  print::SetPrinterOutput(false);
  auto jobs = Cups().WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].data, "stray");
}

TEST_F(DestinationTest, DefaultPrinterOpenedAndClosedWithoutOutputPrintsNoEmptyJob) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  print::SetPrinterFile("");
  print::SetPrinterOutput(true);
  // Nothing was printed, so the default printer's sink closes with written_ still false and sends
  // no job.
  print::SetPrinterFile("out.txt");
  print::SetPrinterOutput(false);
  print::SetPrinterFile("");
  EXPECT_TRUE(Cups().WaitIdle());
  EXPECT_TRUE(Cups().Jobs().empty());
}

TEST_F(DestinationTest, FallbackWithoutAnyPrinterGoesNowhereWithoutAMessage) {
  // No server answers and LPT1's device lies in a folder that does not exist, so the quiet
  // fallback answers Default without calling the error handler.
  SetEnv("SKELBO2_LPT1", dir_ + "/missing/lpt1.dev");
  print::SetPrinterFile("");
  print::SetConsoleOutput(false);
  print::SetPrinterOutput(true);
  print::Print("lost");
  print::SetPrinterOutput(false);
  print::SetPrinterFile("");
  EXPECT_TRUE(errors_.empty());
  EXPECT_FALSE(FileExists("prn.prn"));
}

TEST_F(DestinationTest, PortThatCannotBeOpenedRaisesTheCreateErrorRetryThenDefault) {
  SetEnv("SKELBO2_LPT1", dir_ + "/missing/lpt1.dev");
  // Retry repeats the open, which fails again, so two create errors are recorded before Default
  // closes the destination.
  answers_ = {core::ErrorAnswer::kRetry, core::ErrorAnswer::kDefault};
  Capture("LPT1", "lost");
  ASSERT_EQ(errors_.size(), 2u);
  for (const core::ErrorRecord& e : errors_) {
    EXPECT_EQ(e.subsystem, "TERM");
    EXPECT_EQ(e.subcode, 2014);
    EXPECT_EQ(e.description, "Create error");
    EXPECT_EQ(e.file_name, "LPT1");
    EXPECT_EQ(e.os_code, 2);
    EXPECT_TRUE(e.can_retry && e.can_default);
  }
  EXPECT_FALSE(FileExists("lpt1.prn")) << "a port is never opened as a file";
}

TEST_F(DestinationTest, RetryOpensThePortOnceItCanBeOpened) {
  SetEnv("SKELBO2_LPT1", dir_ + "/later/lpt1.dev");
  // The handler creates the missing folder before answering Retry, so the second open succeeds and
  // only one error is raised.
  session_->runtime().set_error_handler([&](const core::ErrorRecord& e) {
    errors_.push_back(e);
    std::filesystem::create_directory(dir_ + "/later");
    return core::ErrorAnswer::kRetry;
  });
  Capture("LPT1", "printed");
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(ReadFileBytes(dir_ + "/later/lpt1.dev"), "printed");
}

TEST_F(DestinationTest, WriteThatFailsOnAPortRaisesTheWriteError) {
  // This device opens but refuses every write, so Retry fails once more and Default drops the
  // bytes.
  SetEnv("SKELBO2_LPT1", "/dev/full");
  answers_ = {core::ErrorAnswer::kRetry, core::ErrorAnswer::kDefault};
  Capture("LPT1", "no room");
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].subsystem, "TERM");
  EXPECT_EQ(errors_[0].subcode, 2015);
  EXPECT_EQ(errors_[0].description, "Write error");
  EXPECT_EQ(errors_[0].file_name, "LPT1");
  EXPECT_EQ(errors_[0].os_code, 112);
}

TEST_F(DestinationTest, RefusedJobShowsTheWarningForTenSeconds) {
  ASSERT_TRUE(Cups().AddQueue("Kasa"));
  ASSERT_TRUE(Cups().RejectJobs("Kasa"));
  std::string shown;
  // The hook reads the warning window's row when a timed wait begins; the headless clock then
  // advances by the full timeout.
  backend().SetWaitHook([&](double timeout) {
    if (timeout > 0) shown = backend().RowUtf8(17);
  });
  double before = backend().Now();
  Capture("Kasa", "refused");
  EXPECT_NE(shown.find("Nie wydrukowano na Kasa"), std::string::npos) << shown;
  EXPECT_DOUBLE_EQ(backend().Now() - before, 10);
  EXPECT_TRUE(Cups().Jobs().empty());
}

TEST_F(DestinationTest, KeyEndsTheWarningEarly) {
  ASSERT_TRUE(Cups().AddQueue("Kasa"));
  ASSERT_TRUE(Cups().RejectJobs("Kasa"));
  // A key queued at two seconds ends the warning's wait there and is consumed.
  backend().PushKeyAt(2, 'x');
  Capture("Kasa", "refused");
  EXPECT_DOUBLE_EQ(backend().Now(), 2);
  EXPECT_EQ(backend().pending(), 0u);
}

}  // namespace
}  // namespace skelbo2::print
