// DRUKOWAC and MOJSET_LPT on the headless console: the prompt's layout, the
// keys, the port menu, and readiness against a private cupsd.
#include "print/printer_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "core/runtime.h"
#include "print/print_test_fixture.h"

namespace skelbo2::print {
namespace {

namespace key = platform::key;

class DrukowacTest : public testing::PrintTest {
 protected:
  std::string& MLpt() { return core::rt().suite().printer_port; }
  // The screen while Drukowac waits for its first key, then that key.
  void AtFirstWait(std::string* screen, int answer) {
    backend().SetIdleHook([this, screen, answer] {
      if (screen->empty()) *screen = backend().ScreenUtf8();
      backend().PushKey(answer);
    });
  }
};

TEST_F(DrukowacTest, PromptLayoutAndColours) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  std::string screen;
  backend().SetIdleHook([&] {
    screen = backend().ScreenUtf8();
    EXPECT_EQ(backend().cursor_shape(), 0);
    backend().PushKey('x');
  });
  EXPECT_TRUE(Drukowac());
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

TEST_F(DrukowacTest, SpaceTypedAheadGoesOnAtOnceAndStaysInTheBuffer) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  backend().PushKey(key::kSpace);
  EXPECT_TRUE(Drukowac());
  EXPECT_EQ(console::NextKey(), key::kSpace);
}

TEST_F(DrukowacTest, SpaceAsTheLastKeyGoesOnAtOnce) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  console::SetLastKey(key::kSpace);
  EXPECT_TRUE(Drukowac());  // a wait would starve the headless console
}

