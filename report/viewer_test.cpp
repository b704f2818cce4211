// The viewer: reading rows, scanning back, the window, the status line and the
// scrolling keys, on the headless console.
#include "report/viewer.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "console/console.h"
#include "console/headless_session.h"
#include "core/runtime.h"
#include "tables/recording_env.h"
#include "testkit/temp_folder_test.h"

namespace fs = std::filesystem;
using namespace skelbo2;
namespace key = platform::key;

using report::ReadRow;
using report::Rewind;
using report::TextHandle;

namespace {

// Runs each test in an empty directory of its own as the current directory.
class ViewerDir : public testkit::TempFolderTest {
 protected:
  ViewerDir() : TempFolderTest("skelbo2-viewer") {}
};

TextHandle OpenHandle(const std::string& name) {
  platform::OpenOptions opts;
  auto f = platform::Env::Default().Open(name, opts);
  EXPECT_TRUE(f.ok()) << name;
  return TextHandle{std::move(*f), 0};
}

std::string Line(size_t n, char fill = 'x') { return std::string(n, fill); }

// All rows of the file, as ReadRow gives them, with their offsets.
struct Rows {
  std::vector<uint64_t> starts;
  std::vector<std::string> texts;
};
Rows ReadAll(TextHandle& h, uint64_t size) {
  Rows rows;
  h.pos = 0;
  while (h.pos < size) {
    rows.starts.push_back(h.pos);
    rows.texts.push_back(ReadRow(h));
  }
  return rows;
}

// --- ReadRow -----------------------------------------------------------------

TEST_F(ViewerDir, ReadLineGivesEveryByteOnce) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"lines ending in CR LF", "abc\r\n\r\ndef\r\n", {"abc", "", "def"}},
      {"lone CR and LF belong to the line", "a\rb\nc\r\n", {"a\rb\nc"}},
      {"last line without CR LF", "abc\r\nxyz", {"abc", "xyz"}},
      {"998 bytes are one row", Line(998) + "\r\nz\r\n", {Line(998), "z"}},
      {"999 bytes: a row of 998, then 1", Line(998) + "y\r\nz\r\n", {Line(998), "y", "z"}},
      {"2000 bytes: 998, 998, 4", Line(1996) + "abcd\r\n", {Line(998), Line(998), "abcd"}},
      {"1996 bytes: two rows", Line(1996) + "\r\n", {Line(998), Line(998)}},
      {"unterminated 999 bytes", Line(998) + "q", {Line(998), "q"}},
      {"unterminated ending in CR", "ab\r", {"ab\r"}},
  };
  for (const auto& c : cases) {
    WriteFileBytes("t.txt", c.file);
    TextHandle h = OpenHandle("t.txt");
    Rows rows = ReadAll(h, c.file.size());
    EXPECT_EQ(rows.texts, c.rows) << c.what;
    EXPECT_EQ(h.pos, c.file.size()) << c.what;
  }
}

TEST_F(ViewerDir, ReadLineAtEndOfFileIsEmptyAndStays) {
  WriteFileBytes("t.txt", "ab\r\n");
  TextHandle h = OpenHandle("t.txt");
  h.pos = 4;
  EXPECT_EQ(ReadRow(h), "");
  EXPECT_EQ(h.pos, 4u);
}

// --- Rewind ------------------------------------------------------------------------

