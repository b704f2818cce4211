/*
 * Tests the retrying open and lock helpers against tables held by another process. It counts
 * pauses with a backend that records the message row at each wait, and checks the time on the
 * virtual clock. The fixture writes firma with two records, plus two work tables whose names
 * suppress the opening message. It attaches the snooping backend before writing text under the
 * message window, so a test can check that the window area is put back.
 */
#include "app/locks.h"

#include <gtest/gtest.h>

#include "console/message_window.h"
#include "platform/lock_offsets.h"
#include "tables/work_areas.h"
#include "testkit/dbf_writer.h"
#include "tests/other_process.h"
#include "tests/station_fixture.h"

namespace skelbo2::app {
using tables::Areas;
namespace {

using testsupport::HeldLock;
using testsupport::OtherProcess;

// Remembers what the message row showed whenever the program paused.
class SnoopingBackend : public platform::HeadlessBackend {
 public:
  std::optional<platform::InputEvent> WaitEvent(double timeout) override {
    // Only a wait with a positive timeout is recorded, so a zero-timeout look for a key does not
    // count as a pause. Row 17 lies inside the message window.
    if (timeout > 0) seen_rows.push_back(RowUtf8(17));  // a pause, not a look
    return HeadlessBackend::WaitEvent(timeout);
  }
  std::vector<std::string> seen_rows;
};

class LocksTest : public testsupport::StationTest {
 protected:
  LocksTest() {
    std::vector<testkit::DbfField> fields = {{"ST", 'C', 10}, {"BMR", 'C', 5}};
    testkit::WriteDbf(Path("firma.dbf"), fields, {{{"1000000000", "03/22"}}, {{"0000000000", "x"}}});
    testkit::WriteDbf(Path("rob/tmp.dbf"), fields, {{{"1", "2"}}});
    testkit::WriteDbf(Path("strukt1.dbf"), fields, {{{"1", "2"}}});
    auto snoop = std::make_unique<SnoopingBackend>();
    snoop_ = snoop.get();
    backend_ = snoop_;
    console::AttachBackend(std::move(snoop));
    // Text under the message window, so that comparing the screen shows whether the saved area
    // came back.
    console::WriteAt(16, 35, "under the window");
  }
  SnoopingBackend* snoop_;
};

TEST_F(LocksTest, SharedOpenSucceedsAtOnceWithoutMessage) {
  std::string before = screen().ScreenUtf8();
  Areas().Select(1);
  EXPECT_TRUE(OpenTableRetrying("firma", "firma", false, 1));
  ASSERT_NE(Areas().Current(), nullptr);
  EXPECT_EQ(Areas().Current()->alias(), "FIRMA");
  // No pause happened: the first shared try succeeded.
  EXPECT_EQ(clock(), 0);
  EXPECT_EQ(screen().ScreenUtf8(), before);
}

TEST_F(LocksTest, ExclusiveOpenRefusedByAnotherStationTriesAndPauses) {
  OtherProcess other("firma.dbf", platform::Share::kShared);
  ASSERT_TRUE(other.ready());
  std::string before = screen().ScreenUtf8();
  Areas().Select(1);
  // The other process shares the file, which is enough to refuse an exclusive open.
  EXPECT_FALSE(OpenTableRetrying("firma", "firma", true, 1));
  EXPECT_EQ(clock(), 1.0);  // one try, one pause of a second
  EXPECT_TRUE(errors_.empty());
  ASSERT_EQ(snoop_->seen_rows.size(), 1u);
  EXPECT_NE(snoop_->seen_rows[0].find("Otwieram plik firma.dbf"), std::string::npos);
  EXPECT_EQ(screen().ScreenUtf8(), before);  // the window area is put back

  EXPECT_FALSE(OpenTableRetrying("firma", "firma", true, 3));
  // Three tries and three pauses add three seconds to the one already spent.
  EXPECT_EQ(clock(), 4.0);
  EXPECT_EQ(Areas().Current(), nullptr);
}

TEST_F(LocksTest, KeyShortensThePauseAndIsConsumed) {
  OtherProcess other("firma.dbf", platform::Share::kExclusive);
  ASSERT_TRUE(other.ready());
  // The key arrives a quarter second into the only pause and ends it there.
  screen().PushKeyAt(0.25, 'x');
  EXPECT_FALSE(OpenTableRetrying("firma", "firma", false, 1));
  EXPECT_EQ(clock(), 0.25);
  EXPECT_EQ(screen().pending(), 0u);
  EXPECT_EQ(console::NextKey(), 0);
}

TEST_F(LocksTest, WorkFilesOpenWithoutMessage) {
  for (const char* name : {"rob\\tmp", "ROB\\TMP", "strukt1", "Strukt1"}) {
    OtherProcess other(std::string(name) + ".dbf", platform::Share::kShared);
    ASSERT_TRUE(other.ready()) << name;
    snoop_->seen_rows.clear();
    // Each name, in either case, still pauses once but shows no opening message.
    EXPECT_FALSE(OpenTableRetrying(name, "w", true, 1));
    ASSERT_EQ(snoop_->seen_rows.size(), 1u);
    EXPECT_EQ(snoop_->seen_rows[0].find("Otwieram"), std::string::npos) << name;
  }
}

TEST_F(LocksTest, MissingTableGoesThroughTheErrorReportAndCountsAsAFailedTry) {
  EXPECT_FALSE(OpenTableRetrying("brak", "brak", false, 2));
  // One report for each try: two tries, each followed by a one-second pause, give two reports and
  // two seconds.
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].subcode, 1001);
  EXPECT_EQ(errors_[0].file_name, "brak.dbf");
  EXPECT_EQ(errors_[0].os_code, 2);
  EXPECT_EQ(clock(), 2.0);
}

