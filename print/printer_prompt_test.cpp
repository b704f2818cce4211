// The printer prompt and the port choice on the headless console: the
// prompt's layout, the keys, the port menu, and readiness against a private
// cupsd.
#include "print/printer_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "core/runtime.h"
#include "print/print_test_fixture.h"

namespace skelbo2::print {
namespace {

namespace key = platform::key;

// PrinterPort returns a reference into the runtime's suite settings, so a test can assign it to
// set the port that PromptForPrinter, the port menu and UseChosenPort read, and can read it back
// after a menu choice.
class PrinterPromptTest : public testing::PrintTest {
 protected:
  std::string& PrinterPort() { return core::rt().suite().printer_port; }
  // The screen while PromptForPrinter waits for its first key, then that key.
  void AtFirstWait(std::string* screen, int answer) {
    // The hook runs at every wait, not only the first: the screen is kept only while it is still
    // empty, but answer is pushed each time, so any later wait gets the same key.
    backend().SetIdleHook([this, screen, answer] {
      if (screen->empty()) *screen = backend().ScreenUtf8();
      backend().PushKey(answer);
    });
  }
};

// The hook runs while the prompt waits: it keeps the screen, checks that the cursor is hidden
// (shape 0) during the wait and answers with 'x'. The checks after the call read the live screen,
// so the prompt's windows are still drawn when PromptForPrinter returns true.
TEST_F(PrinterPromptTest, PromptLayoutAndColours) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  std::string screen;
  backend().SetIdleHook([&] {
    screen = backend().ScreenUtf8();
    EXPECT_EQ(backend().cursor_shape(), 0);
    backend().PushKey('x');
  });
  EXPECT_TRUE(PromptForPrinter());
  EXPECT_EQ(backend().Row(17).substr(37, 23), "    PRZYGOTUJ  DRUKARKE");
  EXPECT_EQ(backend().CharAt(15, 30), 0xC9);  // double frame
  EXPECT_EQ(backend().AttrAt(15, 30), 0x70);  // "0/7"
  EXPECT_EQ(backend().AttrAt(17, 41), 0x0F);  // "7+/0"
  EXPECT_EQ(backend().CharAt(18, 37), 0xDA);  // single frame of the key box
  EXPECT_EQ(backend().Row(19).substr(38, 25), "  Wcisnij dowolny klawisz");
  EXPECT_EQ(backend().AttrAt(19, 40), 0x07);
  EXPECT_EQ(backend().CharAt(20, 37), 0xC0);
  EXPECT_EQ(backend().CharAt(20, 65), 0xD9);
  EXPECT_EQ(backend().CharAt(19, 72), 0xBC);  // the outer window ends on row 19
  EXPECT_EQ(console::LastKey(), 'x');
  EXPECT_EQ(backend().cursor_shape(), 0);
}

TEST_F(PrinterPromptTest, SpaceTypedAheadGoesOnAtOnceAndStaysInTheBuffer) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  // The space is already in the buffer when the prompt starts; the check below shows the prompt
  // goes on without taking it.
  backend().PushKey(key::kSpace);
  EXPECT_TRUE(PromptForPrinter());
  EXPECT_EQ(console::NextKey(), key::kSpace);
}

TEST_F(PrinterPromptTest, SpaceAsTheLastKeyGoesOnAtOnce) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  // Only the last key is a space: the buffer is empty and no idle hook is set, so any wait would
  // find no key at all.
  console::SetLastKey(key::kSpace);
  EXPECT_TRUE(PromptForPrinter());  // a wait would starve the headless console
}

// A spooler of a build that has no printing at all.
class NoPrintingSpooler final : public platform::Spooler {
 public:
  // Every query reports no printing and no printer, and SubmitFile fails the test if it is ever
  // reached.
  bool PrintingAvailable() override { return false; }
  std::string DefaultPrinterName() override { return {}; }
  bool DefaultPrinterReady() override { return false; }
  bool PrinterExists(std::string_view) override { return false; }
  int SubmitFile(std::string_view, const std::string&, std::string_view, std::string_view, bool) override {
    ADD_FAILURE() << "a job was submitted";
    return platform::spool::kPrinterNotOpened;
  }
  platform::Result<std::unique_ptr<platform::SpoolFile>> CreateSpoolFile() override {
    return platform::Status::Error(platform::dos::kAccessDenied);
  }
};