// Every row start, n rows up from every row start (and from the end of the
// file), is where reading forward says it is: long lines, lines around the
// 800-byte scan block, empty lines, with and without a final CR LF.
TEST_F(ViewerDir, RewindFindsTheRowsReadingForwardFinds) {
  const std::vector<size_t> lengths = {0,   1,   2,   5,    797,  798,  799,  800,  801,  802,
                                       997, 998, 999, 1000, 1995, 1996, 1997, 2500, 5000, 12000};
  std::mt19937 rng(8);
  for (int round = 0; round < 12; ++round) {
    std::string file;
    int lines = 3 + static_cast<int>(rng() % 30);
    for (int i = 0; i < lines; ++i) {
      size_t len = lengths[rng() % lengths.size()];
      std::string text(len, 'a');
      for (size_t j = 0; j < len; j += 7) text[j] = static_cast<char>('b' + (j / 7) % 20);
      if (len > 3 && rng() % 3 == 0) text[len / 2] = '\r';  // a lone CR inside
      file += text;
      if (i + 1 < lines || round % 2 == 0) file += "\r\n";
    }
    WriteFileBytes("t.txt", file);
    TextHandle h = OpenHandle("t.txt");
    Rows rows = ReadAll(h, file.size());
    const int count = static_cast<int>(rows.starts.size());
    for (int j = 0; j < count; ++j) {
      for (int n : {1, 2, 24}) {
        uint64_t got = Rewind(h, n, rows.starts[j]);
        ASSERT_EQ(got, rows.starts[std::max(0, j - n)]) << "round " << round << " row " << j << " n " << n;
        ASSERT_EQ(h.pos, got);
      }
    }
    for (int n : {1, 24}) {
      EXPECT_EQ(Rewind(h, n, file.size()), rows.starts[std::max(0, count - n)]) << "round " << round;
    }
  }
}

TEST_F(ViewerDir, RewindOverAHugeLineReachesTheFileStart) {
  std::string file = Line(50000) + "\r\n" + "tail\r\n";
  WriteFileBytes("t.txt", file);
  TextHandle h = OpenHandle("t.txt");
  // The row above "tail" is the last piece of the long line.
  EXPECT_EQ(Rewind(h, 1, 50002), 50000u / 998 * 998);
  // Far enough up, the file start.
  EXPECT_EQ(Rewind(h, 200, 50002), 0u);
}

// --- The viewer on the headless console ------------------------------------------

// What the test saw each time the key loop waited for a key.
struct Seen {
  uint64_t top = 0;
  int first_column = 0;
  std::string row0;
  bool repainted = false;  // the window was painted since the previous wait
};

// Runs the viewer on name and types keys one at a time, each when the key
// loop waits for it; then Esc. Returns what was seen at every wait (the first
// after the first paint).
std::vector<Seen> View(console::HeadlessSession& s, const std::string& name,
                       std::vector<int> keys) {
  std::vector<Seen> seen;
  std::deque<int> queue(keys.begin(), keys.end());
  s.backend().SetIdleHook([&] {
    auto* v = core::rt().Find<report::ViewerState>();
    Seen now;
    now.top = v->row_offsets[0];
    now.first_column = v->first_column;
    now.row0 = s.backend().RowUtf8(0);
    // A sentinel in the bottom-right window cell; a paint clears it.
    now.repainted = seen.empty() || console::CharAt(v->bottom, 79) != '#';
    seen.push_back(now);
    console::WriteAt(v->bottom, 79, "#");
    s.backend().PushKey(queue.empty() ? key::kEsc : queue.front());
    if (!queue.empty()) queue.pop_front();
  });
  report::ViewTextFile(name);
  s.backend().SetIdleHook(nullptr);
  return seen;
}

std::string NumberedLines(int count, int width = 0) {
  std::string file;
  for (int i = 1; i <= count; ++i) {
    std::string line = "line " + std::to_string(i);
    if (width) line.resize(width, '.');
    file += line + "\r\n";
  }
  return file;
}

