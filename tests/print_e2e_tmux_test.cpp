// End to end: F5 in the viewer of the real binary prints the report raw, to
// the parallel port's device and, with "vat.ini" naming a queue, as one raw
// job of a private CUPS server, and with the type "WIN32" rendered on pages as
// one PDF job; the program still ends with its closing line on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "testkit/private_cupsd.h"
#include "testkit/temp_folder.h"
#include "tests/company_files.h"
#include "tests/tmux_stations.h"

namespace skelbo2 {
namespace {

using testsupport::kClosingLine;
using testsupport::kViewerKeys;
using testsupport::Quote;

class PrintE2eTest : public testsupport::TmuxStations {
 protected:
  // Starts the program with extra environment assignments.
  void StartWith(const std::string& name, const std::string& env) {
    std::string program = "cd " + Quote(dir_) + " && env TERM=xterm-256color LANG=C.UTF-8 SKELBO2_DRIVE_C=" +
                          Quote(dir_ + "/drive_c") + " " + env + " " + Quote(SKELBO2_BINARY) + "; echo $? > " +
                          Quote(ExitFile(name)) + "; sleep 120";
    testsupport::Shell(Tmux() + " new-session -d -s " + name + " -x 80 -y 25 " + Quote(program));
  }
  // F5 at the viewer, any key at the printer prompt, back in the viewer.
  void PrintWithF5(const std::string& name) {
    ASSERT_TRUE(Shows(name, kViewerKeys)) << Screen(name);
    Keys(name, "F5");
    ASSERT_TRUE(Shows(name, "PRZYGOTUJ  DRUKARKE")) << Screen(name);
    Keys(name, "Enter");
  }
  void LeaveAndEnd(const std::string& name) {
    ASSERT_TRUE(Shows(name, kViewerKeys)) << Screen(name);
    Keys(name, "Escape");
    ASSERT_EQ(ExitCode(name), 0) << Screen(name);
    EXPECT_TRUE(Shows(name, kClosingLine)) << Screen(name);
  }
};

TEST_F(PrintE2eTest, F5PrintsTheReportRawToTheParallelPort) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  testkit::TouchFile(dir_ + "/DRUKUJ.TXT");  // no printer on this system: ready anyway
  const std::string port = dir_ + "/lpt1.dev";
  StartWith("s1", "SKELBO2_LPT1=" + Quote(port) + " CUPS_SERVER=" + Quote(dir_ + "/no-cupsd.sock"));
  PrintWithF5("s1");
  const std::string expected = "\r\n" + testsupport::MixedAssortmentExport(false);
  // The port's file appears only once the program has opened the port.
  EXPECT_TRUE(testsupport::Eventually(
      [&] { return std::filesystem::exists(port) && testkit::ReadFileBytes(port) == expected; }))
      << (std::filesystem::exists(port) ? testkit::ReadFileBytes(port) : "(the port was never opened)");
  LeaveAndEnd("s1");
  EXPECT_EQ(testkit::ReadFileBytes(port), expected) << "nothing more reached the port";
}

TEST_F(PrintE2eTest, F5WithVatIniNamingAQueuePrintsOneRawJob) {
  testkit::PrivateCupsd cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  ASSERT_TRUE(cups.AddQueue("Kasa", true));
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  testkit::WriteFileBytes(dir_ + "/vat.ini", "[System]\r\nPrinterName=Kasa\r\nPrinterType=LPT\r\n");
  StartWith("s1", "CUPS_SERVER=" + Quote(cups.socket_path()));
  PrintWithF5("s1");
  auto jobs = cups.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "Kasa");
  EXPECT_EQ(jobs[0].format, "application/vnd.cups-raw");
  EXPECT_EQ(jobs[0].data, "\r\n" + testsupport::MixedAssortmentExport(false));
  LeaveAndEnd("s1");
  EXPECT_TRUE(cups.WaitIdle());
  EXPECT_EQ(cups.Jobs().size(), 1u) << "the closing line is not printed";
}

TEST_F(PrintE2eTest, F5WithTypeWin32RendersTheReportAsOnePdfJob) {
  testkit::PrivateCupsd cups;
  ASSERT_TRUE(cups.ok()) << cups.error();
  ASSERT_TRUE(cups.AddQueue("HP", true));
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  testkit::WriteFileBytes(dir_ + "/vat.ini", "[System]\r\nPrinterName=HP\r\nPrinterType=WIN32\r\n");
  StartWith("s1", "CUPS_SERVER=" + Quote(cups.socket_path()));
  PrintWithF5("s1");
  auto jobs = cups.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << Screen("s1");
  EXPECT_EQ(jobs[0].queue, "HP");
  EXPECT_EQ(jobs[0].format, "application/pdf");
  EXPECT_EQ(jobs[0].title, "Win32Prn(Doc name in Printer Properties)");
  const std::string pdf = dir_ + "/job.pdf";
  testkit::WriteFileBytes(pdf, jobs[0].data);
  if (!testsupport::Shell("command -v pdftotext").empty()) {
    EXPECT_NE(testsupport::Shell("pdfinfo " + Quote(pdf)).find("595.276 x 841.89 pts (A4)"), std::string::npos);
    std::string text = testsupport::Shell("pdftotext -layout " + Quote(pdf) + " -");
    EXPECT_NE(text.find("02L200M000002000Grosz"), std::string::npos) << text;
  }
  LeaveAndEnd("s1");
  EXPECT_TRUE(cups.WaitIdle());
  EXPECT_EQ(cups.Jobs().size(), 1u);
}

}  // namespace
}  // namespace skelbo2
