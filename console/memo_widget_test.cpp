// The editing widget on the headless console: its key table, word wrap, the
// window, and the key hook protocol.
#include "console/memo_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_entry.h"
#include "console/headless_session.h"
#include "console/memo_test_util.h"

using namespace skelbo2;
using console::MemoEditor;
using console::MemoOptions;
using console::testing::Shape;
namespace key = platform::key;

namespace {

// The control code of Ctrl-Y; the key table sends it to delete the cursor's line, and the hook
// tests answer it to turn another key into that deletion.
constexpr int kCtrlY = 25;

// The memo editor's window: rows 1..22, columns 1..78.
MemoOptions EditorWindow() {
  // The window shows 22 rows and 78 columns. The row count sets the PgDn and PgUp step and the
  // column count the sideways scroll traced in the window test.
  MemoOptions o;
  o.top = 1;
  o.left = 1;
  o.bottom = 22;
  o.right = 78;
  return o;
}

// Builds n lines that hold their own numbers 0 to n-1, joined by CR LF, with no line end after the
// last; Lines(3) is "0\r\n1\r\n2".
std::string Lines(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += (i ? "\r\n" : "") + std::to_string(i);
  return t;
}

// One row of the key table. The cursor may start beyond the end of its line, as in
// DownKeepsColumnBeyondEnd and DelAfterEndFillsSpaces.
struct KeyCase {
  const char* name;
  std::string text;
  size_t line, column;  // where the cursor starts (from 0)
  bool insert;
  std::vector<int> keys;
  std::string shape;    // lines afterwards ('|' between lines, '~' after a soft one)
  size_t end_line, end_column;
};

// gtest prints a failing parameter through PrintTo, so only the case's name appears, not its long
// texts.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MemoKeyTest : public ::testing::TestWithParam<KeyCase> {
 protected:
  // Each case gets its own session, built before the test body touches Entry() or constructs the
  // editor.
  console::HeadlessSession session_;
};

TEST_P(MemoKeyTest, KeyGivesLinesAndCursor) {
  const KeyCase& c = GetParam();
  // Insert or overwrite is read from the shared entry settings, not from MemoOptions, so every
  // case sets it to keep an earlier test's value out.
  console::Entry().insert = c.insert;
  MemoEditor editor(c.text, EditorWindow());
  editor.SetCursor(c.line, c.column);
  // Every key in the table must report that editing goes on; the keys that end editing return
  // false and are tested on their own.
  for (int k : c.keys) EXPECT_TRUE(editor.HandleKey(k));
  // "=": the lines are those loaded.
  const std::string shape = c.shape == "=" ? Shape(console::MemoLines::FromText(c.text, 160)) : c.shape;
  // Shape joins the lines with '|' and marks a soft break with '~'. For "=", the expected lines
  // are the text loaded with a width of 160, so the key must leave the text unchanged.
  EXPECT_EQ(Shape(editor.lines()), shape);
  EXPECT_EQ(editor.line(), c.end_line);
  EXPECT_EQ(editor.column(), c.end_column);
}

const std::string k160 = std::string(100, 'a') + " " + std::string(59, 'b');  // 160 characters

