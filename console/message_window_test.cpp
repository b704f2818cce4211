#include "console/message_window.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless_session.h"

namespace skelbo2::console {
namespace {

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A busy screen under the window, in colours of its own.
    SetColour("GR/B,W+/G,R/N,N/R,B/W");
    for (int r = 0; r < 25; ++r) WriteAt(r, 0, std::string(80, static_cast<char>('a' + r)));
    SetPos(3, 7);
    screen_before_ = SaveRect();
    colours_before_ = GetColour();
  }
  // The first cell (character or attribute) that differs from the screen
  // before, as "row,column"; "" when every cell is as it was.
  std::string FirstChangedCell() {
    const std::string now = SaveRect();
    for (size_t i = 0; i < now.size(); i += 2)
      if (now.compare(i, 2, screen_before_, i, 2) != 0)
        return std::to_string(i / 2 / 80) + "," + std::to_string(i / 2 % 80);
    return "";
  }
  void ExpectScreenAsBefore() {
    EXPECT_EQ(FirstChangedCell(), "");
    EXPECT_EQ(GetColour(), colours_before_);
    EXPECT_EQ(Row(), 3);
    EXPECT_EQ(Col(), 7);
  }
  platform::HeadlessBackend& screen() { return session_.backend(); }

  HeadlessSession session_;
  std::string screen_before_, colours_before_;
};

TEST_F(MessageWindowTest, StayingFormLeavesTheWindowAndReturnsAtOnce) {
  EXPECT_TRUE(ShowMessageStaying("PROSZE CZEKAC"));
  EXPECT_EQ(Clock(), 0);
  EXPECT_EQ(screen().Row(17).substr(45, 13), "PROSZE CZEKAC");
  EXPECT_EQ(screen().RowUtf8(15).substr(0, 30), std::string(30, 'p'));
  EXPECT_EQ(screen().Row(15).substr(30, 43),
            "\xC9" + std::string(41, '\xCD') + "\xBB");
  EXPECT_EQ(screen().Row(19).substr(30, 43), "\xC8" + std::string(41, '\xCD') + "\xBC");
  EXPECT_EQ(screen().Row(16).substr(30, 43), "\xBA" + std::string(41, ' ') + "\xBA");
  EXPECT_EQ(screen().AttrAt(15, 30), 0x70);
  EXPECT_EQ(screen().AttrAt(17, 72), 0x70);
  EXPECT_EQ(screen().AttrAt(17, 45), 0x0F);
  EXPECT_EQ(screen().AttrAt(17, 44), 0x07);  // cleared in the default colour
  EXPECT_EQ(screen().Row(20), std::string(80, 'u'));  // the saved extra row is not drawn on
  EXPECT_EQ(GetColour(), colours_before_);
  EXPECT_EQ(Row(), 3);
  EXPECT_EQ(Col(), 7);

  ShowMessageStaying("also");  // the empty text stays too
  EXPECT_EQ(screen().Row(17).substr(49, 4), "also");
  EXPECT_EQ(Clock(), 0);
}

TEST_F(MessageWindowTest, TimedFormsPutTheScreenBack) {
  std::string seen;
  screen().PushKeyAt(0.25, 'x');  // a key ends the wait early and is consumed
  ShowMessage("Musisz zaczekac");
  EXPECT_DOUBLE_EQ(Clock(), 0.25);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(LastKey(), 'x');
  ExpectScreenAsBefore();

  ShowMessage("Musisz zaczekac");  // without a key: one second
  EXPECT_DOUBLE_EQ(Clock(), 1.25);
  ExpectScreenAsBefore();

  ShowWarning("jeden", 1);  // looks like the one-argument form
  EXPECT_DOUBLE_EQ(Clock(), 2.25);
  ExpectScreenAsBefore();

  ShowWarning("dziesiec", 10);
  EXPECT_DOUBLE_EQ(Clock(), 12.25);
  ExpectScreenAsBefore();
}

