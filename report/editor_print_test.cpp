// The memo editor's F5: the printer prompt, the exact save and the print,
// with the printer port LPT1 as a file of the test folder and no settings
// (so the dispatcher prints raw to "LPT1").
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/field_entry.h"
#include "print/print_test_fixture.h"
#include "report/editor.h"

using namespace skelbo2;
namespace key = platform::key;

namespace {

class EditorF5Test : public print::testing::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    console::Entry().insert = true;
    std::filesystem::create_directories("txt");
    WriteFileBytes("txt/nota.txt", "text");
    WriteFileBytes("DRUKUJ.TXT", "");  // the printer counts as ready
    backend().SetIdleHook([this] {
      if (steps_.empty()) return;
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
    });
  }
  // Keys typed once the editor is showing.
  void Keys(std::initializer_list<int> codes) {
    for (int code : codes) backend().PushKeyAt(backend().Now() + 1, code);
  }
  // Run when the program waits for a key and none is scripted.
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }

  std::deque<std::function<void()>> steps_;
};

TEST_F(EditorF5Test, TextWithoutFinalCrLfIsSavedExactlyAndPrinted) {
  Keys({key::kEnd, 'x', key::kF5});
  std::string prompt;
  Then([&] {  // the printer prompt
    prompt = backend().RowUtf8(17);
    backend().PushKey(key::kEnter);
  });
  std::string saved, printed;
  Then([&] {  // back in the editor
    saved = ReadFileBytes("txt/nota.txt");
    printed = Port("LPT1");
    backend().PushKey(key::kEsc);
  });
  EXPECT_TRUE(report::EditTextFile("TXT\\NOTA.TXT"));
  EXPECT_NE(prompt.find("PRZYGOTUJ  DRUKARKE"), std::string::npos) << prompt;
  EXPECT_EQ(saved, "textx");
  EXPECT_EQ(printed, "\r\ntextx");
  EXPECT_EQ(ReadFileBytes("txt/nota.txt"), "textx\r\n");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EditorF5Test, EscAtThePrinterPromptWritesAndPrintsNothingAndTheEditorGoesOn) {
  Keys({key::kEnd, 'x', key::kF5});
  Then([&] { backend().PushKey(key::kEsc); });  // at the printer prompt
  std::string saved;
  Then([&] {
    saved = ReadFileBytes("txt/nota.txt");
    backend().PushKeys({'y', key::kEsc});
  });
  report::EditTextFile("TXT\\NOTA.TXT");
  EXPECT_EQ(saved, "text");
  EXPECT_FALSE(PortOpened("LPT1"));
  EXPECT_EQ(ReadFileBytes("txt/nota.txt"), "ytextx\r\n");  // the widget started again at the start
}

// A text that could not be saved is not printed: the paper would show the
// file as it was before.
TEST_F(EditorF5Test, TextThatCannotBeSavedIsNotPrinted) {
  Keys({'x', key::kF5});
  Then([&] {  // the printer prompt; the folder is gone by now
    std::filesystem::remove_all("txt");
    backend().PushKey(key::kEnter);
  });
  Then([&] { backend().PushKey(key::kEsc); });
  report::EditTextFile("TXT\\NOTA.TXT");
  EXPECT_FALSE(PortOpened("LPT1"));
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(errors_[0].subcode, 2014);  // the create error of the save
}

}  // namespace
