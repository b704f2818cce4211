// The converter's line reader: line ends, long lines, the last line.
#include "pdf/pdf_reader.h"

#include <random>
#include <vector>

#include "pdf/pdf_test_dir.h"

namespace skelbo2::pdf {
namespace {

class LineReaderTest : public testing::PdfFolderTest {
 protected:
  std::vector<std::string> Lines(const std::string& bytes) {
    WriteFileBytes("in.txt", bytes);
    auto f = platform::Env::Default().Open("in.txt", {});
    EXPECT_TRUE(f.ok());
    LineReader r(f->get());
    std::vector<std::string> out;
    while (!r.AtEnd()) out.push_back(r.ReadLine());
    EXPECT_EQ(r.ReadLine(), "");  // past the end: empty lines
    return out;
  }
  using V = std::vector<std::string>;
};

TEST_F(LineReaderTest, LineEnds) {
  EXPECT_EQ(Lines(""), V{});
  EXPECT_EQ(Lines("a\r\n\r\nb\r\n"), (V{"a", "", "b"}));
  EXPECT_EQ(Lines("a\rb\r\nc\r"), (V{"a\rb", "c"}));  // a lone CR before a CR LF stays in the line
  EXPECT_EQ(Lines("a\rb"), (V{"a", "b"}));
  EXPECT_EQ(Lines("last without end"), (V{"last without end"}));
  EXPECT_EQ(Lines("x\ny\r\n"), (V{"x\ny"}));
}

TEST_F(LineReaderTest, LongLinesLoseNoByte) {
  const std::string l399(399, 'a'), l398(398, 'b'), l400(400, 'c'), l1000(1000, 'd');
  // 399 bytes and CR LF straddle the 400-byte window: still one line, no stray LF.
  EXPECT_EQ(Lines(l399 + "\r\nx\r\n"), (V{l399, "x"}));
  EXPECT_EQ(Lines(l398 + "\r\nx"), (V{l398, "x"}));
  EXPECT_EQ(Lines(l400 + "\r\n"), (V{std::string(399, 'c'), "c"}));
  EXPECT_EQ(Lines(l1000 + "\r\nx\r\n"), (V{std::string(399, 'd'), std::string(399, 'd'), std::string(202, 'd'), "x"}));
  EXPECT_EQ(Lines(l1000), (V{std::string(399, 'd'), std::string(399, 'd'), std::string(202, 'd')}));
  EXPECT_EQ(Lines(l399 + "\r"), (V{l399}));
}

TEST_F(LineReaderTest, BigFileComesBackWhole) {
  // Lines of every length around the window, across many read blocks.
  std::mt19937 rng(7);
  std::string file;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string line(rng() % 400, static_cast<char>('A' + i % 26));
    file += line + "\r\n";
    expected.push_back(line);
  }
  std::vector<std::string> got = Lines(file);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace skelbo2::pdf
