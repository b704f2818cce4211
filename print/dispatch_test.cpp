// The dispatcher and its margin prompt: every way of printing with real jobs of
// a private cupsd or port files checked byte for byte, the name defaults, the
// margin prompt, and the output switches put back after a raw print.
#include "print/dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "print/print_test_fixture.h"
#include "print/output.h"

namespace skelbo2::print {
namespace {

namespace key = platform::key;

// Three CRLF-ended lines, the second holding an escape byte, so the byte-for-byte checks show that
// raw printing passes control bytes through unchanged.
const std::string kReport = "r1\r\nr2\x1b" "E\r\nr3\r\n";

// One row of the dispatcher table: the settings file, the file name and last key, the line range,
// the expected result, and where the bytes should arrive.
struct WayCase {
  const char* name;
  const char* vat;  // nullptr: no "vat.ini"
  const char* file;
  int last_key;
  core::Value first, last;
  core::Value result;
  const char* queue;  // the queue that gets the job, or nullptr
  const char* port;   // the port that gets the bytes, or nullptr
  const char* print_file;  // the file that gets the bytes, or nullptr
  std::string bytes;
};

// Failures name the case, not its bytes.
void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

// kNone is nil, the non-text range value that means the whole file.
const core::Value kTrue(true), kFalse(false), kNone;

// Every raw-way expectation puts one CRLF before the report, while label jobs carry the file as it
// is. RangeOfTheViewer passes "2" to "3" and gets only r2. LowerCaseDefaultIsAName and
// OtherNameIsAPrintFile show a name that is neither a queue nor a port ending up in a file of that
// name plus ".prn".
const WayCase kWays[] = {
    {"EscAsLastKeyPrintsNothing", nullptr, "raport.txt", key::kEsc, kNone, kNone, kFalse, nullptr, nullptr, nullptr, ""},
    {"OneLineRangePrintsNothing", nullptr, "raport.txt", 'x', "     3", "     3", kFalse, nullptr, nullptr, nullptr, ""},
    {"NoSettingsIsRawToLpt1", nullptr, "raport.txt", 'x', kNone, kNone, kTrue, nullptr, "LPT1", nullptr, "\r\n" + kReport},
    {"RangeOfTheViewer", nullptr, "raport.txt", 'x', "     2", "     3", kTrue, nullptr, "LPT1", nullptr, "\r\nr2\x1b" "E\r\n"},
    {"LabelFileGoesToEltronUnchanged", "[System]\r\nPrinterName=HP\r\n", "etykieta_ELTRON.txt", 'x', kNone, kNone,
     core::Value::Num(1), "ELTRON", nullptr, nullptr, kReport},
    {"ZebraInAnyCaseIsALabelFile", nullptr, "zEbRa1.txt", 'x', kNone, kNone, core::Value::Num(1), "ELTRON", nullptr,
     nullptr, kReport},
    {"EltronInMixedCaseIsNoLabelFile", nullptr, "Eltron.txt", 'x', kNone, kNone, kTrue, nullptr, "LPT1", nullptr,
     "\r\n" + kReport},
    {"NamedQueueGetsOneRawJob", "[System]\r\nPrinterName=HP\r\n", "raport.txt", 'x', kNone, kNone, kTrue, "HP", nullptr,
     nullptr, "\r\n" + kReport},
    {"DefaultPrefixAfterTrimmingIsTheDefaultPrinter", "[System]\r\nPrinterName= DEFAULT i reszta\r\n", "raport.txt",
     'x', kNone, kNone, kTrue, "Biuro", nullptr, nullptr, "\r\n" + kReport},
    {"LowerCaseDefaultIsAName", "[System]\r\nPrinterName=default\r\n", "raport.txt", 'x', kNone, kNone, kTrue, nullptr,
     nullptr, "default.prn", "\r\n" + kReport},
    {"BlankNameIsLpt1", "[System]\r\nPrinterName=   \r\n", "raport.txt", 'x', kNone, kNone, kTrue, nullptr, "LPT1",
     nullptr, "\r\n" + kReport},
    {"Lpt2ByName", "[System]\r\nPrinterName=LPT2\r\nPrinterType=LPT\r\n", "raport.txt", 'x', kNone, kNone, kTrue,
     nullptr, "LPT2", nullptr, "\r\n" + kReport},
    {"TypeWin32InLowerCaseIsRaw", "[System]\r\nPrinterName=HP\r\nPrinterType=win32\r\n", "raport.txt", 'x', kNone,
     kNone, kTrue, "HP", nullptr, nullptr, "\r\n" + kReport},
    {"TypeWin32WithABlankIsRaw", "[System]\r\nPrinterName=HP\r\nPrinterType=WIN32 \r\n", "raport.txt", 'x', kNone,
     kNone, kTrue, "HP", nullptr, nullptr, "\r\n" + kReport},
    {"OtherNameIsAPrintFile", "[System]\r\nPrinterName=wydruk\r\n", "raport.txt", 'x', kNone, kNone, kTrue, nullptr,
     nullptr, "wydruk.prn", "\r\n" + kReport},
};

class WaysTest : public testing::PrintTest, public ::testing::WithParamInterface<WayCase> {};

TEST_P(WaysTest, PrintsWhereTheTableSays) {
  const WayCase& c = GetParam();
  // Biuro is added as the default queue, which the DEFAULT case expects. HP and ELTRON are the
  // named targets.
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  ASSERT_TRUE(Cups().AddQueue("HP"));
  ASSERT_TRUE(Cups().AddQueue("ELTRON"));
  WriteFileBytes(c.file, kReport);
  if (c.vat) WriteFileBytes("vat.ini", c.vat);
  console::SetLastKey(c.last_key);
  EXPECT_EQ(PrintTextFile(c.file, c.first, c.last), c.result);

  // When a queue is expected the test waits for exactly one job. Otherwise it waits for the server
  // to go idle and then requires that no job exists.
  auto jobs = c.queue ? Cups().WaitForJobs(1) : (Cups().WaitIdle(), Cups().Jobs());
  if (c.queue) {
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].queue, c.queue);
    EXPECT_EQ(jobs[0].format, "application/vnd.cups-raw");
    EXPECT_EQ(jobs[0].data, c.bytes);
    // Label jobs are titled after the file. Raw jobs are titled after a temporary file, whose path
    // starts with a slash.
    if (IsLabelFile(c.file)) {
      EXPECT_EQ(jobs[0].title, c.file) << "a label file's job is named after the file";
    } else {
      EXPECT_TRUE(jobs[0].title.starts_with("/")) << "named after the temporary file: " << jobs[0].title;
    }
  } else {
    EXPECT_TRUE(jobs.empty());
  }
  if (c.port) {
    EXPECT_EQ(Port(c.port), c.bytes);
  }
  // Any LPT port other than the expected one must stay unopened, so a case cannot pass while also
  // writing somewhere else.
  for (const char* p : {"LPT1", "LPT2"}) {
    if (!c.port || std::string(c.port) != p) {
      EXPECT_FALSE(PortOpened(p)) << p;
    }
  }
  if (c.print_file) {
    EXPECT_EQ(ReadFileBytes(c.print_file), c.bytes);
  }
  EXPECT_TRUE(errors_.empty());
}