TEST_F(ViewerDir, StatusLineAndPaint) {
  console::HeadlessSession s;
  fs::create_directory("dibalrms");
  WriteFileBytes("dibalrms/tx.txt", "first\r\nsecond\r\n");
  std::string row24, attrs24;
  std::vector<std::string> window;
  int shape = -1;
  s.backend().SetIdleHook([&] {
    row24 = s.backend().Row(24);
    attrs24 = s.backend().Attrs(24);
    for (int r = 0; r < 24; ++r) window.push_back(s.backend().Attrs(r));
    shape = console::CursorShape();
    s.backend().PushKey(key::kEsc);
  });
  console::WriteAt(5, 5, "under");
  report::ViewTextFile("DIBALRMS\\TX.TXT");

  std::string name = "DIBALRMS\\TX.TXT";
  std::string expected = name + std::string(23 - name.size(), ' ') +
                         "Keys: \x18\x19\x1b\x1a PgUp PgDn     F5-Druk (Alt_F5)     Esc-Wyjscie";
  EXPECT_EQ(row24, expected);
  // Name brown, filler and key text grey, key names white.
  for (int c = 0; c < 80; ++c) {
    uint8_t want = c < 15 ? 0x06 : (c >= 29 && c < 43) || c == 48 || c == 49 || (c >= 69 && c < 72) ? 0x0F : 0x07;
    EXPECT_EQ(static_cast<uint8_t>(attrs24[c]), want) << "column " << c;
  }
  // Every window row black on grey, cursor hidden.
  for (const auto& a : window) EXPECT_EQ(a, std::string(80, '\x70'));
  EXPECT_EQ(shape, 0);
  // The screen is back as it was.
  EXPECT_EQ(s.backend().RowUtf8(5), "     under");
  EXPECT_EQ(s.backend().RowUtf8(24), "");
}

TEST_F(ViewerDir, LongNamePushesTheKeyTextRight) {
  console::HeadlessSession s;
  std::string name = "a_rather_long_name_12345.txt";  // 28 characters
  WriteFileBytes(name, "x\r\n");
  std::string row24, attrs24;
  s.backend().SetIdleHook([&] {
    row24 = s.backend().Row(24);
    attrs24 = s.backend().Attrs(24);
    s.backend().PushKey(key::kEsc);
  });
  report::ViewTextFile(name);
  // The key text follows the name; the key names still go to 29, 48 and 69.
  EXPECT_EQ(row24.substr(0, 29), name + "K");
  EXPECT_EQ(row24.substr(29, 14), "\x18\x19\x1b\x1a PgUp PgDn");
  EXPECT_EQ(row24.substr(43, 5), " PgDn");  // the tail of the shifted key text
  EXPECT_EQ(row24.substr(48, 2), "F5");
  EXPECT_EQ(row24.substr(69, 3), "Esc");
  EXPECT_EQ(static_cast<uint8_t>(attrs24[69]), 0x0F);
}

TEST_F(ViewerDir, MissingFileEndsSilently) {
  console::HeadlessSession s;
  console::WriteAt(0, 0, "kept");
  report::ViewTextFile("nothere.txt");
  EXPECT_EQ(s.backend().RowUtf8(0), "kept");
  EXPECT_EQ(s.backend().RowUtf8(24), "");
}

TEST_F(ViewerDir, EmptyFileShowsABlankWindowThatDoesNotMove) {
  console::HeadlessSession s;
  WriteFileBytes("e.txt", "");
  auto seen = View(s, "e.txt", {key::kDown, key::kPgDn, key::kCtrlPgDn, key::kUp});
  ASSERT_EQ(seen.size(), 5u);
  for (const auto& x : seen) {
    EXPECT_EQ(x.top, 0u);
    EXPECT_EQ(x.row0, "");
  }
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_FALSE(seen[i].repainted) << i;
}

TEST_F(ViewerDir, TwentyFourLinesFillTheWindowAndDoNotScroll) {
  console::HeadlessSession s;
  WriteFileBytes("t.txt", NumberedLines(24));
  auto seen = View(s, "t.txt", {key::kDown, key::kPgDn, key::kUp, key::kPgUp});
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].top, 0u) << i;
    EXPECT_FALSE(seen[i].repainted) << i;
  }
  EXPECT_EQ(seen[0].row0, "line 1");
}

