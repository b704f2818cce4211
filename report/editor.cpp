#include "report/editor.h"

#include <span>

#include "console/console.h"
#include "console/memo_widget.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "pdf/pdf.h"
#include "platform/env.h"
#include "platform/file_presence.h"
#include "print/dispatch.h"
#include "print/output.h"
#include "print/printer_prompt.h"

namespace skelbo2::report {
namespace {

namespace key = platform::key;

// The text window inside the frame, and the widget's parameters.
constexpr int kTop = 1, kLeft = 1, kBottom = 22, kRight = 78;
constexpr int kWrapColumn = 160;
constexpr int kTabWidth = 4;
constexpr int kStatusRow = 24;
constexpr int kLineColumn = 2;     // where the line number stands on the status row
constexpr int kColumnColumn = 10;  // where the column number stands
// What a file that did not exist holds before editing begins (after CR LF).
constexpr char kEndOfFile = 0x1A;

// Writes text into file by print capture; with line_end, CR LF follows it.
// Returns whether the file could be written (after a create error answered
// with "Default" it could not).
// A blank name writes nothing: print capture would send the text to the
// default printer instead of a file.
bool SaveText(const std::string& file, std::string_view text, bool line_end) {
  if (file.empty()) return false;
  print::CaptureGuard capture(file);
  const bool open = print::PrinterFileOpen();
  print::Print(text);
  if (line_end) print::NewLine();
  (void)capture.End();
  return open;
}

// A file that does not exist yet starts as CR LF and the end-of-file byte.
void CreateEmpty(const std::string& file) {
  if (file.empty()) return;
  print::CaptureGuard capture(file);
  print::Print("");
  print::NewLine(std::string_view(&kEndOfFile, 1));
  (void)capture.End();
}

// The whole content of the file; empty when it cannot be read.
std::string ReadWhole(const std::string& file) {
  auto in = core::rt().env().Open(file, {platform::Access::kRead, platform::Share::kShared,
                                         platform::Disposition::kOpenExisting});
  if (!in.ok()) return {};
  auto size = (*in)->Size();
  if (!size.ok()) return {};
  std::string text(static_cast<size_t>(*size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    auto n = (*in)->ReadAt(got, std::span<char>(text.data() + got, text.size() - got));
    if (!n.ok() || *n == 0) break;
    got += *n;
  }
  text.resize(got);
  return text;
}

void DrawScreen() {
  console::DrawBox(0, 0, 23, 79, console::kSingleFrame);
  console::ClearRect(kStatusRow, 0, kStatusRow, 79);
  console::WriteAt(kStatusRow, 0, "L ");
  console::WriteAt(kStatusRow, 8, "K ");
  console::WriteAt(kStatusRow, 18, "^M/^Y-wstaw/skasuj wiersz ");
  console::WriteAt(kStatusRow, 50, "F5 - Druk");
  console::WriteAt(kStatusRow, 67, "Esc - Wyjscie");
  console::SetColour("W+");
  console::WriteAt(kStatusRow, 18, "^M");
  console::WriteAt(kStatusRow, 21, "^Y");
  console::WriteAt(kStatusRow, 50, "F5");
  console::WriteAt(kStatusRow, 67, "Esc");
  console::SetColour("");
  console::SetCursorShape(1);
}

// F5's print, once the widget has handed the text back and started again: the
// printer prompt; when the printer is confirmed, the exact text (nothing
// added) saved and the file handed to the print dispatcher. A file that could
// not be written is not printed: paper would show an older text.
void PrintEditedText(EditorState& s) {
  if (!print::PromptForPrinter()) return;
  if (!SaveText(s.file, s.text, false)) return;
  print::PrintTextFile(s.file);
}

}  // namespace

std::string StatusNumber(int n) {
  if (n > 9999) return "****";
  std::string s = std::to_string(n);
  s.resize(4, ' ');
  return s;
}

int EditorKeyHook(int mode, int line, int column) {
  console::SetColour("W+");
  console::WriteAt(kStatusRow, kLineColumn, StatusNumber(line));
  console::WriteAt(kStatusRow, kColumnColumn, StatusNumber(column));
  console::SetColour("");
  if (mode == console::memo_mode::kInit) return console::kMemoDefault;
  EditorState* s = core::rt().Find<EditorState>();
  if (!s) return console::kMemoDefault;

  const int key = s->first_call ? 0 : console::LastKey();
  s->first_call = false;
  if (key == key::kEsc) return console::kMemoSaveExit;
  // A request acts only on a key being handled: in an idle call the last key
  // may be one that a prompt inside this hook took (the printer prompt), and
  // a request made there would surface later as an unasked print or PDF.
  const bool handling = mode != console::memo_mode::kIdle;
  if (s->print_pending) {
    s->print_pending = false;
    s->screen_before_print = console::SaveRect();
    PrintEditedText(*s);
    console::SetCursorShape(1);
    console::RestoreRect(0, 0, console::kLastRow, console::kLastCol, s->screen_before_print);
    return console::kMemoDefault;
  }
  if (key == key::kF5 && handling) {
    s->print_pending = true;
    return console::kMemoSaveExit;
  }
  if (key == key::kAltP && handling && pdf::PdfOutputEnabled()) {
    s->pdf_pending = true;
    return console::kMemoSaveExit;
  }
  return console::kMemoDefault;
}

bool EditTextFile(std::string_view file) {
  EditorState s;
  core::ScopedValue<EditorState> visible(s);
  // Saves go through the output layer, which names the file; read that one.
  s.file = print::PrinterFileNameFor(file);
  s.pdf_pending = false;
  s.first_call = true;
  if (!platform::FileExistsTolerant(core::rt().env(), s.file)) CreateEmpty(s.file);
  s.print_pending = false;
  console::SetColour("");
  s.screen_before = console::SaveRect();
  s.text = ReadWhole(s.file);
  if (!s.text.empty() && s.text.back() == kEndOfFile) s.text.pop_back();
  DrawScreen();

  console::MemoOptions options;
  options.top = kTop;
  options.left = kLeft;
  options.bottom = kBottom;
  options.right = kRight;
  options.editable = true;
  options.hook = EditorKeyHook;
  options.wrap_column = kWrapColumn;
  options.tab_width = kTabWidth;
  for (;;) {
    s.text = console::MemoEdit(s.text, options);
    if (s.pdf_pending) {
      SaveText(s.file, s.text, true);
      pdf::ExportPdf(s.file, core::rt().Get<core::ProgramValues>().station);
      s.pdf_pending = false;
    }
    if (console::LastKey() == key::kEsc) {
      SaveText(s.file, s.text, true);
      break;
    }
  }
  console::RestoreRect(0, 0, console::kLastRow, console::kLastCol, s.screen_before);
  console::SetCursorShape(0);
  return true;
}

}  // namespace skelbo2::report