TEST_F(LocksTest, LockRecordRetriesForTheGivenSeconds) {
  // The held lock blocks the lock on the current record after the open, while record 2 stays free,
  // as the end of the test shows.
  OtherProcess other("firma.dbf", platform::Share::kShared,
                     HeldLock{platform::locks::kDefaultRecordBase + 1, 1});
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(OpenTableRetrying("firma", "firma", false, 1));
  snoop_->seen_rows.clear();
  EXPECT_FALSE(LockRecordRetrying(20));
  EXPECT_EQ(clock(), 20.0);
  EXPECT_EQ(snoop_->seen_rows.size(), 40u);  // 41 tries, 40 pauses
  EXPECT_TRUE(Areas().Current()->LockedRecords().empty());

  snoop_->seen_rows.clear();
  EXPECT_FALSE(LockRecordRetrying(1));
  // One second gives three tries and two pauses of half a second, taking the clock from 20 to 21.
  EXPECT_EQ(snoop_->seen_rows.size(), 2u);
  EXPECT_EQ(clock(), 21.0);

  Areas().Current()->GoTo(2);  // another record is free: the first try wins
  EXPECT_TRUE(LockRecordRetrying(20));
  EXPECT_EQ(clock(), 21.0);
}

TEST_F(LocksTest, LockTableAndAppendRecord) {
  ASSERT_TRUE(OpenTableRetrying("firma", "firma", false, 1));
  {
    OtherProcess other("firma.dbf", platform::Share::kShared,
                       HeldLock{platform::locks::kDefaultRecordBase + 2, 1});
    ASSERT_TRUE(other.ready());
    // One held record lock blocks the whole-table lock. With the pause before each retry, two
    // half-second pauses make the one second.
    EXPECT_FALSE(LockTableRetrying(1));
    EXPECT_EQ(clock(), 1.0);
  }
  // The other process has ended and its lock is gone, so the first try wins.
  EXPECT_TRUE(LockTableRetrying(1));
  Areas().Current()->Unlock();
  EXPECT_TRUE(AppendRecordRetrying(1));
  // The appended blank record becomes the third record and the current one.
  EXPECT_EQ(Areas().Current()->RecNo(), 3u);
  EXPECT_EQ(Areas().Current()->RecCount(), 3u);
}

TEST_F(LocksTest, NoTableInTheAreaIsAFailureNotACrash) {
  // Area 5 has no table, so each helper returns false before any try.
  Areas().Select(5);
  EXPECT_FALSE(LockRecordRetrying(1));
  EXPECT_FALSE(LockTableRetrying(1));
  EXPECT_FALSE(AppendRecordRetrying(1));
}

}  // namespace
}  // namespace skelbo2::app

// Other stations are this executable started again.
int main(int argc, char** argv) { return skelbo2::testkit::TestMain(argc, argv); }