INSTANTIATE_TEST_SUITE_P(
    KeyTable, MemoKeyTest,
    ::testing::Values(
        KeyCase{"UpKeepsColumn", "abcdef\r\nxy", 1, 2, true, {key::kUp}, "abcdef|xy", 0, 2},
        KeyCase{"UpOnFirstLine", "ab\r\ncd", 0, 1, true, {key::kUp}, "ab|cd", 0, 1},
        KeyCase{"DownKeepsColumnBeyondEnd", "abcdef\r\nxy", 0, 5, true, {key::kDown}, "abcdef|xy", 1, 5},
        KeyCase{"DownOnLastLine", "ab\r\ncd", 1, 0, true, {key::kDown}, "ab|cd", 1, 0},
        KeyCase{"LeftInLine", "abc", 0, 2, true, {key::kLeft}, "abc", 0, 1},
        KeyCase{"LeftFromColumn1ToEndOfPrevious", "abc\r\nd", 1, 0, true, {key::kLeft}, "abc|d", 0, 3},
        KeyCase{"RightInLine", "abc", 0, 1, true, {key::kRight}, "abc", 0, 2},
        KeyCase{"RightAfterLastToNextLine", "abc\r\nd", 0, 3, true, {key::kRight}, "abc|d", 1, 0},
        KeyCase{"RightAtEndOfText", "abc", 0, 3, true, {key::kRight}, "abc", 0, 3},
        KeyCase{"CtrlLeftWord", "abc def ghi", 0, 9, true, {key::kCtrlLeft}, "abc def ghi", 0, 8},
        KeyCase{"CtrlLeftToPreviousLine", "abc def\r\nghi", 1, 0, true, {key::kCtrlLeft}, "abc def|ghi", 0, 4},
        KeyCase{"CtrlRightWord", "abc def", 0, 1, true, {key::kCtrlRight}, "abc def", 0, 4},
        KeyCase{"CtrlRightToNextLine", "abc\r\n  def", 0, 1, true, {key::kCtrlRight}, "abc|  def", 1, 2},
        KeyCase{"Home", "abc", 0, 2, true, {key::kHome}, "abc", 0, 0},
        KeyCase{"End", "abc", 0, 0, true, {key::kEnd}, "abc", 0, 3},
        KeyCase{"CtrlHomeFirstLineOfWindow", Lines(40), 30, 1, true, {key::kCtrlHome}, "=", 9, 0},
        KeyCase{"PgDnOneWindow", Lines(50), 1, 0, true, {key::kPgDn}, "=", 23, 0},
        KeyCase{"PgDnToLastLine", Lines(50), 40, 0, true, {key::kPgDn}, "=", 49, 0},
        KeyCase{"PgUpOneWindow", Lines(50), 30, 0, true, {key::kPgUp}, "=", 8, 0},
        KeyCase{"PgUpToFirstLine", Lines(50), 10, 1, true, {key::kPgUp}, "=", 0, 1},
        KeyCase{"CtrlPgUp", "abc\r\ndef", 1, 2, true, {key::kCtrlPgUp}, "abc|def", 0, 0},
        KeyCase{"CtrlPgDn", "abc\r\ndefg", 0, 1, true, {key::kCtrlPgDn}, "abc|defg", 1, 4},
        KeyCase{"EnterSplitsInInsertMode", "abcd\r\nx", 0, 2, true, {key::kEnter}, "ab|cd|x", 1, 0},
        KeyCase{"EnterAddsLineAtEndInOverwrite", "ab", 0, 1, false, {key::kEnter}, "ab|", 1, 0},
        KeyCase{"EnterMovesDownInOverwrite", "ab\r\ncd", 0, 1, false, {key::kEnter}, "ab|cd", 1, 0},
        KeyCase{"DelCharacter", "abc", 0, 1, true, {key::kDel}, "ac", 0, 1},
        KeyCase{"DelAtEndJoinsNextLine", "ab\r\ncd\r\ne", 0, 2, true, {key::kDel}, "abcd|e", 0, 2},
        KeyCase{"DelAfterEndFillsSpaces", "ab\r\ncd", 0, 4, true, {key::kDel}, "ab  cd", 0, 4},
        KeyCase{"DelAtEndOfText", "ab", 0, 2, true, {key::kDel}, "ab", 0, 2},
        KeyCase{"BackspaceCharacter", "abc", 0, 2, true, {key::kBackspace}, "ac", 0, 1},
        KeyCase{"BackspaceJoinsDroppingOneSpace", "ab  \r\ncd", 1, 0, true, {key::kBackspace}, "ab cd", 0, 3},
        KeyCase{"BackspaceAtStartOfText", "ab", 0, 0, true, {key::kBackspace}, "ab", 0, 0},
        KeyCase{"TabInsertsInInsertMode", "ab", 0, 1, true, {key::kTab}, "a    b", 0, 5},
        KeyCase{"TabMovesInOverwrite", "abcdefgh", 0, 1, false, {key::kTab}, "abcdefgh", 0, 5},
        KeyCase{"TabAtEndInOverwriteAddsSpaces", "ab", 0, 2, false, {key::kTab}, "ab    ", 0, 6},
        KeyCase{"TabAtColumn151", std::string(150, 'x'), 0, 150, true, {key::kTab},
                std::string(150, 'x') + "    ", 0, 154},
        KeyCase{"TabAtColumn152DoesNothing", std::string(151, 'x'), 0, 151, true, {key::kTab},
                std::string(151, 'x'), 0, 151},
        KeyCase{"CtrlYDeletesLine", "ab\r\ncd\r\nef", 1, 1, true, {kCtrlY}, "ab|ef", 1, 1},
        KeyCase{"CtrlYEmptiesLastLine", "ab\r\ncd", 1, 1, true, {kCtrlY}, "ab|", 1, 1},
        KeyCase{"CtrlYEmptiesOnlyLine", "ab", 0, 0, true, {kCtrlY}, "", 0, 0},
        // The line before a deleted hard line keeps its line end.
        KeyCase{"CtrlYAfterSoftPieceKeepsLineEnd", std::string(200, 'x') + "\r\nnext", 1, 0, true, {kCtrlY},
                std::string(160, 'x') + "|next", 1, 0},
        KeyCase{"TypeInserts", "ac", 0, 1, true, {'b'}, "abc", 0, 2},
        KeyCase{"TypeOverwrites", "axc", 0, 1, false, {'b'}, "abc", 0, 2},
        KeyCase{"TypeAfterEndFillsSpaces", "a", 0, 3, false, {'b'}, "a  b", 0, 4},
        KeyCase{"TypePolishLetter", "", 0, 0, true, {0xA5}, "\xA5", 0, 1},
        KeyCase{"CtrlBackspaceNothing", "ab", 0, 1, true, {key::kCtrlBackspace}, "ab", 0, 1},
        KeyCase{"TypingWrapsAtLastSpace", k160, 0, 160, true, {'c'},
                std::string(100, 'a') + " ~|" + std::string(59, 'b') + "c", 1, 60},
        KeyCase{"TypingWrapsInsideLineCursorFollows", k160, 0, 0, true, {'c'},
                "c" + std::string(100, 'a') + " ~|" + std::string(59, 'b'), 0, 1},
        KeyCase{"JoinThatOverflowsWraps", std::string(120, 'a') + "\r\n" + std::string(60, 'b'), 0, 120, true,
                {key::kDel}, std::string(120, 'a') + std::string(40, 'b') + "~|" +
                std::string(20, 'b'), 0, 120}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// With no space to break at, the line is cut at 160. Text() joins the soft pieces back into one
// line without CR LF.
TEST(MemoWidgetTest, TypingTwoHundredCharactersGivesLinesOf160And40AndOneLineOfText) {
  console::HeadlessSession session;
  console::Entry().insert = true;
  MemoEditor editor("", EditorWindow());
  for (int i = 0; i < 200; ++i) editor.HandleKey('x');
  EXPECT_EQ(Shape(editor.lines()), std::string(160, 'x') + "~|" + std::string(40, 'x'));
  EXPECT_EQ(editor.line(), 1u);
  EXPECT_EQ(editor.column(), 40u);
  EXPECT_EQ(editor.Text(), std::string(200, 'x'));
}

// Ins flips the shared insert setting and sets the cursor shape: 2 in overwrite, 1 in insert.
TEST(MemoWidgetTest, InsSwitchesTheGlobalSettingAndTheCursorShape) {
  console::HeadlessSession session;
  console::Entry().insert = true;
  MemoEditor editor("ab", EditorWindow());
  editor.HandleKey(key::kIns);
  EXPECT_FALSE(console::Entry().insert);
  EXPECT_EQ(console::CursorShape(), 2);
  editor.HandleKey(key::kIns);
  EXPECT_TRUE(console::Entry().insert);
  EXPECT_EQ(console::CursorShape(), 1);
}

// Ctrl-End and Alt-W make HandleKey return false, which tells the caller's loop that editing is
// over.
TEST(MemoWidgetTest, SaveExitKeysEndTheEditing) {
  console::HeadlessSession session;
  MemoEditor editor("ab", EditorWindow());
  EXPECT_FALSE(editor.HandleKey(key::kCtrlEnd));
  EXPECT_FALSE(editor.HandleKey(key::kAltW));
}

TEST(MemoWidgetTest, WindowScrollsSidewaysAndDownToFollowTheCursor) {
  console::HeadlessSession session;
  std::string text = std::string(70, 'a') + "0123456789" + "\r\n" + Lines(30);
  MemoEditor editor(text, EditorWindow());
  editor.HandleKey(key::kEnd);  // column 80 (from 0): two beyond the 78 shown
  editor.Draw();
  editor.PlaceCursor();
  EXPECT_EQ(editor.left_column(), 3u);
  EXPECT_EQ(session.backend().Row(1).substr(1, 78), std::string(67, 'a') + "0123456789 ");
  EXPECT_EQ(session.backend().cursor_col(), 78);
  editor.HandleKey(key::kCtrlPgDn);
  editor.Draw();
  editor.PlaceCursor();
  // The text has 31 lines, and the last, index 30, holds "29". With top 9 it sits on row 1 + 30 -
  // 9 = 22, and the short line brings left_column back to 0.
  EXPECT_EQ(editor.top_line(), 9u);  // line 31 (from 1) on the window's last row
  EXPECT_EQ(session.backend().cursor_row(), 22);
  EXPECT_EQ(session.backend().Row(22).substr(1, 3), "29 ");
  EXPECT_EQ(editor.left_column(), 0u);
}

// --- The key hook -----------------------------------------------------------------

struct Call {
  // One recorded hook call: the mode and the cursor position as the hook received them, plus the
  // key last read at that moment.
  int mode, line, column, last_key;
};

class MemoHookTest : public ::testing::Test {
 protected:
  void SetUp() override { console::Entry().insert = true; }
  // Runs the widget on text with a hook that records every call and answers
  // from answer(mode, last key).
  std::string Run(std::string_view text, std::function<int(int mode, int last_key)> answer) {
    MemoOptions o = EditorWindow();
    // Each call records LastKey() before answering, so a test can tell which key a mode-1 or
    // mode-2 call belongs to.
    o.hook = [&, answer](int mode, int line, int column) {
      calls_.push_back({mode, line, column, console::LastKey()});
      return answer(mode, console::LastKey());
    };
    return console::MemoEdit(text, o);
  }
  // Just the modes, in call order.
  std::vector<int> Modes() const {
    std::vector<int> m;
    for (const Call& c : calls_) m.push_back(c.mode);
    return m;
  }
  console::HeadlessSession session_;
  std::vector<Call> calls_;
};

TEST_F(MemoHookTest, InitUntilZeroThenUnchangedThenChanged) {
  int inits = 0;
  session_.backend().PushKeys({'a', key::kCtrlEnd});
  // The init call repeats while the hook answers nonzero. inits reaches 1 and 2 with the answer 7,
  // then 3 with 0, giving three mode-3 calls. 'a' is reported in mode 1 while the text is still as
  // loaded. Ctrl-End is reported in mode 2, after 'a' changed the text.
  std::string out = Run("xy", [&](int mode, int) { return mode == 3 && ++inits < 3 ? 7 : 0; });
  EXPECT_EQ(out, "axy");
  EXPECT_EQ(Modes(), (std::vector<int>{3, 3, 3, 1, 2}));
  // The hook gets the line counted from 1 but the column counted from 0.
  EXPECT_EQ(calls_[0].line, 1);
  EXPECT_EQ(calls_[0].column, 0);
  EXPECT_EQ(calls_[3].last_key, 'a');
  EXPECT_EQ(calls_[4].column, 1);
}

TEST_F(MemoHookTest, IdleCallOnlyWhenNoKeyIsWaiting) {
  session_.backend().PushKey('a');
  // Ctrl-End arrives at time 5, leaving the queue empty after 'a', so the widget has to wait and
  // makes an idle call.
  session_.backend().PushKeyAt(5, key::kCtrlEnd);
  Run("", [](int, int) { return 0; });
  // 'a' is waiting at the start: no idle call before it; Ctrl-End is not.
  EXPECT_EQ(Modes(), (std::vector<int>{3, 1, 0, 2}));
  EXPECT_EQ(calls_[2].last_key, 'a');
}

TEST_F(MemoHookTest, ResultsReplaceOrIgnoreTheKey) {
  // 'q' becomes Ctrl-Y (25), 'w' ends the editing (23), 'z' answers 100:
  // ignored; F5 and Ctrl-Enter are ignored by default handling.
  session_.backend().PushKeys({'a', 'z', key::kF5, key::kCtrlEnter, 'b', 'q', 'c', 'w'});
  std::string out = Run("line1\r\nline2", [](int mode, int last) {
    // Idle and init calls answer 0, so only the calls for keys steer the editing.
    if (mode == 0 || mode == 3) return 0;
    if (last == 'q') return 25;
    if (last == 'w') return 23;
    if (last == 'z') return 100;
    return 0;
  });
  // "ab" typed, the line deleted by 'q', then "c" typed in column 3 of the next.
  EXPECT_EQ(out, "licne2");
}

TEST_F(MemoHookTest, AltWResultEndsTheEditing) {
  session_.backend().PushKeys({'a', 'e'});
  // Only 'e' gets the answer the test names after Alt-W. 'a' is typed first, and the editing ends
  // without 'e' being typed.
  std::string out = Run("x", [](int mode, int last) { return mode != 0 && mode != 3 && last == 'e' ? 273 : 0; });
  EXPECT_EQ(out, "ax");
}

// Alt-K neither runs its action nor gets typed. F1 and 'x' run theirs, and only 'y' reaches the
// text.
TEST_F(MemoHookTest, OnlyKeysUpTo256ReachHotKeys) {
  int alt_k = 0, f1 = 0, x = 0;
  console::SetHotKey(key::kAltK, [&] { ++alt_k; });
  console::SetHotKey(key::kF1, [&] { ++f1; });
  console::SetHotKey('x', [&] { ++x; });
  session_.backend().PushKeys({key::kAltK, key::kF1, 'x', 'y', key::kCtrlEnd});
  std::string out = Run("", [](int, int) { return 0; });
  EXPECT_EQ(alt_k, 0);
  EXPECT_EQ(f1, 1);
  EXPECT_EQ(x, 1);  // the bound key runs its action instead of being typed
  EXPECT_EQ(out, "y");
}

TEST_F(MemoHookTest, WithoutHookEveryKeyIsHandledByDefault) {
  // With no hook, Esc falls to default handling and is dropped. 'a' and 'b' are typed, and Alt-W
  // ends the editing.
  session_.backend().PushKeys({'a', key::kEsc, 'b', key::kAltW});
  MemoOptions o = EditorWindow();
  EXPECT_EQ(console::MemoEdit("", o), "ab");  // Esc is no key of the widget
}

}  // namespace