TEST_F(PrinterPromptTest, WithoutPrintingSaysSoInsteadOfAskingForThePrinter) {
  NoPrintingSpooler none;
  InstallPrinterDestination(none);
  std::string screen;
  // The idle hook keeps the screen at the message's wait and answers it with a space.
  AtFirstWait(&screen, key::kSpace);
  EXPECT_FALSE(PromptForPrinter());
  EXPECT_NE(screen.find(std::string(kNoPrintingMessage)), std::string::npos) << screen;
  EXPECT_EQ(screen.find("PRZYGOTUJ"), std::string::npos) << screen;
  EXPECT_EQ(backend().ScreenUtf8().find(std::string(kNoPrintingMessage)), std::string::npos)
      << "the message window is put back";
}

TEST_F(PrinterPromptTest, EscCancels) {
  backend().PushKey(key::kEsc);
  EXPECT_FALSE(PromptForPrinter());
  EXPECT_EQ(console::LastKey(), key::kEsc);
}

TEST_F(PrinterPromptTest, ReadinessFollowsTheDefaultQueue) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  backend().PushKey('x');
  EXPECT_TRUE(PromptForPrinter());
  for (auto spoil : {&testkit::PrivateCupsd::StopQueue, &testkit::PrivateCupsd::RejectJobs,
                     &testkit::PrivateCupsd::RemoveQueue}) {
    // The result is ignored through "|| true", so the step passes whether or not the queue still
    // exists from the previous round (after RemoveQueue it does not).
    ASSERT_TRUE(Cups().RemoveQueue("Biuro") || true);
    ASSERT_TRUE(Cups().AddQueue("Biuro", true));
    ASSERT_TRUE((Cups().*spoil)("Biuro"));
    // The prompt takes 'x'; the queue is still spoiled at the retry, so the retry's 'y' ends in
    // false.
    backend().PushKeys({'x', 'y'});  // the prompt's key, then the retry's
    EXPECT_FALSE(PromptForPrinter());
    EXPECT_NE(backend().RowUtf8(17).find("DRUKARKA NIE JEST GOTOWA"), std::string::npos);
  }
}

TEST_F(PrinterPromptTest, NotReadyShowsTheMessageAndOneRetrySucceedsOnceTheQueueIsReady) {
  // Cups() is called before any queue exists, so the first readiness check finds no default queue.
  Cups();
  std::string message;
  backend().PushKey('x');
  // 'x' was pushed before the call, so the first wait is at the not-ready message: the hook keeps
  // row 17, adds a ready default queue while the message waits, then answers 'y' so the retry
  // finds the printer ready.
  backend().SetIdleHook([&] {
    message = backend().Row(17);
    ASSERT_TRUE(Cups().AddQueue("Biuro", true));
    backend().PushKey('y');
  });
  EXPECT_TRUE(PromptForPrinter());
  EXPECT_EQ(message.substr(39, 25), "DRUKARKA NIE JEST GOTOWA ");
  EXPECT_EQ(backend().AttrAt(17, 39), 0x0F);
}

TEST_F(PrinterPromptTest, EscAtTheNotReadyMessageCancels) {
  // 'x' answers the prompt; with no queue the not-ready message follows, and Esc there makes
  // PromptForPrinter return false.
  backend().PushKeys({'x', key::kEsc});
  EXPECT_FALSE(PromptForPrinter());
}

TEST_F(PrinterPromptTest, DrukujTxtOrLpt2MakeThePrinterCountAsReady) {
  backend().PushKey('x');
  // An empty DRUKUJ.TXT in the current folder is enough for readiness with no queue; it is removed
  // before the LPT2 check so that only the port counts there.
  WriteFileBytes("DRUKUJ.TXT", "");
  EXPECT_TRUE(PromptForPrinter());
  std::filesystem::remove("DRUKUJ.TXT");
  PrinterPort() = "LPT2";
  backend().PushKey('x');
  EXPECT_TRUE(PromptForPrinter());
  EXPECT_FALSE(PortOpened("LPT2")) << "without LPT.TXT no port is set";
}

