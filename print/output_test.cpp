// Print capture: what reaches the printer file and the screen.
#include "print/output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "platform/env_wrapper.h"
#include "testkit/temp_folder.h"

namespace fs = std::filesystem;
using namespace skelbo2;

namespace {

// Passes everything to the real Env and counts the writes made to files.
class CountingEnv : public platform::EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  int writes = 0;
  bool disk_full = false;  // every write then stores nothing

  platform::Result<std::unique_ptr<platform::File>> Open(std::string_view name,
                                                         const platform::OpenOptions& opts) override {
    auto f = EnvWrapper::Open(name, opts);
    if (!f.ok()) return f.status();
    return std::unique_ptr<platform::File>(new CountingFile(std::move(*f), *this));
  }

 private:
  class CountingFile : public platform::FileWrapper {
   public:
    CountingFile(std::unique_ptr<platform::File> f, CountingEnv& env) : FileWrapper(std::move(f)), env_(env) {}
    platform::Status WriteAt(uint64_t o, std::string_view d) override {
      ++env_.writes;
      if (env_.disk_full) return platform::Status::Error(platform::dos::kDiskFull);
      return FileWrapper::WriteAt(o, d);
    }

   private:
    CountingEnv& env_;
  };
};

class OutputTest : public ::testing::Test {
 protected:
  static std::string Read(const std::string& host_name) {
    std::ifstream in(host_name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Capture into name as the report machinery does it.
  static void Start(std::string_view name, bool additive = false) {
    print::SetPrinterFile(name, additive);
    print::SetConsoleOutput(false);
    print::SetPrinterOutput(true);
  }
  static void Stop() {
    print::SetConsoleOutput(true);
    print::SetPrinterOutput(false);
    print::SetPrinterFile("");
  }

  testkit::TempFolder temp_{"skelbo2-output", testkit::TempFolder::Enter::kYes};
  CountingEnv env_{platform::Env::Default()};
  core::Runtime runtime_{env_};
  core::RuntimeScope scope_{runtime_};
  // The first n characters of a screen row.
  static std::string Row(int row, int n) {
    std::string s;
    for (int c = 0; c < n; ++c) s += static_cast<char>(console::CharAt(row, c));
    return s;
  }
};

TEST_F(OutputTest, LineBreakOrderDecidesWhereCrLfFalls) {
  // Fields then a new line: every record ends in CR LF.
  Start("A.TXT");
  print::Print("0001ABC");
  print::NewLine();
  print::Print({core::Value("0002"), core::Value::Num(12.5, 6, 2)});
  print::NewLine();
  Stop();
  EXPECT_EQ(Read("a.txt"), "0001ABC\r\n0002  12.50\r\n");

  // A new line with its text: the file begins with CR LF, the last line has none.
  Start("B.TXT");
  print::NewLine("first");
  print::NewLine({core::Value("x"), core::Value(true)});
  Stop();
  EXPECT_EQ(Read("b.txt"), "\r\nfirst\r\nx .T.");
}

TEST_F(OutputTest, PrnRuleAppliesToNamesWithoutExtension) {
  struct Case {
    const char* given;
    const char* named;
  } cases[] = {
      {"wydruk", "wydruk.prn"},         {" WYDRUK.TXT ", "WYDRUK.TXT"},
      {"ROB\\wydruk01", "ROB\\wydruk01.prn"}, {"a.b\\c", "a.b\\c.prn"},
      {"x.", "x."},                     {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(print::PrinterFileNameFor(c.given), c.named) << c.given;

  Start("wydruk");
  EXPECT_EQ(print::PrinterFileName(), "wydruk.prn");
  print::Print("x");
  Stop();
  EXPECT_EQ(Read("wydruk.prn"), "x");
  EXPECT_FALSE(fs::exists("wydruk"));
}

TEST_F(OutputTest, AdditiveAppendsAndPlainTruncates) {
  std::ofstream("log.txt", std::ios::binary) << "old\r\n";
  Start("LOG.TXT", /*additive=*/true);
  print::Print("new");
  Stop();
  EXPECT_EQ(Read("log.txt"), "old\r\nnew");

  Start("NEW.TXT", true);  // additive on a missing file creates it
  print::Print("n");
  Stop();
  EXPECT_EQ(Read("new.txt"), "n");

  Start("LOG.TXT", false);
  print::Print("z");
  Stop();
  EXPECT_EQ(Read("log.txt"), "z");
}

TEST_F(OutputTest, EmptyNameClosesWithNothingAppendedAndLaterOutputGoesNowhere) {
  Start("R.TXT");
  print::Print("abc");
  print::SetPrinterFile("");
  EXPECT_FALSE(print::PrinterFileOpen());
  print::Print("lost");  // printer output still on, but no file
  print::SetPrinterOutput(false);
  print::SetPrinterOutput(true);  // the default printer: no opener, so nowhere
  print::Print("lost too");
  Stop();
  EXPECT_EQ(Read("r.txt"), "abc");  // no end-of-file byte, nothing after
}

TEST_F(OutputTest, ConsoleSwitchDecidesWhatReachesTheScreen) {
  console::SetPos(0, 0);
  print::Print("on");
  print::NewLine("screen");
  const std::string before = console::SaveRect();
  Start("S.TXT");
  EXPECT_FALSE(console::ConsoleOutput());  // one switch, the console's
  print::Print("captured");
  print::NewLine();
  EXPECT_EQ(console::SaveRect(), before);  // console off: the screen is unchanged
  // Printer output off: the open file gets nothing more.
  print::SetPrinterOutput(false);
  print::Print("neither");
  Stop();
  print::Print("!");
  EXPECT_EQ(Row(0, 3), "on ");
  EXPECT_EQ(Row(1, 8), "screen! ");
  EXPECT_EQ(Read("s.txt"), "captured\r\n");
}

TEST_F(OutputTest, ManyRecordsCostFewWrites) {
  Start("BIG.TXT");
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    print::Print("0001 NAME OF THE ARTICLE        000123");
    print::NewLine();
  }
  // A piece larger than the buffer goes through whole.
  std::string huge(200000, 'h');
  print::Print(huge);
  Stop();
  EXPECT_LT(env_.writes, 100);
  std::string got = Read("big.txt");
  ASSERT_EQ(got.size(), 100000u * 40 + huge.size());
  EXPECT_EQ(got.substr(0, 40), "0001 NAME OF THE ARTICLE        000123\r\n");
  EXPECT_EQ(got.substr(got.size() - huge.size()), huge);
}

TEST_F(OutputTest, CreateErrorRetryThenDefault) {
  std::vector<core::ErrorRecord> raised;
  runtime_.set_error_handler([&](const core::ErrorRecord& e) {
    raised.push_back(e);
    if (raised.size() == 1) {
      fs::create_directory("sub");  // the user fixed it: Retry succeeds
      return core::ErrorAnswer::kRetry;
    }
    return core::ErrorAnswer::kDefault;
  });

  Start("SUB\\OUT.TXT");
  ASSERT_EQ(raised.size(), 1u);
  const core::ErrorRecord& e = raised[0];
  EXPECT_EQ(e.subsystem, "TERM");
  EXPECT_EQ(e.subcode, 2014);
  EXPECT_EQ(e.gen_code, core::gen::kCreate);
  EXPECT_EQ(e.description, "Create error");
  EXPECT_EQ(e.file_name, "SUB\\OUT.TXT");
  EXPECT_NE(e.os_code, 0);
  EXPECT_TRUE(e.can_retry);
  EXPECT_TRUE(e.can_default);
  print::Print("ok");
  Stop();
  EXPECT_EQ(Read("sub/out.txt"), "ok");

  // Default: capture runs without a file and the output is lost.
  Start("MISSING\\X");
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_EQ(raised[1].file_name, "MISSING\\X.prn");
  EXPECT_FALSE(print::PrinterFileOpen());
  print::Print("gone");
  print::NewLine();
  Stop();
  EXPECT_FALSE(fs::exists("missing"));
}

// A producer that could not read all of its source says so: the file keeps
// every byte written, but is not called complete. The mark belongs to the
// file open at the time, not to the ones after it.
TEST_F(OutputTest, AFileDeclaredIncompleteIsNotCompleteOnceClosed) {
  Start("a.txt");
  print::Print("x");
  print::MarkPrinterFileIncomplete();
  print::Print("y");
  EXPECT_TRUE(print::LastPrinterFileComplete()) << "decided when the file closes";
  Stop();
  EXPECT_FALSE(print::LastPrinterFileComplete());
  EXPECT_EQ(Read("a.txt"), "xy");

  print::MarkPrinterFileIncomplete();  // no file open: nothing to mark
  Start("b.txt");
  print::Print("z");
  Stop();
  EXPECT_TRUE(print::LastPrinterFileComplete());
}

TEST_F(OutputTest, DeviceNamesGoToTheInstalledOpener) {
  struct Recorder : print::OutputSink {
    std::string* out;
    bool* closed;
    bool Write(std::string_view d) override {
      *out += d;
      return true;
    }
    void Close() override { *closed = true; }
  };
  std::string got;
  bool closed = false;
  std::vector<std::string> asked;
  print::SetDeviceOpener([&](std::string_view name) -> std::unique_ptr<print::OutputSink> {
    asked.emplace_back(name);
    if (name != "LPT1" && name != "PRN") return nullptr;
    auto r = std::make_unique<Recorder>();
    r->out = &got;
    r->closed = &closed;
    return r;
  });
  Start("LPT1");
  print::NewLine("x");
  print::SetPrinterFile("");
  EXPECT_TRUE(closed);
  EXPECT_EQ(got, "\r\nx");
  // Not listed in the folder (on Windows "lpt1.prn" names the device itself).
  for (const auto& entry : fs::directory_iterator(".")) EXPECT_NE(entry.path().filename().string(), "lpt1.prn");

  // After an empty name the default printer opens when printer output is next switched on.
  print::SetPrinterOutput(false);
  print::SetPrinterOutput(true);
  print::Print("y");
  Stop();
  EXPECT_EQ(got, "\r\nxy");
  EXPECT_EQ(asked, (std::vector<std::string>{"LPT1", "PRN"}));
}

// The guard opens its file before printer output goes on, and puts the
// switches back before the file closes: in neither order does a printer
// output switch meet "no file open" and open the default printer.
TEST_F(OutputTest, CaptureGuardPutsTheSwitchesBackAsFound) {
  struct Case {
    bool console, printer;
  };
  std::vector<std::string> devices_asked;
  print::SetDeviceOpener([&](std::string_view name) -> std::unique_ptr<print::OutputSink> {
    devices_asked.emplace_back(name);
    return nullptr;
  });
  for (Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(::testing::Message() << "console " << c.console << ", printer " << c.printer);
    // An earlier capture ended: the default printer waits for printer output.
    print::SetPrinterFile("");
    print::SetPrinterOutput(c.printer);
    print::SetConsoleOutput(c.console);
    devices_asked.clear();
    {
      print::CaptureGuard capture("Guard.txt");
      EXPECT_TRUE(print::PrinterFileOpen());
      EXPECT_TRUE(print::PrinterOutput());
      EXPECT_FALSE(print::ConsoleOutput());
      print::NewLine("captured");
      EXPECT_TRUE(capture.End());
      EXPECT_EQ(print::PrinterOutput(), c.printer);
      EXPECT_EQ(print::ConsoleOutput(), c.console);
      EXPECT_FALSE(print::PrinterFileOpen());
    }
    // The destructor after End() changes nothing.
    EXPECT_EQ(print::PrinterOutput(), c.printer);
    EXPECT_EQ(print::ConsoleOutput(), c.console);
    EXPECT_EQ(Read("guard.txt"), "\r\ncaptured");
    EXPECT_EQ(devices_asked, (std::vector<std::string>{"Guard.txt"})) << "the default printer was opened";
  }
}

TEST_F(OutputTest, CaptureGuardEndReportsALostLastWrite) {
  std::vector<core::ErrorRecord> raised;
  runtime_.set_error_handler([&](const core::ErrorRecord& e) {
    raised.push_back(e);
    return core::ErrorAnswer::kDefault;
  });
  {
    print::CaptureGuard capture("lost.txt", /*additive=*/false, /*sole_use=*/true);
    print::Print("never stored");
    env_.disk_full = true;
    EXPECT_FALSE(capture.End());
  }
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].subsystem, "TERM");
  EXPECT_EQ(raised[0].file_name, "lost.txt");
  EXPECT_TRUE(print::ConsoleOutput());
  EXPECT_FALSE(print::PrinterOutput());
  EXPECT_FALSE(print::PrinterFileOpen());

  // "Quit" at that write ends the program from End(): the switches are back
  // and the file closed, and the guard's destructor asks nobody again.
  raised.clear();
  runtime_.set_error_handler([&](const core::ErrorRecord& e) -> core::ErrorAnswer {
    raised.push_back(e);
    throw core::ProgramExit{1};
  });
  env_.disk_full = false;
  try {
    print::CaptureGuard capture("quit.txt");
    print::Print("lost at the end");
    env_.disk_full = true;
    (void)capture.End();
    ADD_FAILURE() << "End() returned after Quit";
  } catch (const core::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_TRUE(print::ConsoleOutput());
  EXPECT_FALSE(print::PrinterOutput());
  EXPECT_FALSE(print::PrinterFileOpen());
}

// The program ending unwinds through the capture: the file is closed with
// what it holds, counted incomplete (its producer never finished), the
// switches are back, and a last write that fails then is dropped without a
// report (a second end thrown while unwinding would abort).
TEST_F(OutputTest, CaptureGuardUnwoundByTheProgramEndClosesQuietly) {
  std::vector<core::ErrorRecord> raised;
  runtime_.set_error_handler([&](const core::ErrorRecord& e) {
    raised.push_back(e);
    return core::ErrorAnswer::kRetry;  // would loop for ever if asked
  });
  for (bool disk_full : {false, true}) {
    SCOPED_TRACE(disk_full ? "disk full" : "writes succeed");
    env_.disk_full = false;
    print::SetConsoleOutput(false);  // found off: must stay off
    try {
      print::CaptureGuard capture("ending.txt", /*additive=*/false, /*sole_use=*/true);
      print::Print("written before the end");
      env_.disk_full = disk_full;
      throw core::ProgramExit{1};
    } catch (const core::ProgramExit&) {
    }
    EXPECT_TRUE(raised.empty());
    EXPECT_FALSE(print::PrinterFileOpen());
    EXPECT_FALSE(print::PrinterOutput());
    EXPECT_FALSE(print::ConsoleOutput());
    EXPECT_FALSE(print::LastPrinterFileComplete());
    EXPECT_EQ(Read("ending.txt"), disk_full ? "" : "written before the end");
    print::SetConsoleOutput(true);
  }
  // Closed, not merely forgotten: the sole-use file can be opened again.
  print::CaptureGuard again("ending.txt", /*additive=*/true, /*sole_use=*/true);
  EXPECT_TRUE(print::PrinterFileOpen());
  EXPECT_TRUE(again.End());
}

}  // namespace
