#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless_session.h"

namespace skelbo2::console {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  platform::HeadlessBackend& screen() { return session_.backend(); }
  HeadlessSession session_;
};

TEST_F(ScreenTest, StartsBlankWithDefaultColoursAndNormalCursor) {
  EXPECT_EQ(screen().Row(0), std::string(80, ' '));
  EXPECT_EQ(screen().Attrs(24), std::string(80, '\x07'));
  EXPECT_EQ(GetColour(), "W/N,N/W,N/N,N/N,N/W");
  EXPECT_EQ(CursorShape(), 1);
  EXPECT_EQ(MaxRow(), 24);
  EXPECT_EQ(MaxCol(), 79);
  EXPECT_TRUE(static_cast<bool>(HotKey(key::kF1)));  // F1 bound to the (empty) help
}

TEST_F(ScreenTest, WriteTextPutsEveryByteInOneCellAndCutsAtTheEdge) {
  SetColour("W+/R");
  WriteAt(3, 5, std::string("a\x07\x1b\xa5", 4));
  EXPECT_EQ(screen().Row(3).substr(5, 4), std::string("a\x07\x1b\xa5", 4));
  EXPECT_EQ(screen().Attrs(3).substr(4, 6), std::string("\x07\x4f\x4f\x4f\x4f\x07", 6));
  EXPECT_EQ(screen().RowUtf8(3), "     a•←ą");
  EXPECT_EQ(Row(), 3);
  EXPECT_EQ(Col(), 9);

  SetColour("W");
  WriteAt(4, 0, std::string(80, 'x'));
  EXPECT_EQ(Col(), 80);
  WriteText("more");  // beyond the edge: nothing shows
  EXPECT_EQ(screen().Row(4), std::string(80, 'x'));
  EXPECT_EQ(screen().Row(5), std::string(80, ' '));

  WriteAt(6, 78, "abcdef");
  EXPECT_EQ(screen().Row(6).substr(76), "  ab");
  EXPECT_EQ(Col(), 80);

  WriteAt(7, 10, "");  // only positions the cursor
  EXPECT_EQ(Row(), 7);
  EXPECT_EQ(Col(), 10);
  EXPECT_EQ(screen().Row(7), std::string(80, ' '));

  WriteAt(8, -2, "abcd");  // left of the screen is dropped
  EXPECT_EQ(screen().Row(8).substr(0, 3), "cd ");
  WriteAt(30, 0, "lost");  // below the screen: nothing, no crash
}

TEST_F(ScreenTest, ClearAndScrollRectanglesAreCutToTheScreen) {
  for (int r = 0; r < 25; ++r) WriteAt(r, 0, std::string(80, static_cast<char>('A' + r % 26)));
  SetColour("N/W");
  ClearRect(-5, 70, 1, 200);
  EXPECT_EQ(screen().Row(0), std::string(70, 'A') + std::string(10, ' '));
  EXPECT_EQ(screen().AttrAt(1, 79), 0x70);
  EXPECT_EQ(screen().AttrAt(2, 79), 0x07);

  ScrollRect(10, 0, 12, 4, 1);
  EXPECT_EQ(screen().Row(10).substr(0, 6), "LLLLLK");
  EXPECT_EQ(screen().Row(11).substr(0, 6), "MMMMML");
  EXPECT_EQ(screen().Row(12).substr(0, 6), "     M");
  EXPECT_EQ(screen().AttrAt(12, 0), 0x70);

  ScrollRect(20, 0, 21, 79, 0);  // 0 rows clears
  EXPECT_EQ(screen().Row(20), std::string(80, ' '));
  EXPECT_EQ(screen().Row(21), std::string(80, ' '));

  ClearScreen();
  for (int r = 0; r < 25; ++r) EXPECT_EQ(screen().Attrs(r), std::string(80, '\x70'));
  EXPECT_EQ(Row(), 24);  // clearing does not move the cursor
  EXPECT_EQ(Col(), 80);
}

