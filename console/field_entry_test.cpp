/*
 * Tests single-line field entry on a headless console. Each test binds fields to local values with
 * Get, then scripts keys on the backend, either all at once before Read or one at a time from an
 * idle hook that runs while Read waits. Afterwards it checks the stored variables, Read's result,
 * the screen cells and attributes, the cursor and LastKey. Parameterised suites cover numeric
 * typing, editing keys and moving between two fields, with readable test names and printed cases.
 */
#include "console/field_entry.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless_session.h"

namespace skelbo2::console {
namespace {

// Every test gets its own HeadlessSession, so Entry() settings, colours and hot keys start from
// the defaults and a change in one test never reaches another.
class FieldEntry : public ::testing::Test {
 protected:
  platform::HeadlessBackend& kb() { return session_.backend(); }
  // Cells [col, col + n) of a row.
  std::string Cells(int row, int col, int n) { return kb().Row(row).substr(col, n); }

  HeadlessSession session_;
};

// ---- Numeric fields -------------------------------------------------------------

struct NumericCase {
  const char* typed;
  double stored;
};

// Cases are shown by what they mean, not by their bytes.
void PrintTo(const NumericCase& c, std::ostream* os) { *os << '"' << c.typed << "\" stores " << c.stored; }

// A test name from typed text: letters and digits kept, "-" as "Minus".
std::string TypedName(const char* typed) {
  // Parameter names may hold only letters, digits and underscores, so "-5" becomes "TypedMinus5"
  // and "5-" becomes "Typed5Minus".
  std::string name = "Typed";
  for (const char* p = typed; *p; ++p) name += *p == '-' ? std::string("Minus") : std::string(1, *p);
  return name;
}

class NumericTyping : public FieldEntry, public ::testing::WithParamInterface<NumericCase> {};

// The "99" field is two characters wide and holds 0, so it starts as " 0" and the first accepted
// key blanks it.
TEST_P(NumericTyping, StoresTheDigitsOfTheBuffer) {
  core::Value margin = core::Value::Num(0);
  WriteAt(17, 43, "Lewy margines:");
  Get(17, 58, VarHandle::Of(margin), "99", "lewy");
  kb().PushText(GetParam().typed);
  kb().PushKey(key::kEnter);
  EXPECT_TRUE(Read());
  EXPECT_TRUE(margin.is_number());
  EXPECT_EQ(margin.number(), GetParam().stored);
}

// Trace of "123": '1' blanks the buffer and gives "1 ", '2' gives "12" with the cursor held on the
// last position, and '3' is inserted there, pushing the 2 out, so 13 is stored.
INSTANTIATE_TEST_SUITE_P(Cases, NumericTyping,
                         ::testing::Values(NumericCase{"5", 5},     // "5 " loses its blank
                                           NumericCase{"12", 12},   //
                                           NumericCase{"-5", -5},   // "-" makes it negative
                                           NumericCase{"5-", -5},   // wherever it stands
                                           NumericCase{"a7", 7},    // refused keys are dropped
                                           NumericCase{"123", 13}),  // insert: the last falls off
                         [](const auto& info) { return TypedName(info.param.typed); });

TEST_F(FieldEntry, NumericFieldShowsItsValueAndBlanksOnFirstKey) {
  // Slot 2 is the enhanced colour and slot 5 the unselected one; both are taken when Get creates
  // the field.
  SetColour("W/N,W+/B,N/N,N/N,N/W");  // enhanced 0x1F, unselected 0x70
  core::Value lines = core::Value::Num(0);
  Get(24, 28, VarHandle::Of(lines), "99", "ile");
  EXPECT_EQ(Cells(24, 28, 2), " 0");
  // The field is drawn by Get itself, before Read starts.
  EXPECT_EQ(kb().AttrAt(24, 28), ColourSlot(5));
  int step = 0;
  kb().SetIdleHook([&] {
    if (step++ == 0) {
      // Waiting for the first key: the buffer is shown in the enhanced colour.
      EXPECT_EQ(Cells(24, 28, 2), " 0");
      // Column 29 is the second cell of the field, so the whole buffer is in the enhanced colour
      // and not only the cell under the cursor.
      EXPECT_EQ(kb().AttrAt(24, 29), ColourSlot(2));
      kb().PushKey('3');
    } else {
      EXPECT_EQ(Cells(24, 28, 2), "3 ");  // blanks instead of the zero
      kb().PushKey(key::kEnter);
    }
  });
  EXPECT_TRUE(Read());
  EXPECT_EQ(lines.number(), 3);
  // Once stored, the value is drawn again through the picture and shown right-aligned as " 3", no
  // longer as the buffer "3 ".
  EXPECT_EQ(Cells(24, 28, 2), " 3");
  EXPECT_EQ(kb().AttrAt(24, 28), ColourSlot(5));
}

TEST_F(FieldEntry, MovingBeforeTypingKeepsTheNumber) {
  core::Value n = core::Value::Num(42);
  Get(5, 5, VarHandle::Of(n), "999");
  // " 42": End stands on the 2, Backspace takes the 4, "7" goes in before the 2.
  kb().PushKeys({key::kEnd, key::kBackspace, '7', key::kEnter});
  Read();
  // The 7 was not typed at the first position, so the buffer is not blanked: " 2 " becomes " 72",
  // which is stored as 72.
  EXPECT_EQ(n.number(), 72);
}

// ---- Text fields ----------------------------------------------------------------

TEST_F(FieldEntry, BangUpperCasesAsciiLettersOnly) {
  core::Value from = std::string(20, ' ');
  Get(24, 18, VarHandle::Of(from), std::string(20, '!'), "od");
  kb().PushText("ab\xA5z1");  // 0xA5 is a Polish letter
  kb().PushKey(key::kEnter);
  EXPECT_TRUE(Read());
  // The 20-character field holds blanks, so the five inserted characters push five blanks off the
  // end and fifteen stay.
  EXPECT_EQ(from.text(), "AB\xA5Z1" + std::string(15, ' '));
}

TEST_F(FieldEntry, EscPutsTheStartingValueBack) {
  core::Value name = std::string(30, ' ');
  WriteAt(10, 10, "nazwa pliku PDF:");
  Get(10, 27, VarHandle::Of(name), std::string(30, 'X'), "m_pdf");
  kb().PushText("raport");
  kb().PushKey(key::kEsc);
  // Read returns false because nothing was stored; Esc is also left as the last key.
  EXPECT_FALSE(Read());
  EXPECT_EQ(name.text(), std::string(30, ' '));
  EXPECT_EQ(LastKey(), key::kEsc);
  // The starting value is drawn again, so "raport" no longer shows on the screen.
  EXPECT_EQ(Cells(10, 27, 30), std::string(30, ' '));
}

TEST_F(FieldEntry, ReadEndsOnRow23WithTheCursorShapeRestored) {
  SetCursorShape(0);
  core::Value v = "abc";
  Get(3, 3, VarHandle::Of(v));
  kb().SetIdleHook([&] {
    EXPECT_EQ(kb().cursor_shape(), 1);  // shown while waiting, though hidden before
    EXPECT_EQ(kb().cursor_row(), 3);
    EXPECT_EQ(kb().cursor_col(), 3);
    kb().PushKey(key::kEnter);
  });
  EXPECT_FALSE(Read());
  EXPECT_EQ(kb().cursor_row(), 23);
  EXPECT_EQ(kb().cursor_col(), 0);
  // CursorShape reports the shape set before the read, even though the field showed shape 1 while
  // it waited.
  EXPECT_EQ(CursorShape(), 0);
  EXPECT_EQ(LastKey(), key::kEnter);
}

TEST_F(FieldEntry, LongerValueKeepsItsTailBeyondTheField) {
  core::Value v = "abcdefgh";
  Get(3, 3, VarHandle::Of(v), "XXXX");
  kb().PushKeys({'Z', key::kEnter});
  Read();
  // The "XXXX" field edits only "abcd": inserting Z gives "Zabc", the d is lost, and "efgh" beyond
  // the field is stored back unchanged.
  EXPECT_EQ(v.text(), "Zabcefgh");
}

TEST_F(FieldEntry, EmptyListReturnsAtOnce) {
  EXPECT_FALSE(Read());
  EXPECT_EQ(kb().pending(), 0u);
}

struct EditCase {
  const char* name;
  const char* start;
  std::vector<int> keys;
  const char* stored;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditingKeys : public FieldEntry, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditingKeys, ChangeTheBuffer) {
  // Without a picture the field is as long as the starting text, so every case works on a fixed
  // width.
  core::Value v = GetParam().start;
  Get(2, 0, VarHandle::Of(v));
  for (int k : GetParam().keys) kb().PushKey(k);
  kb().PushKey(key::kEnter);
  Read();
  EXPECT_EQ(v.text(), GetParam().stored);
}

// Ctrl-T, Ctrl-U and Ctrl-Y arrive as their ASCII control codes, the letter's place in the
// alphabet.
constexpr int kCtrlT = 20, kCtrlU = 21, kCtrlY = 25;

// Words run to the next blank: from "ab cd ef", Ctrl-Right moves to the c at position 4, and an
// insert there pushes the final f out of the eight-character field.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditingKeys,
    ::testing::Values(
        EditCase{"InsertShiftsRight", "abcd", {'X'}, "Xabc"},
        EditCase{"OverwriteReplaces", "abcd", {key::kIns, 'X', key::kIns}, "Xbcd"},
        EditCase{"TypingAtTheLastPositionStaysThere", "abcd", {key::kEnd, key::kEnd, 'X', 'Y'}, "abcY"},
        EditCase{"BackspaceDeletesLeft", "abcd", {key::kRight, key::kRight, key::kBackspace}, "acd "},
        EditCase{"BackspaceAtFirstDoesNothing", "abcd", {key::kBackspace}, "abcd"},
        EditCase{"DelDeletesAtCursor", "abcd", {key::kRight, key::kDel}, "acd "},
        EditCase{"EndGoesAfterTheLastNonBlank", "ab   ", {key::kEnd, 'X'}, "abX  "},
        EditCase{"EndTwiceGoesToTheLastPosition", "ab   ", {key::kEnd, key::kEnd, key::kIns, 'X', key::kIns}, "ab  X"},
        EditCase{"HomeGoesToTheFirst", "abcd", {key::kEnd, key::kHome, 'X'}, "Xabc"},
        EditCase{"CtrlRightToNextWord", "ab cd ef", {key::kCtrlRight, 'X'}, "ab Xcd e"},
        EditCase{"CtrlLeftToPreviousWord", "ab cd ef", {key::kEnd, key::kCtrlLeft, key::kCtrlLeft, 'X'}, "ab Xcd e"},
        EditCase{"CtrlTDeletesWordAndBlanks", "ab cd ef", {kCtrlT}, "cd ef   "},
        EditCase{"CtrlYDeletesToTheEnd", "ab cd ef", {key::kCtrlRight, kCtrlY}, "ab      "},
        EditCase{"CtrlBackspaceDeletesWordLeft", "ab cd ef", {key::kCtrlRight, key::kCtrlRight, key::kCtrlBackspace}, "ab ef   "},
        EditCase{"CtrlUUndoes", "abcd", {'X', 'Y', kCtrlU}, "abcd"},
        EditCase{"UnknownKeysIgnored", "abcd", {key::kF5, 300, key::kCtrlPgUp}, "abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Scrolling fields -----------------------------------------------------------

TEST_F(FieldEntry, EmailFieldScrollsPastTheTwentySeventhShownPosition) {
  // The field holds 40 characters but shows 30 at a time, from column 8 to column 37.
  core::Value mail = std::string(40, ' ');
  WriteAt(24, 0, "e_mail:");
  // If this bar is still there after every key, nothing was drawn past the 30 shown cells.
  WriteAt(24, 38, "|");  // just right of the 30 shown characters
  Get(24, 8, VarHandle::Of(mail), "@S30 " + std::string(40, 'X'), "mail");
  const std::string typed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";  // 40 characters
  int count = 0;
  kb().SetIdleHook([&] {
    // Before the next key: count characters typed, the cursor at position count + 1.
    int pos = count + 1 > 40 ? 40 : count + 1;
    // The window keeps the cursor within the first 27 shown cells. At pos 28 the first shown
    // position is 28 - 26 = 2, and at pos 40 it is capped at 40 - 30 + 1 = 11.
    int first = std::max(1, std::min(pos - 30 + 4, 40 - 30 + 1));
    std::string buffer = typed.substr(0, count) + std::string(40 - count, ' ');
    EXPECT_EQ(Cells(24, 8, 30), buffer.substr(first - 1, 30)) << count;
    // The cursor stands pos - first cells into the window: after 40 keys this is 8 + 40 - 11 =
    // column 37, the last shown cell.
    EXPECT_EQ(kb().cursor_col(), 8 + pos - first) << count;
    EXPECT_EQ(Cells(24, 38, 1), "|");
    if (count == 26) {
      EXPECT_EQ(first, 1);
    }
    if (count == 27) {
      EXPECT_EQ(first, 2);
    }
    if (count == 40) {
      EXPECT_EQ(first, 11);
        kb().PushKey(key::kEnter);
      return;
    }
    kb().PushKey(static_cast<unsigned char>(typed[count++]));
  });
  EXPECT_TRUE(Read());
  EXPECT_EQ(mail.text(), typed);
  // Without the focus the field shows its first 30 characters.
  EXPECT_EQ(Cells(24, 8, 30), typed.substr(0, 30));
}

// The picture asks for 43 shown characters at column 47, but only 80 - 47 = 33 columns remain, so
// the field is cut at column 79.
TEST_F(FieldEntry, TextFieldDrawsNothingBeyondColumn79) {
  std::string value;
  for (int i = 0; i < 50; ++i) value.push_back(static_cast<char>('A' + i % 26));
  core::Value text = value;
  WriteAt(23, 0, std::string(80, '.'));
  WriteAt(24, 40, "tekst:");
  Get(24, 47, VarHandle::Of(text), "@S43 " + std::string(50, 'X'), "tekst");
  EXPECT_EQ(Cells(24, 47, 33), value.substr(0, 33));
  int step = 0;
  kb().SetIdleHook([&] {
    if (step++ == 0) {
      EXPECT_EQ(Cells(24, 47, 33), value.substr(0, 33));
      EXPECT_EQ(kb().Row(23), std::string(80, '.'));  // nothing wrapped onto other rows
      kb().PushKey(key::kEnd);
    } else {
      // End: after the last non-blank is the last position (50);
      // first shown = max(1, min(50 - 43 + 4, 50 - 43 + 1)) = 8.
      EXPECT_EQ(Cells(24, 47, 33), value.substr(7, 33));
      EXPECT_LE(kb().cursor_col(), 79);
      kb().PushKey(key::kEsc);
    }
  });
  Read();
  // Esc after End leaves the 50-character value exactly as it was.
  EXPECT_EQ(text.text(), value);
}

// ---- Moving through the list ----------------------------------------------------

TEST_F(FieldEntry, UpOnFirstAndDownOnLastKeepTheFocus) {
  // Field names are given in lower case; the seen list expects them upper-cased.
  core::Value a = "    ", b = "    ";
  Get(1, 0, VarHandle::Of(a), "XXXX", "a");
  Get(2, 0, VarHandle::Of(b), "XXXX", "b");
  std::vector<std::string> seen;
  kb().SetIdleHook([&] {
    seen.push_back(CurrentFieldName());
    static const int script[] = {key::kUp, '1', key::kDown, key::kDown, '2', key::kEnter};
    size_t i = seen.size() - 1;
    if (i >= std::size(script)) return;  // starves: the read should have ended
    kb().PushKey(script[i]);
  });
  EXPECT_TRUE(Read());
  // One entry per wait: Up keeps A, '1' stays in A, the first Down moves to B, the second keeps B,
  // then '2' and Enter on the last field end the read.
  EXPECT_EQ((std::vector<std::string>{"A", "A", "A", "B", "B", "B"}), seen);
  EXPECT_EQ(a.text(), "1   ");
  EXPECT_EQ(b.text(), "2   ");
  EXPECT_EQ(CurrentFieldName(), "");
}

struct ListCase {
  const char* name;
  std::vector<int> keys;
  const char* a;  // the two fields' values afterwards, both "    " before
  const char* b;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class TwoFields : public FieldEntry, public ::testing::WithParamInterface<ListCase> {};

// Both fields are four blanks wide, and any value changed in a field is stored when the field is
// left.
TEST_P(TwoFields, MoveAndEnd) {
  core::Value a = "    ", b = "    ";
  Get(1, 0, VarHandle::Of(a), "XXXX");
  Get(2, 0, VarHandle::Of(b), "XXXX");
  for (int k : GetParam().keys) kb().PushKey(k);
  Read();
  EXPECT_EQ(a.text(), GetParam().a);
  EXPECT_EQ(b.text(), GetParam().b);
  EXPECT_EQ(kb().pending(), 0u);  // the read ended with the last key
  EXPECT_EQ(PendingGets(), 0);
}

// In the first case Ctrl-Home returns to the first position of field a, so '3' is inserted before
// the stored 1 and gives "31  ".
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoFields,
    ::testing::Values(
        ListCase{"EnterCtrlHomeTab", {'1', key::kEnter, key::kCtrlHome, '3', key::kTab, '2', key::kEnter}, "31  ", "2   "},
        ListCase{"ShiftTabGoesUp", {key::kDown, '2', key::kShiftTab, '1', key::kEnter, key::kEnter}, "1   ", "2   "},
        ListCase{"EscKeepsFieldsLeftEarlier", {'1', key::kDown, '2', key::kEsc}, "1   ", "    "},
        ListCase{"PgDnStoresAndEnds", {'1', key::kPgDn}, "1   ", "    "},
        ListCase{"PgUpStoresAndEnds", {key::kDown, '2', key::kPgUp}, "    ", "2   "},
        ListCase{"CtrlWStoresAndEnds", {'1', key::kCtrlEnd}, "1   ", "    "}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Global settings ------------------------------------------------------------

TEST_F(FieldEntry, InsStaysSwitchedForTheNextRead) {
  // Insert mode is on by default, so switching it off here is what the next read is expected to
  // keep.
  ASSERT_TRUE(Entry().insert);
  core::Value first = "abcd";
  Get(1, 0, VarHandle::Of(first));
  kb().PushKeys({key::kIns, key::kEnter});
  Read();
  EXPECT_FALSE(Entry().insert);
  EXPECT_EQ(kb().Row(0), std::string(80, ' '));  // no status text while the scoreboard is off

  core::Value second = "abcd";
  Get(1, 0, VarHandle::Of(second));
  kb().PushKeys({'X', key::kEnter});
  Read();
  EXPECT_EQ(second.text(), "Xbcd");  // overwritten, not inserted
}

// With confirm off, typing into the last position of a full field leaves it: '3' lands in the
// second field.
TEST_F(FieldEntry, WithoutConfirmAFullFieldIsLeft) {
  Entry().confirm = false;
  core::Value a = "  ", b = "  ";
  Get(1, 0, VarHandle::Of(a));
  Get(2, 0, VarHandle::Of(b));
  kb().PushKeys({'1', '2', '3', key::kEnter});
  Read();
  EXPECT_EQ(a.text(), "12");
  EXPECT_EQ(b.text(), "3 ");
}

// ---- Hot keys and the field being edited ------------------------------------------

TEST_F(FieldEntry, HotKeySeesTheStoredBufferAndFillsTheField) {
  core::Value margin = core::Value::Num(0);
  Get(17, 58, VarHandle::Of(margin), "99", "lewy");
  std::string name_seen;
  double value_seen = -1;
  // Setting a hot key for Alt-K makes the read run this action instead of treating Alt-K as an
  // editing key.
  SetHotKey(key::kAltK, [&] {
    const ActiveField* f = CurrentRead();
    ASSERT_NE(f, nullptr);
    name_seen = f->name;
    value_seen = f->variable.Get().number();
    WriteAt(0, 0, "calculator");  // whatever the action draws
    f->variable.Set(core::Value::Num(42));
  });
  kb().SetIdleHook([&] {
    // value_seen is still -1 until the action has run, which tells the first wait from the one
    // after the hot key.
    if (value_seen < 0) {
      kb().PushKeys({'7', key::kAltK});
      return;
    }
    EXPECT_EQ(Cells(17, 58, 2), "42");  // reloaded and shown
    kb().PushKey(key::kEnter);
  });
  EXPECT_TRUE(Read());
  EXPECT_EQ(name_seen, "LEWY");
  // '7' blanked the numeric buffer to "7 ", which was stored into the variable before the action
  // ran.
  EXPECT_EQ(value_seen, 7);
  EXPECT_EQ(margin.number(), 42);
  EXPECT_EQ(CurrentRead(), nullptr);
}

// F2 stores the changed buffer "Xabc" into v, yet Esc still restores the value v had when the read
// began.
TEST_F(FieldEntry, EscAfterAHotKeyStillRestoresTheStartingValue) {
  core::Value v = "abcd";
  Get(1, 0, VarHandle::Of(v));
  SetHotKey(key::kF2, [] {});
  kb().PushKeys({'X', key::kF2, key::kEsc});
  Read();
  EXPECT_EQ(v.text(), "abcd");
}

TEST_F(FieldEntry, ClearGetsInsideAReadEndsIt) {
  core::Value a = "    ", b = "    ";
  Get(1, 0, VarHandle::Of(a));
  Get(2, 0, VarHandle::Of(b));
  SetHotKey(key::kF2, [] { ClearGets(); });
  kb().PushKeys({'1', key::kF2});
  // Read returns true because the hot key stored the changed buffer of field a before ClearGets
  // ended the read.
  EXPECT_TRUE(Read());
  EXPECT_EQ(a.text(), "1   ");
  EXPECT_EQ(kb().pending(), 0u);
}

TEST_F(FieldEntry, HandleCanBindAnyStorage) {
  struct Settings {
    std::string name = "ab";
  } settings;
  // The handle bound here edits a struct member through two lambdas instead of a core::Value.
  VarHandle h([&] { return core::Value(settings.name); },
              [&](const core::Value& v) { settings.name = v.text(); });
  Get(1, 0, h, "!!");
  // Ins is pressed again after 'x', so insert mode is back on when this read ends.
  kb().PushKeys({key::kIns, 'x', key::kIns, key::kEnter});
  Read();
  EXPECT_EQ(settings.name, "XB");  // the buffer is the value as "!!" shows it
}

}  // namespace
}  // namespace skelbo2::console