TEST_F(ViewerDir, ScrollingKeysMoveTheWindow) {
  console::HeadlessSession s;
  const std::string file = NumberedLines(100, 10);  // 12 bytes per line
  WriteFileBytes("t.txt", file);
  auto seen = View(s, "t.txt",
                   {key::kDown, key::kDown, key::kUp, key::kPgDn, key::kPgDn, key::kPgUp,
                    key::kCtrlPgDn, key::kDown, key::kPgDn, key::kUp, key::kCtrlPgUp, key::kUp});
  std::vector<int> first_line;
  for (const auto& x : seen) first_line.push_back(static_cast<int>(x.top / 12) + 1);
  EXPECT_EQ(first_line, (std::vector<int>{1, 2, 3, 2, 26, 50, 26, 77, 77, 77, 76, 1, 1}));
  EXPECT_EQ(seen[1].row0, "line 2....");
  EXPECT_EQ(seen[7].row0, "line 77...");
  // Down and PgDn on the last page, Up on the first: no repaint.
  EXPECT_FALSE(seen[8].repainted);
  EXPECT_FALSE(seen[9].repainted);
  EXPECT_FALSE(seen[12].repainted);
  EXPECT_TRUE(seen[10].repainted);
}

TEST_F(ViewerDir, HorizontalOffsets) {
  console::HeadlessSession s;
  std::string line;
  for (int i = 0; i < 900; ++i) line += static_cast<char>('A' + i % 26);
  WriteFileBytes("t.txt", line + "\r\n");
  std::vector<int> keys(99, key::kRight);  // 1 -> 793
  keys.push_back(key::kRight);             // 801
  keys.push_back(key::kRight);             // 800
  keys.push_back(key::kLeft);              // 792
  keys.push_back(key::kHome);              // 752
  keys.push_back(key::kEnter);             // 1
  keys.push_back(key::kLeft);              // 1
  for (int i = 0; i < 11; ++i) keys.push_back(key::kEnd);  // 41 .. 401, 800
  keys.push_back(key::kHome);              // 760
  for (int i = 0; i < 19; ++i) keys.push_back(key::kHome);  // 40, then 1
  auto seen = View(s, "t.txt", keys);
  ASSERT_EQ(seen.size(), keys.size() + 1);
  EXPECT_EQ(seen[99].first_column, 793);
  EXPECT_EQ(seen[100].first_column, 801);
  EXPECT_EQ(seen[101].first_column, 800);
  EXPECT_EQ(seen[102].first_column, 792);
  EXPECT_EQ(seen[103].first_column, 752);
  EXPECT_EQ(seen[104].first_column, 1);
  EXPECT_EQ(seen[105].first_column, 1);
  EXPECT_EQ(seen[115].first_column, 401);
  EXPECT_EQ(seen[116].first_column, 800);
  EXPECT_EQ(seen[117].first_column, 760);
  EXPECT_EQ(seen[135].first_column, 40);
  EXPECT_EQ(seen[136].first_column, 1);
  // The shown text starts at the offset: position 9 is 'I'; 801 and beyond
  // show the line's tail.
  EXPECT_EQ(seen[1].row0.substr(0, 3), "IJK");
  EXPECT_EQ(seen[100].row0, line.substr(800, 80));
  EXPECT_TRUE(seen[104].repainted);
  EXPECT_FALSE(seen[105].repainted);
}

TEST_F(ViewerDir, ScrollingUpOverLongLinesAnywhere) {
  console::HeadlessSession s;
  std::string file;
  for (int i = 1; i <= 60; ++i) {
    size_t len = (i % 5 == 0) ? 2500 : (i % 3 == 0) ? 900 : 20;
    std::string text = "L" + std::to_string(i);
    text.resize(len, '-');
    file += text + "\r\n";
  }
  WriteFileBytes("t.txt", file);
  TextHandle h = OpenHandle("t.txt");
  Rows rows = ReadAll(h, file.size());
  // Down to the end by pages, then back up line by line to the top: every
  // row start is visited in reverse order.
  std::vector<int> keys(8, key::kPgDn);
  keys.push_back(key::kCtrlPgDn);
  std::vector<int> ups(rows.starts.size(), key::kUp);
  keys.insert(keys.end(), ups.begin(), ups.end());
  auto seen = View(s, "t.txt", keys);
  const int count = static_cast<int>(rows.starts.size());
  size_t last_page = 9;
  ASSERT_EQ(seen[last_page].top, rows.starts[count - 24]);
  for (int j = count - 25, i = static_cast<int>(last_page) + 1; j >= 0; --j, ++i) {
    ASSERT_EQ(seen[i].top, rows.starts[j]) << "up step " << i;
  }
  EXPECT_EQ(seen.back().top, 0u);
}