TEST_F(ScreenTest, LineOutputHandlesControlBytesAndScrolls) {
  LineOut("ab\x07" "c");  // the bell shows nothing
  EXPECT_EQ(screen().RowUtf8(0), "abc");
  LineOut("\x08\x08X");  // backspace moves left without erasing
  EXPECT_EQ(screen().RowUtf8(0), "aXc");
  LineOut("\rY\nZ");
  EXPECT_EQ(screen().RowUtf8(0), "YXc");
  EXPECT_EQ(screen().RowUtf8(1), "Z");
  SetPos(2, 0);
  LineOut("\x08");  // from column 0 to the end of the row above
  EXPECT_EQ(Row(), 1);
  EXPECT_EQ(Col(), 79);
  SetPos(0, 0);
  LineOut("\x08");  // never above row 0
  EXPECT_EQ(Row(), 0);
  EXPECT_EQ(Col(), 0);
  WriteAt(2, 0, std::string(80, '.'));  // the cursor stands after the last column
  LineOut("\x08" "E");  // one to the left is the last column, not the one before it
  EXPECT_EQ(screen().Row(2).substr(78), ".E");
  EXPECT_EQ(Row(), 3);
  EXPECT_EQ(Col(), 0);

  SetPos(3, 78);
  LineOut("123");  // past the last column: on to the next row
  EXPECT_EQ(screen().Row(3).substr(78), "12");
  EXPECT_EQ(screen().RowUtf8(4), "3");

  SetPos(24, 0);
  LineOut("last\r\nnew");
  EXPECT_EQ(screen().RowUtf8(23), "last");
  EXPECT_EQ(screen().RowUtf8(24), "new");
  EXPECT_EQ(screen().RowUtf8(0), "Z");  // the whole screen moved up
  EXPECT_EQ(Row(), 24);
  EXPECT_EQ(Col(), 3);

  ClearScreen();
  SetPos(0, 0);
  NewLineOut("Koniec");  // a new line first: row 1, column 0
  EXPECT_EQ(screen().RowUtf8(0), "");
  EXPECT_EQ(screen().RowUtf8(1), "Koniec");

  EXPECT_TRUE(SetConsoleOutput(false));
  NewLineOut("hidden");
  EXPECT_EQ(screen().RowUtf8(2), "");
  EXPECT_EQ(Row(), 1);
  EXPECT_FALSE(SetConsoleOutput(true));
  EXPECT_TRUE(ConsoleOutput());
}

TEST_F(ScreenTest, BoxesDrawOnlyTheFrame) {
  SetColour("N/W");
  ClearRect(5, 5, 9, 15);
  WriteAt(7, 8, "in");
  SetColour("W+/B");
  std::string interior = SaveRect(6, 6, 8, 14);
  DrawBox(5, 5, 9, 15, kDoubleFrame);
  EXPECT_EQ(SaveRect(6, 6, 8, 14), interior);
  EXPECT_EQ(screen().RowUtf8(5), "     ╔═════════╗");
  EXPECT_EQ(screen().RowUtf8(7), "     ║  in     ║");
  EXPECT_EQ(screen().RowUtf8(9), "     ╚═════════╝");
  EXPECT_EQ(screen().AttrAt(9, 15), 0x1F);

  DrawBox(12, 0, 14, 3, kSingleFrame);
  EXPECT_EQ(screen().RowUtf8(12), "┌──┐");
  EXPECT_EQ(screen().RowUtf8(13), "│  │");
  EXPECT_EQ(screen().RowUtf8(14), "└──┘");
  DrawBox(16, 2, 16, 5, 1);  // top == bottom: a line of the top side
  EXPECT_EQ(screen().RowUtf8(16), "  ────");
  DrawBox(17, 1, 19, 1, 2);  // left == right: a line of the right side
  EXPECT_EQ(screen().RowUtf8(18), " ║");
  DrawBox(20, 70, 26, 85, 1);  // partly off the screen: no crash
  EXPECT_EQ(screen().CharAt(20, 70), 0xDA);
}

TEST_F(ScreenTest, SavedRectangleHasTheLayoutAndMoves) {
  SetColour("W+/R");
  WriteAt(2, 3, "ab");
  SetColour("GR/N");
  WriteAt(3, 3, "cd");
  std::string saved = SaveRect(2, 3, 3, 4);
  EXPECT_EQ(saved, std::string("a\x4f" "b\x4f" "c\x06" "d\x06", 8));
  EXPECT_EQ(SaveRect().size(), 25u * 80 * 2);

  RestoreRect(10, 40, 11, 41, saved);  // another place of the same size
  EXPECT_EQ(screen().Row(10).substr(40, 2), "ab");
  EXPECT_EQ(screen().Row(11).substr(40, 2), "cd");
  EXPECT_EQ(screen().AttrAt(11, 41), 0x06);

  std::string whole = SaveRect();
  SetColour("");
  ClearScreen();
  RestoreRect(0, 0, 24, 79, whole);
  EXPECT_EQ(SaveRect(), whole);

  RestoreRect(0, 0, 24, 79, "xy");  // a short buffer stops early
  EXPECT_EQ(screen().CharAt(0, 0), 'x');
  EXPECT_EQ(screen().AttrAt(0, 0), 'y');
  EXPECT_EQ(screen().Row(2).substr(3, 2), "ab");
}

TEST_F(ScreenTest, ColoursAndCursorShape) {
  std::string before = SetColour("W+/B+,B+/B+");
  EXPECT_EQ(before, "W/N,N/W,N/N,N/N,N/W");
  EXPECT_EQ(StandardColour(), 0x1F);
  EXPECT_EQ(ColourSlot(5), 0x19);
  SetColour(before);
  EXPECT_EQ(GetColour(), before);

  EXPECT_EQ(SetCursorShape(0), 1);
  EXPECT_EQ(SetCursorShape(7), 0);  // not a shape: nothing changes
  EXPECT_EQ(CursorShape(), 0);
  EXPECT_EQ(screen().cursor_shape(), 0);
}

}  // namespace
}  // namespace skelbo2::console