TEST_F(MessageWindowTest, WindowColoursAndWaitsOfEachForm) {
  struct Case {
    core::Value second;
    uint8_t frame, text;
    double waited;  // seconds, the form's wait (no key comes)
  } cases[] = {
      {core::Value(), 0x70, 0x0F, 1},
      {core::Value::Num(1), 0x70, 0x0F, 1},
      {core::Value::Num(10), 0x4F, 0x0C, 10},
      {core::Value::Num(2.5), 0x4F, 0x0C, 2.5},
      {core::Value::Num(-3), 0x4F, 0x0C, 0},
  };
  for (const auto& c : cases) {
    uint8_t frame = 0, text = 0;
    screen().SetWaitHook([&](double) {
      frame = screen().AttrAt(15, 30);
      text = screen().AttrAt(17, 49);
    });
    double start = Clock();
    ShowMessageAs("TEKS", c.second);
    EXPECT_EQ(frame, c.waited ? c.frame : 0) << c.second.ToDisplay();
    EXPECT_EQ(text, c.waited ? c.text : 0) << c.second.ToDisplay();
    EXPECT_DOUBLE_EQ(Clock() - start, c.waited) << c.second.ToDisplay();
    ExpectScreenAsBefore();
  }
}

TEST_F(MessageWindowTest, AlertWithZeroWaitsForAKey) {
  std::string row;
  uint8_t frame = 0, text = 0;
  screen().SetIdleHook([&] {
    row = screen().RowUtf8(17);
    frame = screen().AttrAt(19, 72);
    text = screen().AttrAt(17, 45);
    screen().PushKeyAt(Clock() + 300, key::kEsc);
  });
  ShowWarning("Brak pliku AS", 0);
  EXPECT_EQ(row.substr(30), "║              Brak pliku AS              ║rrrrrrr");
  EXPECT_EQ(frame, 0x4F);
  EXPECT_EQ(text, 0x0E);
  EXPECT_DOUBLE_EQ(Clock(), 300);
  EXPECT_EQ(LastKey(), key::kEsc);
  EXPECT_EQ(NextKey(), 0);  // the key was consumed
  ExpectScreenAsBefore();
}

// A text wider than the window ("Skopiowano do " and a long name) is drawn
// beyond the frame; the forms that go away take all of it with them.
TEST_F(MessageWindowTest, PassingFormsPutBackTextWiderThanTheWindow) {
  struct Width {
    size_t length;
    int first, last;  // the columns the text is drawn on
  } widths[] = {{41, 31, 71}, {43, 30, 72}, {44, 30, 73}, {64, 20, 79},
                {80, 12, 79}, {122, 0, 79}, {200, 0, 79}};
  struct Form {
    const char* name;
    void (*show)(const std::string&);
  } forms[] = {
      {"ShowMessage", [](const std::string& t) { ShowMessage(t); }},
      {"ShowWarning 10 s", [](const std::string& t) { ShowWarning(t, 10); }},
      {"ShowWarning key", [](const std::string& t) { ShowWarning(t, 0); }},
      {"ShowMessageAs nil", [](const std::string& t) { ShowMessageAs(t, core::Value()); }},
  };
  std::string shown;  // row 17 while the message waited
  screen().SetWaitHook([&](double) { shown = screen().Row(17); });
  screen().SetIdleHook([&] { screen().PushKey(key::kEsc); });
  for (const auto& w : widths) {
    for (const auto& f : forms) {
      SCOPED_TRACE(std::string(f.name) + ", " + std::to_string(w.length) + " characters");
      shown.clear();
      f.show(std::string(w.length, 'T'));
      ASSERT_EQ(shown.size(), 80u);
      EXPECT_EQ(shown.find('T'), static_cast<size_t>(w.first));
      EXPECT_EQ(shown.rfind('T'), static_cast<size_t>(w.last));
      ExpectScreenAsBefore();
    }
  }
}

TEST_F(MessageWindowTest, TextColumnFollowsTheLength) {
  struct Case {
    size_t length;
    int col;
  } cases[] = {{41, 31}, {13, 45}, {12, 45}, {1, 51}, {0, 51}, {51, 26}, {121, 0}, {200, 0}};
  for (const auto& c : cases) {
    std::string text(c.length, 'T');
    ShowMessageStaying(text + "");
    int first = -1;
    std::string row = screen().Row(17);
    for (int col = 0; col < 80; ++col)
      if (row[col] == 'T') {
        first = col;
        break;
      }
    if (c.length == 0) continue;
    EXPECT_EQ(first, c.col) << c.length;
    if (c.col + c.length > 80) {
      EXPECT_EQ(row.substr(c.col), std::string(80 - c.col, 'T'));
    }
    RestoreRect(0, 0, 24, 79, screen_before_);
  }
}

}  // namespace
}  // namespace skelbo2::console
