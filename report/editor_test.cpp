// The memo editor: files as they are loaded and saved, the status row, the
// commands of its key hook, and the output layer's create error.
#include "report/editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "console/field_entry.h"
#include "console/headless_session.h"
#include "console/memo_widget.h"
#include "core/runtime.h"
#include "print/output.h"
#include "print/printer_destination.h"
#include "testkit/temp_folder_test.h"

namespace fs = std::filesystem;
using namespace skelbo2;
namespace key = platform::key;

namespace {

constexpr const char* kFile = "TXT\\NOTA.TXT";  // as the viewer names its copies
constexpr const char* kHostFile = "txt/nota.txt";

class EditTextFileTest : public testkit::TempFolderTest {
 protected:
  void SetUp() override {
    fs::create_directories("txt");
    session_ = std::make_unique<console::HeadlessSession>();
    console::Entry().insert = true;
    core::rt().set_error_handler([this](const core::ErrorRecord& e) {
      errors_.push_back(e);
      return core::ErrorAnswer::kDefault;
    });
    backend().SetIdleHook([this] {
      if (steps_.empty()) return;
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
    });
  }
  void TearDown() override {
    session_.reset();
  }

  platform::HeadlessBackend& backend() { return session_->backend(); }

  // Keys typed once the editor is showing (a second from now): typed ahead,
  // the first would reach the key hook as no key at all.
  void Keys(std::initializer_list<int> codes) {
    for (int code : codes) backend().PushKeyAt(backend().Now() + 1, code);
  }
  // The next step, run when the editor waits for a key and none is scripted.
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }

  std::unique_ptr<console::HeadlessSession> session_;
  std::vector<core::ErrorRecord> errors_;
  std::deque<std::function<void()>> steps_;
};

TEST_F(EditTextFileTest, EscOnAFileEndingWithCrLfAddsOneMoreCrLf) {
  WriteFileBytes(kHostFile, "abc\r\ndef\r\n");
  Keys({key::kEsc});
  EXPECT_TRUE(report::EditTextFile(kFile));
  EXPECT_EQ(ReadFileBytes(kHostFile), "abc\r\ndef\r\n\r\n");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EditTextFileTest, NewFileHoldsCrLfAndEndOfFileWhileEditedAndCrLfCrLfAfterEsc) {
  std::string while_edited;
  Then([&] {
    while_edited = ReadFileBytes(kHostFile);
    backend().PushKey(key::kEsc);
  });
  EXPECT_TRUE(report::EditTextFile(kFile));
  EXPECT_EQ(while_edited, "\r\n\x1A");
  EXPECT_EQ(ReadFileBytes(kHostFile), "\r\n\r\n");
}

TEST_F(EditTextFileTest, StatusRowFrameAndLineAndColumnAtStart) {
  WriteFileBytes(kHostFile, "abc");
  std::string row24, attrs24;
  int cursor_row = -1, cursor_col = -1, shape = -1;
  Then([&] {
    row24 = backend().Row(24);
    attrs24 = backend().Attrs(24);
    cursor_row = backend().cursor_row();
    cursor_col = backend().cursor_col();
    shape = backend().cursor_shape();
    backend().PushKey(key::kEsc);
  });
  report::EditTextFile(kFile);
  std::string expected(80, ' ');
  auto put = [&](int col, std::string_view text) { expected.replace(col, text.size(), text); };
  put(0, "L 1   ");
  put(8, "K 0   ");
  put(18, "^M/^Y-wstaw/skasuj wiersz ");
  put(50, "F5 - Druk");
  put(67, "Esc - Wyjscie");
  EXPECT_EQ(row24, expected);
  for (int col : {2, 10, 18, 19, 21, 22, 50, 51, 67, 68, 69}) EXPECT_EQ(attrs24[col], 0x0F) << col;
  for (int col : {0, 8, 20, 23, 53, 70}) EXPECT_EQ(attrs24[col], 0x07) << col;
  EXPECT_EQ(cursor_row, 1);
  EXPECT_EQ(cursor_col, 1);
  EXPECT_EQ(shape, 1);
}