INSTANTIATE_TEST_SUITE_P(Dispatcher, WaysTest, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

using DispatchTest = testing::PrintTest;

TEST_F(DispatchTest, LabelFileCreatesAMissingSettingsFileAndGivesTheSpoolersCode) {
  console::SetLastKey('x');
  EXPECT_EQ(PrintTextFile("brak_ELTRON.txt"), core::Value::Num(-2));  // no server, no queue
  EXPECT_TRUE(FileExists("vat.ini"));
}

// With no default queue registered, DEFAULT resolves to an empty printer name, and the bytes reach
// LPT1.
TEST_F(DispatchTest, DefaultWithoutADefaultPrinterGoesWherePrnGoes) {
  WriteFileBytes("raport.txt", kReport);
  WriteFileBytes("vat.ini", "[System]\r\nPrinterName=DEFAULT\r\n");
  console::SetLastKey('x');
  EXPECT_EQ(PrintTextFile("raport.txt"), kTrue);
  EXPECT_EQ(Port("LPT1"), "\r\n" + kReport);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DispatchTest, Win32TypeRendersAndNeverSendsRawBytes) {
  ASSERT_TRUE(Cups().AddQueue("HP", true));
  WriteFileBytes("raport.txt", kReport);
  WriteFileBytes("vat.ini", "[System]\r\nPrinterName=HP\r\nPrinterType=WIN32\r\n");
  console::SetLastKey('x');
  // Enter is pushed at every idle moment to answer whatever the rendering asks, so the test cannot
  // stall.
  backend().SetIdleHook([&] { backend().PushKey(key::kEnter); });  // whatever the rendering asks
  EXPECT_EQ(PrintTextFile("raport.txt"), kTrue);
  EXPECT_TRUE(Cups().WaitIdle());
  // Rendering may create jobs, but none in the raw format, and neither the port nor a print file
  // is used.
  for (const auto& job : Cups().Jobs()) EXPECT_NE(job.format, "application/vnd.cups-raw");
  EXPECT_FALSE(PortOpened("LPT1"));
  EXPECT_FALSE(FileExists("hp.prn"));
}

TEST_F(DispatchTest, RawPrintPutsTheOutputSwitchesBackSoTheClosingLineReachesTheScreen) {
  WriteFileBytes("raport.txt", kReport);
  console::SetLastKey('x');
  ASSERT_TRUE(print::ConsoleOutput());
  ASSERT_FALSE(print::PrinterOutput());
  EXPECT_EQ(PrintTextFile("raport.txt"), kTrue);
  EXPECT_TRUE(print::ConsoleOutput());
  EXPECT_FALSE(print::PrinterOutput());
  EXPECT_FALSE(print::PrinterFileOpen());
  // A line written after the print appears on screen row 1, which shows that console output is on
  // and printer output off again.
  console::ClearScreen();
  console::SetPos(0, 0);
  print::NewLine("Koniec pracy programu Skelbo2");
  EXPECT_EQ(backend().RowUtf8(1), "Koniec pracy programu Skelbo2");
  EXPECT_EQ(Port("LPT1"), "\r\n" + kReport);
}

// A rejected job is reported with a warning in row 17 inside a red frame, yet PrintTextFile still
// returns true and no job remains.
TEST_F(DispatchTest, RefusedJobIsReportedAndTheDispatcherStillSaysTrue) {
  ASSERT_TRUE(Cups().AddQueue("HP"));
  ASSERT_TRUE(Cups().RejectJobs("HP"));
  WriteFileBytes("raport.txt", kReport);
  WriteFileBytes("vat.ini", "[System]\r\nPrinterName=HP\r\n");
  console::SetLastKey('x');
  std::string shown;
  uint8_t frame = 0;
  backend().SetWaitHook([&](double) {
    shown = backend().Row(17);
    frame = backend().AttrAt(15, 30);
  });
  EXPECT_EQ(PrintTextFile("raport.txt"), kTrue);
  EXPECT_NE(shown.find("Nie wydrukowano na HP"), std::string::npos) << shown;
  EXPECT_EQ(frame, 0x4F) << "the warning form: red frame";
  EXPECT_TRUE(Cups().Jobs().empty());
}

class MarginTest : public testing::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    WriteFileBytes("raport.txt", kReport);
    // F5 is the only key that can bring up the margin prompt.
    console::SetLastKey(key::kF5);
  }
};

