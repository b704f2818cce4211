#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless_session.h"

namespace skelbo2::console {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  platform::HeadlessBackend& kb() { return session_.backend(); }
  HeadlessSession session_;
};

TEST_F(KeyboardTest, RingKeeps49KeysAndLosesThe50th) {
  for (int i = 1; i <= 50; ++i) kb().PushKey(100 + i);
  EXPECT_EQ(NextKey(), 101);  // looking pulls all typed keys into the ring
  for (int i = 1; i <= 49; ++i) ASSERT_EQ(ReadKey(), 100 + i);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(LastKey(), 149);
  kb().PushKey(7);  // room again
  EXPECT_EQ(ReadKey(), 7);
}

TEST_F(KeyboardTest, StuffingEmptiesFirstAndKeepsOrderWithTypedKeys) {
  kb().PushKeys({'a', 'b'});
  StuffKeys("\x1b");  // discards the keys already typed
  EXPECT_EQ(NextKey(), 27);
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(ReadKey(), 0);

  StuffKeys("x;y");
  kb().PushKey('t');  // typed after the stuffing: comes after it
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(ReadKey(), 13);  // ';' is Enter
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(ReadKey(), 't');

  kb().PushKey('q');
  StuffKeys();  // without text: only empties
  EXPECT_EQ(ReadKey(), 0);

  std::string long_text(500, 'k');  // stuffed text has no length limit
  StuffKeys(long_text + "\xbe");
  for (int i = 0; i < 500; ++i) ASSERT_EQ(ReadKey(), 'k');
  EXPECT_EQ(ReadKey(), 0xBE);  // bytes above 127 keep their value
}

TEST_F(KeyboardTest, StuffedMarkerTakesOneRingPlace) {
  StuffKeys("s");
  for (int i = 0; i < 50; ++i) kb().PushKey('0' + i % 10);
  EXPECT_EQ(ReadKey(), 's');
  int typed = 0;
  while (ReadKey() != 0) ++typed;
  EXPECT_EQ(typed, 48);

  // Once its text is read the marker's place is free again: 49 typed keys fit.
  StuffKeys("s");
  EXPECT_EQ(ReadKey(), 's');
  for (int i = 0; i < 50; ++i) kb().PushKey('0' + i % 10);
  typed = 0;
  while (ReadKey() != 0) ++typed;
  EXPECT_EQ(typed, 49);
}

TEST_F(KeyboardTest, WaitsRunOnTheVirtualClock) {
  EXPECT_EQ(ReadKey(), 0);  // no wait
  EXPECT_EQ(Clock(), 0);

  kb().PushKey('z');
  EXPECT_EQ(ReadKey(1), 'z');
  EXPECT_EQ(LastKey(), 'z');
  EXPECT_EQ(ReadKey(1), 0);  // time-out
  EXPECT_DOUBLE_EQ(Clock(), 1);
  EXPECT_EQ(LastKey(), 'z');  // a read that returns 0 leaves the last key

  EXPECT_EQ(ReadKey(0.5), 0);
  EXPECT_DOUBLE_EQ(Clock(), 1.5);

  kb().PushKeyAt(4.5, key::kF5);  // arrives during a 20-second pause
  EXPECT_EQ(Pause(20), key::kF5);
  EXPECT_DOUBLE_EQ(Clock(), 4.5);

  kb().PushKeyAt(100, key::kEsc);  // wait 0: without limit
  EXPECT_EQ(ReadKey(0), key::kEsc);
  EXPECT_DOUBLE_EQ(Clock(), 100);

  EXPECT_THROW(ReadKey(0), platform::HeadlessStarved);  // nothing scripted: no hang
}

TEST_F(KeyboardTest, IdleHookSeesTheScreenWhileWaiting) {
  WriteAt(0, 0, "prompt");
  std::string seen;
  kb().SetIdleHook([&] {
    seen = kb().RowUtf8(0);
    kb().PushKey(key::kEnter);
  });
  EXPECT_EQ(ReadKey(0), key::kEnter);
  EXPECT_EQ(seen, "prompt");
  EXPECT_GT(kb().presents(), 0);
}

TEST_F(KeyboardTest, ClicksReachOnlyReadEvent) {
  kb().PushClick(3, 4);
  kb().PushKey('k');
  EXPECT_EQ(NextKey(), 'k');
  InputEvent e = ReadEvent(std::nullopt);
  EXPECT_EQ(e, InputEvent::Click(3, 4));
  EXPECT_EQ(ReadEvent(std::nullopt), InputEvent::Key('k'));
  EXPECT_TRUE(kb().mouse_enabled());

  kb().PushClick(1, 1);
  kb().PushKeyAt(2, 'm');
  EXPECT_EQ(ReadKey(5), 'm');  // the click is passed over
  EXPECT_FALSE(kb().mouse_enabled());
  EXPECT_EQ(ReadEvent(1.0).code, 0);
}

TEST_F(KeyboardTest, HotKeysBindAndUnbind) {
  int runs = 0;
  EXPECT_FALSE(SetHotKey(key::kAltK, [&] { ++runs; }));
  HotKey(key::kAltK)();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(static_cast<bool>(SetHotKey(key::kAltK)));
  EXPECT_FALSE(HotKey(key::kAltK));
  kb().PushKey(key::kAltK);
  EXPECT_EQ(ReadKey(), key::kAltK);  // read key never runs hot keys
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace skelbo2::console