TEST_F(ViewerDir, HelpLayout) {
  console::HeadlessSession s;
  WriteFileBytes("pomoc.txt", "plain\r\n\xFFmarked\r\n\r\n");
  std::vector<std::string> rows, attrs;
  s.backend().SetIdleHook([&] {
    for (int r = 0; r < 25; ++r) {
      rows.push_back(s.backend().Row(r));
      attrs.push_back(s.backend().Attrs(r));
    }
    s.backend().PushKey(key::kEsc);
  });
  report::ViewTextFile("POMOC.TXT");
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].substr(0, 6), "plain ");
  EXPECT_EQ(attrs[0], std::string(80, '\x07'));
  EXPECT_EQ(rows[1].substr(0, 7), "marked ");
  EXPECT_EQ(attrs[1], std::string(80, '\x0F'));
  EXPECT_EQ(attrs[2], std::string(80, '\x07'));
  // Row 23 is the red bar, outside the 23-row window.
  EXPECT_EQ(rows[23], std::string(80, ' '));
  EXPECT_EQ(attrs[23], std::string(80, '\x4F'));
}

TEST_F(ViewerDir, ControlBytesAreShownAsTheyAre) {
  console::HeadlessSession s;
  WriteFileBytes("t.txt", std::string("\x1b(s3B\x0c", 6) + "\r\n");
  std::string row0;
  s.backend().SetIdleHook([&] {
    row0 = s.backend().Row(0);
    s.backend().PushKey(key::kEsc);
  });
  report::ViewTextFile("t.txt");
  EXPECT_EQ(row0.substr(0, 7), std::string("\x1b(s3B\x0c ", 7));
}

// --- The calculator ---------------------------------------------------------------

TEST_F(ViewerDir, AltKOpensTheCalculatorWhichLeavesTheViewerAsItWas) {
  console::HeadlessSession s;
  WriteFileBytes("t.txt", NumberedLines(30));
  struct Screen {
    std::vector<std::string> rows, attrs;
    int row = 0, col = 0, shape = 0;
    std::string colour;
  };
  auto look = [&] {
    Screen now;
    for (int r = 0; r < 25; ++r) {
      now.rows.push_back(s.backend().Row(r));
      now.attrs.push_back(s.backend().Attrs(r));
    }
    now.row = s.backend().cursor_row();
    now.col = s.backend().cursor_col();
    now.shape = s.backend().cursor_shape();
    now.colour = console::GetColour();
    return now;
  };
  Screen before, after;
  std::string entry;
  int step = 0;
  s.backend().SetIdleHook([&] {
    switch (step++) {
      case 0:  // the viewer waits: open the calculator and calculate
        before = look();
        s.backend().PushKey(key::kAltK);
        for (int i = 0; i < 4; ++i) s.backend().PushKeyAt(i + 1.0, "2/3="[i]);
        break;
      case 1:  // the calculator waits after =
        entry = s.backend().Row(23).substr(30, 19);
        s.backend().PushKey(key::kEsc);
        break;
      case 2:  // the viewer again
        after = look();
        s.backend().PushKey(key::kEsc);
        break;
    }
  });
  report::ViewTextFile("t.txt");
  EXPECT_EQ(step, 3);
  EXPECT_EQ(entry, "          0.666 667");
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.attrs, before.attrs);
  EXPECT_EQ(after.row, before.row);
  EXPECT_EQ(after.col, before.col);
  EXPECT_EQ(after.shape, 0);  // the viewer's cursor stays hidden
  EXPECT_EQ(after.colour, before.colour);
}