TEST_F(MarginTest, F5WithQlgAsksForTheMarginAndShiftsEveryLine) {
  WriteFileBytes("QLG.EXE", "");
  console::WriteAt(17, 40, "under the window");
  const std::string before = backend().Row(17);
  std::string prompt;
  backend().SetIdleHook([&] {
    if (!prompt.empty()) return;
    prompt = backend().Row(17);
    EXPECT_EQ(backend().cursor_shape(), 1);
    EXPECT_EQ(backend().CharAt(15, 30), 0xC9);  // the double frame
    EXPECT_EQ(backend().AttrAt(16, 40), 0x70);  // "0/7"
    EXPECT_EQ(backend().AttrAt(17, 43), 0x0F);  // W+/N
    backend().PushText("7");
    backend().PushKey(key::kEnter);
  });
  EXPECT_EQ(PrintTextFile("raport.txt"), kTrue);
  EXPECT_EQ(prompt.substr(43, 14), "Lewy margines:");
  // The field starts out showing the initial 0, right-aligned in its two columns.
  EXPECT_EQ(prompt.substr(58, 2), " 0");
  EXPECT_EQ(backend().Row(17), before) << "the window's area is restored";
  // Seven spaces precede each report line, while the leading CRLF of the raw output gets none.
  EXPECT_EQ(Port("LPT1"), "\r\n       r1\r\n       r2\x1b" "E\r\n       r3\r\n");
}

// A lower-case qsw.exe still counts, and Esc after typing 5 drops the margin.
TEST_F(MarginTest, QswAlsoAsksAndEscGivesNoMargin) {
  WriteFileBytes("qsw.exe", "");
  backend().PushKeys({'5', key::kEsc});
  EXPECT_EQ(PrintTextFile("raport.txt"), kTrue);
  EXPECT_EQ(Port("LPT1"), "\r\n" + kReport);
}

TEST_F(MarginTest, NoPromptWithoutQlgOrQsw) {
  EXPECT_EQ(PrintTextFile("raport.txt"), kTrue);  // a prompt would starve the headless console
  EXPECT_EQ(Port("LPT1"), "\r\n" + kReport);
}

TEST_F(MarginTest, NoPromptForOtherKeys) {
  WriteFileBytes("QLG.EXE", "");
  console::SetLastKey(key::kEnter);
  EXPECT_EQ(PrintTextFile("raport.txt"), kTrue);
  EXPECT_EQ(Port("LPT1"), "\r\n" + kReport);
}

TEST_F(MarginTest, AskLeftMarginGivesSpacesOrNothing) {
  backend().PushText("12");
  backend().PushKey(key::kEnter);
  // Typing 12 then Enter gives twelve spaces, Enter alone keeps 0 and gives "", and Esc discards a
  // typed 3.
  EXPECT_EQ(AskLeftMargin(), std::string(12, ' '));
  backend().PushKey(key::kEnter);
  EXPECT_EQ(AskLeftMargin(), "");
  backend().PushText("3");
  backend().PushKey(key::kEsc);
  EXPECT_EQ(AskLeftMargin(), "");
}

}  // namespace
}  // namespace skelbo2::print