TEST_F(PrinterPromptTest, TabWithoutLptTxtIsAnOrdinaryKey) {
  // Without LPT.TXT no port menu opens: Tab answers the prompt like 'x', readiness fails, and the
  // Esc is taken by the not-ready message, leaving the port empty.
  backend().PushKeys({key::kTab, key::kEsc});
  EXPECT_FALSE(PromptForPrinter());  // not ready, Esc at the message: no menu took the Esc
  EXPECT_EQ(PrinterPort(), "");
}

TEST_F(PrinterPromptTest, TabWithLptTxtOffersThePortMenu) {
  WriteFileBytes("LPT.TXT", "");
  std::string menu;
  backend().PushKey(key::kTab);
  backend().SetIdleHook([&] {
    if (!menu.empty()) return;
    menu = backend().ScreenUtf8();
    // The port is empty, so the menu starts on item 1: Down moves to item 2 and Enter chooses
    // LPT2.
    backend().PushKeys({key::kDown, key::kEnter});
  });
  EXPECT_TRUE(PromptForPrinter());  // M_LPT now LPT2: ready
  EXPECT_NE(menu.find("1. LPT1"), std::string::npos);
  EXPECT_NE(menu.find("2. LPT2"), std::string::npos);
  EXPECT_EQ(menu.find("PRZYGOTUJ"), std::string::npos) << "the message is erased";
  EXPECT_EQ(PrinterPort(), "LPT2");
  EXPECT_TRUE(PortOpened("LPT2"));
}

TEST_F(PrinterPromptTest, EscInThePortMenuChangesNothingButReadinessStillRuns) {
  WriteFileBytes("LPT.TXT", "");
  PrinterPort() = "LPT2";
  // Esc closes the menu with the port unchanged; PromptForPrinter still returns true because LPT2
  // counts as ready, while LastKey stays Esc.
  backend().PushKeys({key::kTab, key::kEsc});
  EXPECT_TRUE(PromptForPrinter());  // LPT2 counts as ready
  EXPECT_EQ(PrinterPort(), "LPT2");
  EXPECT_EQ(console::LastKey(), key::kEsc);  // the dispatcher cancels on it
  EXPECT_TRUE(PortOpened("LPT2"));
}

TEST_F(PrinterPromptTest, MenuPreselectsTheLastChoice) {
  WriteFileBytes("LPT.TXT", "");
  PrinterPort() = "LPT2";
  backend().PushKeys({key::kTab, key::kEnter});
  EXPECT_TRUE(PromptForPrinter());
  EXPECT_EQ(PrinterPort(), "LPT2");
  // A port that names no menu item preselects item 1, so Enter chooses LPT1, which is not ready;
  // the final Esc cancels at the not-ready message.
  PrinterPort() = "x";
  backend().PushKeys({key::kTab, key::kEnter, key::kEsc});
  EXPECT_FALSE(PromptForPrinter());  // item 1 chosen: LPT1 is not ready by itself
  EXPECT_EQ(PrinterPort(), "LPT1");
}

TEST_F(PrinterPromptTest, UseChosenPortPointsTheDestinationAtThePort) {
  // Without LPT.TXT the call still returns true but opens no printer file.
  EXPECT_TRUE(UseChosenPort());
  EXPECT_FALSE(print::PrinterFileOpen());
  WriteFileBytes("LPT.TXT", "");
  PrinterPort() = "LPT1";
  EXPECT_TRUE(UseChosenPort());
  EXPECT_EQ(print::PrinterFileName(), "LPT1");
  PrinterPort() = "LPT2";
  EXPECT_TRUE(UseChosenPort());
  EXPECT_EQ(print::PrinterFileName(), "LPT2");
  // Clears the printer file that the calls above pointed at the port.
  print::SetPrinterFile("");
}

}  // namespace
}  // namespace skelbo2::print
