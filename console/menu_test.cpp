/*
 * Runs MenuTo over two prompts that the PortMenu fixture places at rows 16 and 17, column 48. A
 * table of starting values and key sequences checks each choice. Single tests cover a text start
 * value, the highlight, wrap off, a hot key and a menu with no prompts. The highlighted prompt is
 * found by the attribute of its first cell.
 */
#include "console/menu.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless_session.h"

namespace skelbo2::console {
namespace {

class PortMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    SetColour("W/N,W+/B");  // enhanced 0x1F, to tell the highlight apart
    AddPrompt(16, 48, "1. LPT1");
    AddPrompt(17, 48, "2. LPT2");
  }
  platform::HeadlessBackend& kb() { return session_.backend(); }
  // The prompt the menu highlights, 0 when none.
  int Highlighted() {
    for (int i = 0; i < 2; ++i)
      if (kb().AttrAt(16 + i, 48) == 0x1F) return i + 1;
    return 0;
  }

  HeadlessSession session_;
};

struct MenuCase {
  const char* name;
  double initial;
  std::vector<int> keys;
  int chosen;
};

// Shown by the case's name, not its bytes.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class PortMenuKeys : public PortMenu, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(PortMenuKeys, Choose) {
  core::Value choice = core::Value::Num(GetParam().initial);
  // Every key is queued before the menu starts, and each case must consume all of them.
  for (int k : GetParam().keys) kb().PushKey(k);
  EXPECT_EQ(MenuTo(VarHandle::Of(choice)), GetParam().chosen);
  EXPECT_EQ(choice.number(), GetParam().chosen);
  EXPECT_EQ(kb().pending(), 0u);
  EXPECT_EQ(kb().cursor_row(), 23);
  EXPECT_EQ(kb().cursor_col(), 0);
}

// Wrap is on in these cases, so Down from 2 gives 1 and Up from 1 gives 2. 'x' begins neither
// prompt, since both start with a digit, so it is ignored like F5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortMenuKeys,
    ::testing::Values(MenuCase{"OneChoosesAtOnce", 2, {'1'}, 1},
                      MenuCase{"TwoChoosesAtOnce", 1, {'2'}, 2},
                      MenuCase{"DownOnTheLastWraps", 2, {key::kDown, key::kEnter}, 1},
                      MenuCase{"UpOnTheFirstWraps", 1, {key::kUp, key::kEnter}, 2},
                      MenuCase{"RightAndLeftMove", 1, {key::kRight, key::kRight, key::kLeft, key::kPgDn}, 2},
                      MenuCase{"HomeAndEnd", 1, {key::kEnd, key::kHome, key::kPgUp}, 1},
                      MenuCase{"EscGivesZero", 2, {key::kDown, key::kEsc}, 0},
                      MenuCase{"UnknownKeysIgnored", 1, {'x', key::kF5, key::kEnter}, 1},
                      MenuCase{"BelowOneStartsOnTheFirst", -3, {key::kEnter}, 1},
                      MenuCase{"AboveTheCountStartsOnTheLast", 9, {key::kEnter}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortMenu, TextChoiceStartsOnTheFirst) {
  // A text is no number, so the menu starts on prompt 1.
  core::Value choice = "LPT2";
  kb().PushKey(key::kEnter);
  EXPECT_EQ(MenuTo(VarHandle::Of(choice)), 1);
}

TEST_F(PortMenu, DrawsTheCurrentPromptInTheEnhancedColour) {
  core::Value choice = core::Value::Num(2);
  std::vector<int> seen;
  // The idle hook runs each time the menu waits on an empty queue. The first wait sees prompt 2
  // and queues Down, which wraps to 1. The second wait sees 1 and queues Esc.
  kb().SetIdleHook([&] {
    seen.push_back(Highlighted());
    if (seen.size() == 1) kb().PushKey(key::kDown);
    else kb().PushKey(key::kEsc);
  });
  SetCursorShape(1);
  EXPECT_EQ(MenuTo(VarHandle::Of(choice)), 0);
  EXPECT_EQ((std::vector<int>{2, 1}), seen);
  EXPECT_EQ(kb().AttrAt(17, 48), StandardColour());  // the one left behind
  EXPECT_EQ(kb().Row(16).substr(48, 7), "1. LPT1");
  EXPECT_EQ(CursorShape(), 1);
  EXPECT_TRUE(PendingPrompts().empty());
}

TEST_F(PortMenu, WithoutWrapTheEndsStay) {
  Entry().wrap = false;
  core::Value choice = core::Value::Num(2);
  // With wrap off, Down on the last prompt stays on 2.
  kb().PushKeys({key::kDown, key::kEnter});
  EXPECT_EQ(MenuTo(VarHandle::Of(choice)), 2);
}

TEST_F(PortMenu, HotKeyRunsAndTheChoiceIsTakenFromTheVariable) {
  core::Value choice = core::Value::Num(1);
  double during = 0;
  SetHotKey(key::kF2, [&] {
    during = choice.number();
    choice = core::Value::Num(2);
  });
  // Down goes to 2 and the second Down wraps to 1. F2 then reads 1 and sets 2, so Enter chooses 2.
  kb().PushKeys({key::kDown, key::kDown, key::kF2, key::kEnter});
  EXPECT_EQ(MenuTo(VarHandle::Of(choice)), 2);
  EXPECT_EQ(during, 1);  // Down, Down wrapped back to 1
}

TEST(Menu, WithoutPromptsReturnsZero) {
  // No prompt is pending, so MenuTo returns 0 without reading a key.
  HeadlessSession session;
  core::Value choice = core::Value::Num(1);
  EXPECT_EQ(MenuTo(VarHandle::Of(choice)), 0);
}

}  // namespace
}  // namespace skelbo2::console
