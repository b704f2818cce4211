// The last screen reaches standard output in one write of the kind the output
// takes: code units to a console, so that no character arrives in pieces.
#include "platform/text_output.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testkit/temp_folder.h"

namespace skelbo2::platform {
namespace {

// Records every write it is given.
class RecordingOutput final : public TextOutput {
 public:
  explicit RecordingOutput(Kind kind) : kind_(kind) {}
  Kind kind() override { return kind_; }
  bool WriteBytes(std::string_view bytes) override {
    bytes_.emplace_back(bytes);
    return true;
  }
  bool WriteUnits(std::u16string_view units) override {
    units_.emplace_back(units);
    return true;
  }
  std::vector<std::string> bytes_;
  std::vector<std::u16string> units_;

 private:
  Kind kind_;
};

// A frame and a Polish message, as the last screen of "Plik ... niedostepny"
// or "Wszystkie stacje zajete" holds them.
const std::string kScreen = "\u2554\u2550\u2550\u2557\n\u2551 Za\u017c\u00f3\u0142\u0107 \u2551\n\u255a\u2550\u2550\u255d\n";

TEST(TextOutputTest, EachKindOfOutputGetsTheWholeTextInOneWrite) {
  struct Case {
    TextOutput::Kind kind;
    std::vector<std::string> bytes;
    std::vector<std::u16string> units;
  } cases[] = {
      {TextOutput::Kind::kConsoleUnits, {}, {u"\u2554\u2550\u2550\u2557\n\u2551 Za\u017c\u00f3\u0142\u0107 \u2551\n\u255a\u2550\u2550\u255d\n"}},
      {TextOutput::Kind::kBytes, {kScreen}, {}},
      {TextOutput::Kind::kCrLfBytes,
       {"\u2554\u2550\u2550\u2557\r\n\u2551 Za\u017c\u00f3\u0142\u0107 \u2551\r\n\u255a\u2550\u2550\u255d\r\n"},
       {}},
  };
  for (const Case& c : cases) {
    RecordingOutput out(c.kind);
    EXPECT_TRUE(WriteText(out, kScreen));
    EXPECT_EQ(out.bytes_, c.bytes) << static_cast<int>(c.kind);
    EXPECT_EQ(out.units_, c.units) << static_cast<int>(c.kind);
  }
  RecordingOutput none(TextOutput::Kind::kConsoleUnits);
  EXPECT_TRUE(WriteText(none, ""));
  EXPECT_TRUE(none.units_.empty() && none.bytes_.empty()) << "nothing to write, no write";
}

// Standard output redirected to a file for as long as it lives, where the
// real TextOutput looks for it: descriptor 1 on Linux, the process's standard
// output handle on Windows.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& path) {
    std::fflush(stdout);
#ifdef _WIN32
    saved_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    file_ = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ok_ = file_ != INVALID_HANDLE_VALUE && ::SetStdHandle(STD_OUTPUT_HANDLE, file_);
#else
    saved_ = ::dup(1);
    file_ = std::fopen(path.c_str(), "wb");
    ok_ = saved_ >= 0 && file_ && ::dup2(::fileno(file_), 1) == 1;
#endif
  }
  ~StdoutToFile() {
#ifdef _WIN32
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
#else
    if (saved_ >= 0) {
      ::dup2(saved_, 1);
      ::close(saved_);
    }
    if (file_) std::fclose(file_);
#endif
  }
  bool ok() const { return ok_; }

 private:
#ifdef _WIN32
  HANDLE saved_;
  HANDLE file_;
#else
  int saved_;
  std::FILE* file_;
#endif
  bool ok_ = false;
};

// The process's own standard output when it is a file, as when the program's
// output is not a console: Linux keeps the bytes, Windows writes them with
// its text files' line ends.
TEST(TextOutputTest, StandardOutputThatIsAFileGetsTheBytes) {
  testkit::TempFolder dir{"skelbo2-text"};
  const std::string path = dir.Path("out.txt");
  bool written = false;
  {
    StdoutToFile redirected(path);
    ASSERT_TRUE(redirected.ok());
    written = WriteText(StandardOutput(), kScreen);
  }
  EXPECT_TRUE(written);
  std::ifstream in(path, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
#ifdef _WIN32
  EXPECT_EQ(got, "\u2554\u2550\u2550\u2557\r\n\u2551 Za\u017c\u00f3\u0142\u0107 \u2551\r\n\u255a\u2550\u2550\u255d\r\n");
#else
  EXPECT_EQ(got, kScreen);
#endif
}

TEST(TextOutputTest, Utf8ToCodeUnits) {
  struct Case {
    std::string utf8;
    std::u16string units;
  } cases[] = {
      {"Koniec", u"Koniec"},
      {"\u017c\u2550", u"\u017c\u2550"},
      {"\U0001F600", u"\U0001F600"},            // outside the BMP: a surrogate pair
      {"a\xFF" "b", u"a\uFFFD" "b"},            // a byte that begins nothing
      {"a\xC5", u"a\uFFFD"},                    // cut off at the end
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.units) << c.utf8;
}

}  // namespace
}  // namespace skelbo2::platform