TEST_F(EditTextFileTest, FrameTextAndScreenGivenBackAfterwards) {
  console::WriteAt(5, 5, "under the editor");
  const std::string before = console::SaveRect();
  WriteFileBytes(kHostFile, "first\r\nsecond");
  std::string row0, row1, row2, row23;
  Then([&] {
    row0 = backend().Row(0);
    row1 = backend().RowUtf8(1);
    row2 = backend().RowUtf8(2);
    row23 = backend().Row(23);
    backend().PushKey(key::kEsc);
  });
  report::EditTextFile(kFile);
  EXPECT_EQ(row0, "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(row23, "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(row1, "│first" + std::string(73, ' ') + "│");
  EXPECT_EQ(row2, "│second" + std::string(72, ' ') + "│");
  EXPECT_EQ(console::SaveRect(), before);
  EXPECT_EQ(backend().cursor_shape(), 0);
}

TEST_F(EditTextFileTest, LineOf200CharactersShownAs160And40AndSavedAsOneLine) {
  WriteFileBytes(kHostFile, std::string(200, 'x') + "\r\n");
  std::string row1, row2, row3;
  Then([&] {
    row1 = backend().RowUtf8(1);
    row2 = backend().RowUtf8(2);
    row3 = backend().RowUtf8(3);
    backend().PushKeys({key::kDown, key::kEnd});
  });
  Then([&] {
    // The second piece ends at column 40 (from 0) of line 2.
    EXPECT_EQ(backend().Row(24).substr(2, 4), "2   ");
    EXPECT_EQ(backend().Row(24).substr(10, 4), "40  ");
    backend().PushKey(key::kEsc);
  });
  report::EditTextFile(kFile);
  EXPECT_EQ(row1, "│" + std::string(78, 'x') + "│");
  EXPECT_EQ(row2, "│" + std::string(40, 'x') + std::string(38, ' ') + "│");
  EXPECT_EQ(row3, "│" + std::string(78, ' ') + "│");
  EXPECT_EQ(ReadFileBytes(kHostFile), std::string(200, 'x') + "\r\n\r\n");
}

TEST_F(EditTextFileTest, TypedTextIsSavedAndTheFinalEndOfFileByteIsNotPartOfIt) {
  WriteFileBytes(kHostFile, "abc\x1A");
  Keys({key::kEnd, 'd', key::kEnter, 0xA5, key::kEsc});  // 0xA5: a with ogonek
  report::EditTextFile(kFile);
  EXPECT_EQ(ReadFileBytes(kHostFile), "abcd\r\n\xA5\r\n");
}

// F5's print is tested with the printing layer in editor_print_test.cpp.
TEST_F(EditTextFileTest, CtrlWRestartsTheWidgetAtTheStartAndWritesNothing) {
  WriteFileBytes(kHostFile, "text");
  Keys({key::kEnd, 'a', key::kCtrlEnd});
  Then([&] {
    EXPECT_EQ(ReadFileBytes(kHostFile), "text");
    EXPECT_EQ(backend().cursor_col(), 1);
    EXPECT_EQ(backend().Row(24).substr(10, 4), "0   ");
    backend().PushKeys({'c', key::kEnd, 'b', key::kEsc});
  });
  report::EditTextFile(kFile);
  EXPECT_EQ(ReadFileBytes(kHostFile), "ctextab\r\n");
}

TEST_F(EditTextFileTest, AltPWithoutMarkerFilesDoesNothing) {
  WriteFileBytes(kHostFile, "abc");
  Keys({key::kAltP});
  Then([&] {
    EXPECT_EQ(ReadFileBytes(kHostFile), "abc");
    backend().PushKeys({'x', key::kEsc});
  });
  report::EditTextFile(kFile);
  EXPECT_FALSE(fs::exists("pdf"));
  EXPECT_EQ(ReadFileBytes(kHostFile), "xabc\r\n");
}

TEST_F(EditTextFileTest, AltPWithPdfEnabledSavesMakesThePdfAndEscAtTheNameLeaves) {
  WriteFileBytes("PDF.TXT", "");
  WriteFileBytes(kHostFile, "Faktura\r\n");
  // Alt-P, then Esc at the PDF name prompt: the default name, and the editor ends.
  Keys({'1', key::kAltP, key::kEsc});
  report::EditTextFile(kFile);
  EXPECT_EQ(ReadFileBytes(kHostFile), "1Faktura\r\n\r\n");
  ASSERT_TRUE(fs::exists("pdf/nota.pdf"));  // "TXT\NOTA.TXT" without its first and last four
  EXPECT_NE(ReadFileBytes("pdf/nota.pdf").find("(1Faktura) Tj"), std::string::npos);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EditTextFileTest, AltKDoesNotOpenTheCalculatorButF1RunsItsBinding) {
  int calculator = 0, help = 0;
  console::SetHotKey(key::kAltK, [&] { ++calculator; });
  console::SetHotKey(key::kF1, [&] { ++help; });
  WriteFileBytes(kHostFile, "");
  Keys({key::kAltK, key::kF1, key::kEsc});
  report::EditTextFile(kFile);
  EXPECT_EQ(calculator, 0);
  EXPECT_EQ(help, 1);
}

TEST_F(EditTextFileTest, FileThatCannotBeCreatedRaisesTheCreateErrorOnCreateAndOnSave) {
  Keys({'x', key::kEsc});
  EXPECT_TRUE(report::EditTextFile("NODIR\\A.TXT"));
  ASSERT_EQ(errors_.size(), 2u);
  for (const auto& e : errors_) {
    EXPECT_EQ(e.subsystem, "TERM");
    EXPECT_EQ(e.subcode, 2014);
    EXPECT_EQ(e.description, "Create error");
    EXPECT_EQ(e.file_name, "NODIR\\A.TXT");
    EXPECT_TRUE(e.can_retry);
    EXPECT_TRUE(e.can_default);
  }
  EXPECT_FALSE(fs::exists("nodir"));
}

// The output layer gives a name without an extension ".prn"; the editor reads
// and saves that same file, so no edit goes where it is not read back.
TEST_F(EditTextFileTest, NameWithoutExtensionIsEditedWhereItIsSaved) {
  WriteFileBytes("nota.prn", "old\r\n");
  Keys({'n', key::kEsc});
  report::EditTextFile("NOTA");
  EXPECT_EQ(ReadFileBytes("nota.prn"), "nold\r\n\r\n");
  EXPECT_FALSE(fs::exists("nota"));
}

// Print capture with a blank file name writes to the default printer; the
// editor writes nothing instead.
TEST_F(EditTextFileTest, BlankNameSendsNothingToThePrinter) {
  std::string printed;
  class Recorder : public print::OutputSink {
   public:
    explicit Recorder(std::string& out) : out_(out) {}
    bool Write(std::string_view data) override {
      out_ += data;
      return true;
    }

   private:
    std::string& out_;
  };
  print::SetDeviceOpener([&](std::string_view) { return std::make_unique<Recorder>(printed); });
  Keys({'x', key::kEsc});
  EXPECT_TRUE(report::EditTextFile("  "));
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(errors_.empty());
}

// --- The key hook by itself ---------------------------------------------------

class EditorKeyHookTest : public EditTextFileTest {
 protected:
  void SetUp() override {
    EditTextFileTest::SetUp();
    visible_ = std::make_unique<core::ScopedValue<report::EditorState>>(state_);
  }
  void TearDown() override {
    visible_.reset();
    EditTextFileTest::TearDown();
  }
  report::EditorState state_;
  std::unique_ptr<core::ScopedValue<report::EditorState>> visible_;
};

TEST_F(EditorKeyHookTest, FirstCallTakesNoKeyThenEscEndsAndF5RequestsAPrint) {
  console::SetLastKey(key::kEsc);
  EXPECT_EQ(report::EditorKeyHook(3, 1, 0), 0);  // initialisation: nothing else
  EXPECT_TRUE(state_.first_call);
  EXPECT_EQ(report::EditorKeyHook(0, 1, 0), 0);  // the first call sees no key
  EXPECT_FALSE(state_.first_call);
  EXPECT_EQ(report::EditorKeyHook(1, 1, 0), 23);  // Esc
  console::SetLastKey(key::kF5);
  EXPECT_EQ(report::EditorKeyHook(1, 1, 0), 23);
  EXPECT_TRUE(state_.print_pending);
  // The next call, whatever the key, carries the print out (here the printer
  // prompt is left with Esc) and clears it.
  console::SetLastKey('a');
  backend().PushKey(key::kEsc);
  EXPECT_EQ(report::EditorKeyHook(0, 1, 0), 0);
  EXPECT_FALSE(state_.print_pending);
}

// In an idle call the last key may be one a prompt inside the hook took; a
// print or PDF request made from it would come out later unasked.
TEST_F(EditorKeyHookTest, IdleCallMakesNoPrintOrPdfRequest) {
  WriteFileBytes("PDF.TXT", "");
  state_.first_call = false;
  console::SetLastKey(key::kF5);
  EXPECT_EQ(report::EditorKeyHook(0, 1, 0), 0);
  EXPECT_FALSE(state_.print_pending);
  console::SetLastKey(key::kAltP);
  EXPECT_EQ(report::EditorKeyHook(0, 1, 0), 0);
  EXPECT_FALSE(state_.pdf_pending);
  EXPECT_EQ(report::EditorKeyHook(2, 1, 0), 23);
  EXPECT_TRUE(state_.pdf_pending);
}

TEST(StatusNumberTest, DigitsThenBlanksInFourCharactersAsterisksAbove9999) {
  EXPECT_EQ(report::StatusNumber(0), "0   ");
  EXPECT_EQ(report::StatusNumber(1), "1   ");
  EXPECT_EQ(report::StatusNumber(160), "160 ");
  EXPECT_EQ(report::StatusNumber(9999), "9999");
  EXPECT_EQ(report::StatusNumber(10000), "****");
}

}  // namespace
