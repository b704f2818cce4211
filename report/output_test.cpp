// Print capture: what reaches the printer file and the screen.
#include "report/output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "core/runtime.h"
#include "platform/env.h"

namespace fs = std::filesystem;
using namespace skelbo2;

namespace {

// Passes everything to the real Env and counts the writes made to files.
class CountingEnv : public platform::Env {
 public:
  // Every call is forwarded to inner. writes is shared by reference with each CountingFile this
  // Env opens, so it totals WriteAt calls over all of them.
  explicit CountingEnv(platform::Env& inner) : inner_(inner) {}
  int writes = 0;

  std::string MapName(std::string_view name) override { return inner_.MapName(name); }
  platform::Result<std::unique_ptr<platform::File>> Open(std::string_view name,
                                                         const platform::OpenOptions& opts) override {
    // A failed open returns its status unwrapped. Only a file that did open is wrapped, so its
    // writes are counted.
    auto f = inner_.Open(name, opts);
    if (!f.ok()) return f.status();
    return std::unique_ptr<platform::File>(new CountingFile(std::move(*f), writes));
  }
  platform::Status Delete(std::string_view name) override { return inner_.Delete(name); }
  platform::Status Rename(std::string_view from, std::string_view to) override {
    return inner_.Rename(from, to);
  }
  platform::Status MakeDir(std::string_view name) override { return inner_.MakeDir(name); }
  bool FileExists(std::string_view name) override { return inner_.FileExists(name); }
  std::vector<std::string> ListFiles(std::string_view p) override { return inner_.ListFiles(p); }
  platform::LocalTime Now() override { return inner_.Now(); }
  int64_t MonotonicNanos() override { return inner_.MonotonicNanos(); }
  std::optional<std::string> GetEnv(std::string_view name) override { return inner_.GetEnv(name); }
  platform::Result<int> Run(std::string_view program, const std::vector<std::string>& args) override {
    return inner_.Run(program, args);
  }

 private:
  // Only WriteAt does more than forward. Its reference to the Env's counter requires that no
  // CountingFile outlive the CountingEnv that made it.
  class CountingFile : public platform::File {
   public:
    CountingFile(std::unique_ptr<platform::File> f, int& writes) : f_(std::move(f)), writes_(writes) {}
    platform::Result<size_t> ReadAt(uint64_t o, std::span<char> b) override { return f_->ReadAt(o, b); }
    platform::Result<size_t> WriteAt(uint64_t o, std::string_view d) override {
      // The write is counted before it is made, so failed writes count too.
      ++writes_;
      return f_->WriteAt(o, d);
    }
    platform::Result<uint64_t> Size() override { return f_->Size(); }
    platform::Status Truncate(uint64_t s) override { return f_->Truncate(s); }
    platform::Status Sync() override { return f_->Sync(); }
    platform::Status Lock(uint64_t o, uint64_t l, platform::LockKind k, platform::LockWait w) override {
      return f_->Lock(o, l, k, w);
    }
    platform::Status Unlock(uint64_t o, uint64_t l) override { return f_->Unlock(o, l); }