// A spooler of a build that has no printing at all.
class NoPrintingSpooler final : public platform::Spooler {
 public:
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

TEST_F(DrukowacTest, WithoutPrintingSaysSoInsteadOfAskingForThePrinter) {
  NoPrintingSpooler none;
  InstallPrinterDestination(none);
  std::string screen;
  AtFirstWait(&screen, key::kSpace);
  EXPECT_FALSE(Drukowac());
  EXPECT_NE(screen.find(std::string(kNoPrintingMessage)), std::string::npos) << screen;
  EXPECT_EQ(screen.find("PRZYGOTUJ"), std::string::npos) << screen;
  EXPECT_EQ(backend().ScreenUtf8().find(std::string(kNoPrintingMessage)), std::string::npos)
      << "the message window is put back";
}

TEST_F(DrukowacTest, EscCancels) {
  backend().PushKey(key::kEsc);
  EXPECT_FALSE(Drukowac());
  EXPECT_EQ(console::LastKey(), key::kEsc);
}

TEST_F(DrukowacTest, ReadinessFollowsTheDefaultQueue) {
  ASSERT_TRUE(Cups().AddQueue("Biuro", true));
  backend().PushKey('x');
  EXPECT_TRUE(Drukowac());
  for (auto spoil : {&testkit::PrivateCupsd::StopQueue, &testkit::PrivateCupsd::RejectJobs,
                     &testkit::PrivateCupsd::RemoveQueue}) {
    ASSERT_TRUE(Cups().RemoveQueue("Biuro") || true);
    ASSERT_TRUE(Cups().AddQueue("Biuro", true));
    ASSERT_TRUE((Cups().*spoil)("Biuro"));
    backend().PushKeys({'x', 'y'});  // the prompt's key, then the retry's
    EXPECT_FALSE(Drukowac());
    EXPECT_NE(backend().RowUtf8(17).find("DRUKARKA NIE JEST GOTOWA"), std::string::npos);
  }
}

TEST_F(DrukowacTest, NotReadyShowsTheMessageAndOneRetrySucceedsOnceTheQueueIsReady) {
  Cups();
  std::string message;
  backend().PushKey('x');
  backend().SetIdleHook([&] {
    message = backend().Row(17);
    ASSERT_TRUE(Cups().AddQueue("Biuro", true));
    backend().PushKey('y');
  });
  EXPECT_TRUE(Drukowac());
  EXPECT_EQ(message.substr(39, 25), "DRUKARKA NIE JEST GOTOWA ");
  EXPECT_EQ(backend().AttrAt(17, 39), 0x0F);
}

TEST_F(DrukowacTest, EscAtTheNotReadyMessageCancels) {
  backend().PushKeys({'x', key::kEsc});
  EXPECT_FALSE(Drukowac());
}

TEST_F(DrukowacTest, DrukujTxtOrLpt2MakeThePrinterCountAsReady) {
  backend().PushKey('x');
  Put("DRUKUJ.TXT", "");
  EXPECT_TRUE(Drukowac());
  std::filesystem::remove("DRUKUJ.TXT");
  MLpt() = "LPT2";
  backend().PushKey('x');
  EXPECT_TRUE(Drukowac());
  EXPECT_FALSE(PortOpened("LPT2")) << "without LPT.TXT no port is set";
}

TEST_F(DrukowacTest, TabWithoutLptTxtIsAnOrdinaryKey) {
  backend().PushKeys({key::kTab, key::kEsc});
  EXPECT_FALSE(Drukowac());  // not ready, Esc at the message: no menu took the Esc
  EXPECT_EQ(MLpt(), "");
}

TEST_F(DrukowacTest, TabWithLptTxtOffersThePortMenu) {
  Put("LPT.TXT", "");
  std::string menu;
  backend().PushKey(key::kTab);
  backend().SetIdleHook([&] {
    if (!menu.empty()) return;
    menu = backend().ScreenUtf8();
    backend().PushKeys({key::kDown, key::kEnter});
  });
  EXPECT_TRUE(Drukowac());  // M_LPT now LPT2: ready
  EXPECT_NE(menu.find("1. LPT1"), std::string::npos);
  EXPECT_NE(menu.find("2. LPT2"), std::string::npos);
  EXPECT_EQ(menu.find("PRZYGOTUJ"), std::string::npos) << "the message is erased";
  EXPECT_EQ(MLpt(), "LPT2");
  EXPECT_TRUE(PortOpened("LPT2"));
}

TEST_F(DrukowacTest, EscInThePortMenuChangesNothingButReadinessStillRuns) {
  Put("LPT.TXT", "");
  MLpt() = "LPT2";
  backend().PushKeys({key::kTab, key::kEsc});
  EXPECT_TRUE(Drukowac());  // LPT2 counts as ready
  EXPECT_EQ(MLpt(), "LPT2");
  EXPECT_EQ(console::LastKey(), key::kEsc);  // the dispatcher cancels on it
  EXPECT_TRUE(PortOpened("LPT2"));
}

TEST_F(DrukowacTest, MenuPreselectsTheLastChoice) {
  Put("LPT.TXT", "");
  MLpt() = "LPT2";
  backend().PushKeys({key::kTab, key::kEnter});
  EXPECT_TRUE(Drukowac());
  EXPECT_EQ(MLpt(), "LPT2");
  MLpt() = "x";
  backend().PushKeys({key::kTab, key::kEnter, key::kEsc});
  EXPECT_FALSE(Drukowac());  // item 1 chosen: LPT1 is not ready by itself
  EXPECT_EQ(MLpt(), "LPT1");
}

TEST_F(DrukowacTest, MojsetLptPointsTheDestinationAtThePort) {
  EXPECT_TRUE(MojsetLpt());
  EXPECT_FALSE(print::PrinterFileOpen());
  Put("LPT.TXT", "");
  MLpt() = "LPT1";
  EXPECT_TRUE(MojsetLpt());
  EXPECT_EQ(print::PrinterFileName(), "LPT1");
  MLpt() = "LPT2";
  EXPECT_TRUE(MojsetLpt());
  EXPECT_EQ(print::PrinterFileName(), "LPT2");
  print::SetPrinterFile("");
}

}  // namespace
}  // namespace skelbo2::print