// --- Memory: one window, whatever the file size --------------------------------------

TEST_F(ViewerDir, ALargeFileIsNeverReadWhole) {
  // 20 MB of 100-byte lines.
  {
    std::ofstream out("big.txt", std::ios::binary);
    std::string line(98, 'z');
    for (int i = 0; i < 200000; ++i) out << line << "\r\n";
  }
  tables::testing::RecordingEnv env(platform::Env::Default());
  console::HeadlessSession s(env);
  auto seen = View(s, "big.txt", {key::kPgDn, key::kCtrlPgDn, key::kPgUp, key::kUp, key::kCtrlPgUp});
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[2].top, (200000u - 24) * 100);
  EXPECT_EQ(seen[3].top, (200000u - 48) * 100);
  // Every read takes at most 1000 bytes: a handful of windows' worth, not the file.
  EXPECT_GT(env.counts.reads, 0u);
  EXPECT_LT(env.counts.reads, 300u);
}

TEST_F(ViewerDir, AFileFarLargerThanMemoryIsShownFromBothEnds) {
  // A sparse file of 1 TiB: short lines at its start and at its end, a hole
  // of zero bytes (one endless line) between them.
  const uint64_t size = uint64_t{1} << 40;
  std::string head = NumberedLines(30), tail = NumberedLines(30);
  {
    std::ofstream out("huge.txt", std::ios::binary);
    out << head;
  }
  std::error_code ec;
  fs::resize_file("huge.txt", size - tail.size(), ec);
  if (ec) GTEST_SKIP() << "no sparse file of 1 TiB here: " << ec.message();
  {
    std::ofstream out("huge.txt", std::ios::binary | std::ios::app);
    out << tail;
  }
  tables::testing::RecordingEnv env(platform::Env::Default());
  console::HeadlessSession s(env);
  auto seen = View(s, "huge.txt", {key::kPgDn, key::kCtrlPgDn, key::kUp, key::kDown, key::kCtrlPgUp});
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[1].top, NumberedLines(24).size());
  EXPECT_EQ(seen[2].top, size - tail.size() + NumberedLines(6).size());
  EXPECT_EQ(seen[2].row0, "line 7");
  EXPECT_EQ(seen[3].row0, "line 6");
  EXPECT_EQ(seen[4].row0, "line 7");
  EXPECT_EQ(seen[5].top, 0u);
  // Each read takes at most 1000 bytes.
  EXPECT_LT(env.counts.reads, 400u);
  fs::remove("huge.txt");
}

TEST_F(ViewerDir, AFileThatShrinksWhileShownStillScrollsAndEnds) {
  console::HeadlessSession s;
  WriteFileBytes("t.txt", NumberedLines(100));
  std::vector<int> keys = {key::kPgDn, key::kPgDn, key::kCtrlPgDn, key::kUp,   key::kPgUp,
                           key::kDown, key::kEnd,  key::kEnter,    key::kCtrlPgUp, key::kPgDn, key::kCtrlPgDn};
  bool cut = false;
  std::vector<std::string> tops;
  std::deque<int> queue(keys.begin(), keys.end());
  s.backend().SetIdleHook([&] {
    if (!cut) {
      // Another program cuts the file to its first two lines.
      fs::resize_file("t.txt", NumberedLines(2).size());
      cut = true;
    }
    tops.push_back(s.backend().RowUtf8(0));
    s.backend().PushKey(queue.empty() ? key::kEsc : queue.front());
    if (!queue.empty()) queue.pop_front();
  });
  report::ViewTextFile("t.txt");
  EXPECT_EQ(tops.size(), keys.size() + 1);
  // Back at the top, the lines that are left.
  EXPECT_EQ(tops[9], "line 1");
}

}  // namespace