   private:
    std::unique_ptr<platform::File> f_;
    int& writes_;
  };
  platform::Env& inner_;
};

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name carries the process id so that separate test processes do not share it.
    // remove_all clears anything a crashed run left behind.
    dir_ = fs::temp_directory_path() / ("skelbo2_output_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_cwd_ = fs::current_path();
    // The working directory is the test directory, so relative printer file names land in dir_.
    // TearDown restores it before removing the directory.
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  static std::string Read(const std::string& host_name) {
    std::ifstream in(host_name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Capture into name as the report machinery does it.
  static void Start(std::string_view name, bool additive = false) {
    // Capture starts by naming the file first, then console output off, then printer output on.
    // Stop undoes this in reverse and closes the file with an empty name.
    report::SetPrinterFile(name, additive);
    report::SetConsoleOutput(false);
    report::SetPrinterOutput(true);
  }
  static void Stop() {
    report::SetConsoleOutput(true);
    report::SetPrinterOutput(false);
    report::SetPrinterFile("");
  }

  // These members are built in declaration order. runtime_ is given env_ and scope_ is given
  // runtime_, so this order must be kept.
  CountingEnv env_{platform::Env::Default()};
  core::Runtime runtime_{env_};
  core::RuntimeScope scope_{runtime_};
  fs::path dir_, old_cwd_;
  // The first n characters of a screen row.
  static std::string Row(int row, int n) {
    std::string s;
    // console::CharAt gives a cell's character, narrowed here to char.
    for (int c = 0; c < n; ++c) s += static_cast<char>(console::CharAt(row, c));
    return s;
  }
};

TEST_F(OutputTest, LineBreakOrderDecidesWhereCrLfFalls) {
  // Fields then a new line: every record ends in CR LF.
  Start("A.TXT");
  report::Print("0001ABC");
  report::NewLine();
  // Values are separated by one space, and Num(12.5, 6, 2) is "12.50" right-aligned in width 6.
  // That gives "0002" + " " + " 12.50" = "0002  12.50".
  report::Print({core::Value("0002"), core::Value::Num(12.5, 6, 2)});
  report::NewLine();
  Stop();
  // The test expects the file started as "A.TXT" to be found on the host as "a.txt".
  EXPECT_EQ(Read("a.txt"), "0001ABC\r\n0002  12.50\r\n");

  // A new line with its text: the file begins with CR LF, the last line has none.
  Start("B.TXT");
  report::NewLine("first");
  report::NewLine({core::Value("x"), core::Value(true)});
  Stop();
  // NewLine with text writes CR LF before the text, so nothing follows the last line. The true
  // value prints as ".T.".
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
  // ".prn" is added only when the last path part has no dot: the dot in "a.b\c" is in a folder and
  // does not count. "x." keeps its bare dot, surrounding blanks are trimmed, and an all-blank name
  // gives "".
  for (const Case& c : cases) EXPECT_EQ(report::PrinterFileNameFor(c.given), c.named) << c.given;

  Start("wydruk");
  EXPECT_EQ(report::PrinterFileName(), "wydruk.prn");
  report::Print("x");
  Stop();
  EXPECT_EQ(Read("wydruk.prn"), "x");
  // Only the ".prn" name is created, never the bare one.
  EXPECT_FALSE(fs::exists("wydruk"));
}

TEST_F(OutputTest, AdditiveAppendsAndPlainTruncates) {
  // The file is seeded before capture so the test can tell appending from truncating.
  std::ofstream("log.txt", std::ios::binary) << "old\r\n";
  Start("LOG.TXT", /*additive=*/true);
  report::Print("new");
  Stop();
  EXPECT_EQ(Read("log.txt"), "old\r\nnew");

  Start("NEW.TXT", true);  // additive on a missing file creates it
  report::Print("n");
  Stop();
  EXPECT_EQ(Read("new.txt"), "n");

  Start("LOG.TXT", false);
  report::Print("z");
  Stop();
  // A plain start on an existing file throws its old "old\r\nnew" away, leaving only "z".
  EXPECT_EQ(Read("log.txt"), "z");
}

TEST_F(OutputTest, EmptyNameClosesWithNothingAppendedAndLaterOutputGoesNowhere) {
  Start("R.TXT");
  report::Print("abc");
  report::SetPrinterFile("");
  EXPECT_FALSE(report::PrinterFileOpen());
  // Printer output is still on but has no file, so "lost" is dropped.
  report::Print("lost");  // printer output still on, but no file
  report::SetPrinterOutput(false);
  // Switching printer output back on goes to the default printer. With no device opener installed,
  // that is nowhere.
  report::SetPrinterOutput(true);  // the default printer: no opener, so nowhere
  report::Print("lost too");
  Stop();
  // Closing adds nothing to the file, so it holds exactly what was printed.
  EXPECT_EQ(Read("r.txt"), "abc");  // no end-of-file byte, nothing after
}

TEST_F(OutputTest, ConsoleSwitchDecidesWhatReachesTheScreen) {
  console::SetPos(0, 0);
  report::Print("on");
  report::NewLine("screen");
  const std::string before = console::SaveRect();
  Start("S.TXT");
  EXPECT_FALSE(console::ConsoleOutput());  // one switch, the console's
  report::Print("captured");
  report::NewLine();
  EXPECT_EQ(console::SaveRect(), before);  // console off: the screen is unchanged
  // Printer output off: the open file gets nothing more.
  report::SetPrinterOutput(false);
  report::Print("neither");
  Stop();
  report::Print("!");
  // Captured output never moved the cursor. "!" therefore follows "screen" on row 1, while row 0
  // keeps "on".
  EXPECT_EQ(Row(0, 3), "on ");
  EXPECT_EQ(Row(1, 8), "screen! ");
  EXPECT_EQ(Read("s.txt"), "captured\r\n");
}

TEST_F(OutputTest, ManyRecordsCostFewWrites) {
  Start("BIG.TXT");
  std::string expected;
  // Each record is 38 characters plus CR LF, 40 bytes. The 100000 records make 4,000,000 bytes,
  // then 200000 more come from huge.
  for (int i = 0; i < 100000; ++i) {
    report::Print("0001 NAME OF THE ARTICLE        000123");
    report::NewLine();
  }
  // A piece larger than the buffer goes through whole.
  std::string huge(200000, 'h');
  report::Print(huge);
  Stop();
  // Under 100 writes for 4.2 million bytes holds only if output is buffered and large pieces are
  // written whole.
  EXPECT_LT(env_.writes, 100);
  std::string got = Read("big.txt");
  ASSERT_EQ(got.size(), 100000u * 40 + huge.size());
  EXPECT_EQ(got.substr(0, 40), "0001 NAME OF THE ARTICLE        000123\r\n");
  EXPECT_EQ(got.substr(got.size() - huge.size()), huge);
}

TEST_F(OutputTest, CreateErrorRetryThenDefault) {
  std::vector<core::ErrorRecord> raised;
  // The first error makes the missing folder and answers Retry, so the second open succeeds. Any
  // later error answers Default.
  runtime_.set_error_handler([&](const core::ErrorRecord& e) {
    raised.push_back(e);
    if (raised.size() == 1) {
      fs::create_directory("sub");  // the user fixed it: Retry succeeds
      return core::ErrorAnswer::kRetry;
    }
    return core::ErrorAnswer::kDefault;
  });

  // The name has an extension, so no ".prn" is added. Its backslash leads to the host path
  // "sub/out.txt".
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
  report::Print("ok");
  Stop();
  EXPECT_EQ(Read("sub/out.txt"), "ok");

  // Default: capture runs without a file and the output is lost.
  Start("MISSING\\X");
  ASSERT_EQ(raised.size(), 2u);
  // The error names the file with ".prn" already added.
  EXPECT_EQ(raised[1].file_name, "MISSING\\X.prn");
  EXPECT_FALSE(report::PrinterFileOpen());
  report::Print("gone");
  report::NewLine();
  Stop();
  // After Default no file or folder is made.
  EXPECT_FALSE(fs::exists("missing"));
}

TEST_F(OutputTest, DeviceNamesGoToTheInstalledOpener) {
  struct Recorder : report::OutputSink {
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
  // The opener gives a sink only for LPT1 and PRN, and nullptr for any other name. asked records
  // each name it was called with.
  report::SetDeviceOpener([&](std::string_view name) -> std::unique_ptr<report::OutputSink> {
    asked.emplace_back(name);
    if (name != "LPT1" && name != "PRN") return nullptr;
    auto r = std::make_unique<Recorder>();
    r->out = &got;
    r->closed = &closed;
    return r;
  });
  Start("LPT1");
  report::NewLine("x");
  report::SetPrinterFile("");
  EXPECT_TRUE(closed);
  // NewLine("x") begins with CR LF, and closing the device's sink adds nothing.
  EXPECT_EQ(got, "\r\nx");
  EXPECT_FALSE(fs::exists("lpt1.prn"));

  // After an empty name the default printer opens when printer output is next switched on.
  report::SetPrinterOutput(false);
  report::SetPrinterOutput(true);
  report::Print("y");
  Stop();
  EXPECT_EQ(got, "\r\nxy");
  // The opener was asked exactly twice: LPT1 when named, then PRN when printer output came back
  // on.
  EXPECT_EQ(asked, (std::vector<std::string>{"LPT1", "PRN"}));
}

}  // namespace
