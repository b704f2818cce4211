#include "report/viewer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <span>
#include <string_view>

#include "console/calculator.h"
#include "console/console.h"
#include "console/error_report.h"
#include "console/message_window.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "pdf/pdf.h"
#include "platform/cp852.h"
#include "print/report_lines.h"
#include "report/viewer_copy.h"
#include "report/viewer_mail.h"
#include "report/viewer_print.h"

namespace skelbo2::report {

// The viewer and the extraction helpers cut lines alike (print::CutLine).
static_assert(kViewerReadBlock == print::kLineWindow && kViewerMaxRow == print::kLinePiece);

namespace {

// Reads up to buf.size() bytes at offset; a failed read counts as the end of the file.
size_t ReadSome(platform::File& file, uint64_t offset, std::span<char> buf) {
  auto got = file.ReadAt(offset, buf);
  return got.ok() ? *got : 0;
}

// True when the two bytes just before pos are CR LF, i.e. pos starts a line.
bool EndsLineBefore(platform::File& file, uint64_t pos) {
  if (pos < 2) return false;
  char two[2];
  return ReadSome(file, pos - 2, two) == 2 && two[0] == '\r' && two[1] == '\n';
}

// The offset just past the last CR LF that lies wholly before end, 0 when there
// is none. Scans backwards in blocks of the scan-buffer size, however far.
uint64_t LineStartBefore(platform::File& file, uint64_t end) {
  std::array<char, kViewerScanBlock> buf;
  uint64_t hi = end;
  int after = -1;  // the byte at hi when it lies before end, else -1
  while (hi > 0) {
    uint64_t lo = hi > buf.size() ? hi - buf.size() : 0;
    size_t n = ReadSome(file, lo, std::span<char>(buf.data(), hi - lo));
    if (n != hi - lo) return 0;  // unreadable: take the file start
    if (after == '\n' && buf[n - 1] == '\r') return hi + 1;
    for (size_t i = n - 1; i-- > 0;) {
      if (buf[i] == '\r' && buf[i + 1] == '\n') return lo + i + 2;
    }
    after = static_cast<unsigned char>(buf[0]);
    hi = lo;
  }
  return 0;
}

// Rows of one line begin every 998 bytes from its start; a line of m bytes
// (without its CR LF) is max(1, ceil(m / 998)) rows.
uint64_t RowsUpTo(uint64_t bytes) { return (bytes + kViewerMaxRow - 1) / kViewerMaxRow; }

ViewerState& Viewer() {
  ViewerState* v = core::rt().Find<ViewerState>();
  assert(v && "viewer state used outside ViewTextFile");
  return *v;
}

// --- Scrolling commands ---------------------------------------------------------

void SeekAndFill(ViewerState& v, uint64_t pos) {
  v.handle.pos = pos;
  FillWindow();
}

void RewindAndFill(ViewerState& v, uint64_t from, int rows) {
  Rewind(v.handle, rows, from);
  FillWindow();
}

AfterCommand LineUp(ViewerState& v, KeyLoopState&) {
  if (v.row_offsets[0] != 0) RewindAndFill(v, v.row_offsets[0], 1);
  return AfterCommand::kGoOn;
}
AfterCommand PageUp(ViewerState& v, KeyLoopState&) {
  if (v.row_offsets[0] != 0) RewindAndFill(v, v.row_offsets[0], v.rows);
  return AfterCommand::kGoOn;
}
AfterCommand LineDown(ViewerState& v, KeyLoopState&) {
  if (v.handle.pos < v.file_size) SeekAndFill(v, v.row_offsets[1]);
  return AfterCommand::kGoOn;
}
AfterCommand PageDown(ViewerState& v, KeyLoopState&) {
  // The position stands just past the window: the next page starts there.
  if (v.handle.pos < v.file_size) SeekAndFill(v, v.handle.pos);
  return AfterCommand::kGoOn;
}
AfterCommand FileTop(ViewerState& v, KeyLoopState&) {
  SeekAndFill(v, 0);
  return AfterCommand::kGoOn;
}
AfterCommand LastPage(ViewerState& v, KeyLoopState&) {
  RewindAndFill(v, v.file_size, v.rows);
  return AfterCommand::kGoOn;
}

// Horizontal offsets: steps of 8 from 1 (9, 17, ..., 793, 801, then the
// limit 800), steps of 40 from 1 up to 401 and then 800.
AfterCommand ColumnsRight(ViewerState& v, KeyLoopState&) {
  v.first_column = v.first_column < kViewerMaxOffset ? v.first_column + 8 : kViewerMaxOffset;
  return AfterCommand::kGoOn;
}
AfterCommand ColumnsLeft(ViewerState& v, KeyLoopState&) {
  v.first_column = v.first_column > 8 ? v.first_column - 8 : 1;
  return AfterCommand::kGoOn;
}
AfterCommand FarRight(ViewerState& v, KeyLoopState&) {
  v.first_column = v.first_column < kViewerMaxOffset / 2 ? v.first_column + 40 : kViewerMaxOffset;
  return AfterCommand::kGoOn;
}
AfterCommand FarLeft(ViewerState& v, KeyLoopState&) {
  v.first_column = v.first_column > 40 ? v.first_column - 40 : 1;
  return AfterCommand::kGoOn;
}
AfterCommand FirstColumn(ViewerState& v, KeyLoopState&) {
  v.first_column = 1;
  return AfterCommand::kGoOn;
}

// Alt-P copies the viewer's copied file (not necessarily the one shown) into
// this station's request marker and ends the viewer; report capture makes the
// PDF copy once the viewer has closed. A marker that could not be written is
// said as Alt-T says a copy it could not make.
AfterCommand AskForPdf(ViewerState& v, KeyLoopState& k) {
  const int station = core::rt().Get<core::ProgramValues>().station;
  k.copy_target = pdf::RequestMarkerName(station);
  if (!pdf::WriteRequestMarker(v.copied, station)) console::ShowWarning("Nie skopiowano do " + k.copy_target, 10);
  return AfterCommand::kEndViewer;
}

// The calculator puts the screen back itself: no repaint follows.
AfterCommand Calculate(ViewerState&, KeyLoopState&) {
  console::OpenCalculator();
  return AfterCommand::kGoOn;
}

struct KeyCommand {
  int key;
  ViewerCommand command;
};

// The key loop's keys and their commands.
constexpr KeyCommand kKeyCommands[] = {
    {platform::key::kUp, LineUp},
    {platform::key::kPgUp, PageUp},
    {platform::key::kDown, LineDown},
    {platform::key::kPgDn, PageDown},
    {platform::key::kCtrlPgUp, FileTop},
    {platform::key::kCtrlPgDn, LastPage},
    {platform::key::kRight, ColumnsRight},
    {platform::key::kLeft, ColumnsLeft},
    {platform::key::kEnd, FarRight},
    {platform::key::kHome, FarLeft},
    {platform::key::kEnter, FirstColumn},
    {platform::key::kAltP, AskForPdf},
    {platform::key::kF5, PrintWholeFile},
    {platform::key::kAltF5, PrintRange},
    {platform::key::kCtrlF5, PrintAfterBlankLines},
    {platform::key::kAltE, SendByMail},
    {platform::key::kAltW, CopyAndEdit},
    {platform::key::kAltT, CopyToText},
    {platform::key::kAltB, CopyTable},
    {platform::key::kAltK, Calculate},
};

// The command of a key, null for a key the loop does not know.
ViewerCommand CommandOf(int key) {
  for (const KeyCommand& entry : kKeyCommands)
    if (entry.key == key) return entry.command;
  return nullptr;
}

// The row as shown from the horizontal offset: up to 80 bytes from the
// 1-based position first, padded with blanks to 80.
std::string ShownPart(const std::string& text, size_t first, size_t width) {
  std::string shown = first - 1 < text.size() ? text.substr(first - 1, width) : std::string();
  shown.resize(width, ' ');
  return shown;
}

}  // namespace

namespace {
// Row 24: the file name, the keys and the highlighted key names.
void WriteStatusLine(const std::string& name) {
  std::string line = name;
  if (line.size() < 23) line.resize(23, ' ');
  line += "Keys: ^V<> PgUp PgDn     F5-Druk (Alt_F5)     Esc-Wyjscie";
  console::SetColour("W");
  console::WriteAt(console::kLastRow, 0, line);
  console::SetColour("RG/N");
  console::WriteAt(console::kLastRow, 0, name);
  console::SetColour("W+");
  console::WriteAt(console::kLastRow, 29, "\x18\x19\x1b\x1a PgUp PgDn");
  console::WriteAt(console::kLastRow, 48, "F5");
  console::WriteAt(console::kLastRow, 69, "Esc");
}
}  // namespace

std::string ReadRow(TextHandle& handle) {
  std::array<char, kViewerReadBlock> buf;
  size_t r = ReadSome(*handle.file, handle.pos, buf);
  if (r == 0) return {};
  print::LineCut cut = print::CutLine(std::string_view(buf.data(), r));
  handle.pos += cut.advance;
  return std::string(buf.data(), cut.length);
}

uint64_t Rewind(TextHandle& handle, int n, uint64_t position) {
  platform::File& file = *handle.file;
  uint64_t pos = position;
  while (n > 0 && pos > 0) {
    // The line above pos: the one ending in the CR LF just before pos, or, when
    // pos lies inside a long line, that line itself.
    bool whole_line = EndsLineBefore(file, pos);
    uint64_t end = whole_line ? pos - 2 : pos;
    uint64_t start = LineStartBefore(file, end);
    // Rows of that line that begin before pos: all of them for a whole line,
    // those before pos when pos is one of its rows (or the end of the file).
    uint64_t rows = std::max<uint64_t>(1, RowsUpTo(end - start));
    if (rows >= static_cast<uint64_t>(n)) {
      pos = start + (rows - n) * kViewerMaxRow;
      n = 0;
    } else {
      n -= static_cast<int>(rows);
      pos = start;
    }
  }
  handle.pos = pos;
  return pos;
}

int FillWindow() {
  ViewerState& v = *core::rt().Find<ViewerState>();
  size_t h = static_cast<size_t>(v.rows);
  v.row_offsets.resize(h);
  v.row_texts.resize(h);
  size_t i = 0;
  while (i < h) {
    v.row_offsets[i] = v.handle.pos;
    v.row_texts[i] = ReadRow(v.handle);
    ++i;
    if (v.handle.pos >= v.file_size) break;
  }
  for (; i < h; ++i) {
    v.row_offsets[i] = v.file_size;
    v.row_texts[i].clear();
  }
  return 0;
}

int PaintWindow() {
  ViewerState& v = Viewer();
  if (v.painted && v.first_column == v.painted_column &&
      static_cast<int64_t>(v.row_offsets[0]) == v.painted_offset) {
    return console::ReadKey();
  }
  v.painted = true;
  console::StuffKeys();
  console::SetColour(v.help ? "" : "N/W");
  console::ClearRect(v.top, v.left, v.bottom, v.right);
  v.keypress = console::ReadKey();
  const size_t width = static_cast<size_t>(v.columns);
  for (v.paint_row = 1; v.paint_row <= v.rows; ++v.paint_row) {
    const std::string& line = v.row_texts[v.paint_row - 1];
    size_t first = static_cast<size_t>(v.first_column);
    if (v.help) {
      // A help line that begins with byte 0xFF is highlighted; the marker
      // itself is not shown.
      bool marked = !line.empty() && static_cast<unsigned char>(line[0]) == 0xFF;
      console::SetColour(marked ? "W+" : "");
      if (marked) ++first;
    }
    console::WriteAt(v.top + v.paint_row - 1, v.left, ShownPart(line, first, width));
    v.keypress = console::ReadKey();
  }
  v.painted_column = v.first_column;
  v.painted_offset = static_cast<int64_t>(v.row_offsets[0]);
  return v.keypress;
}

void ViewTextFile(std::string_view name, std::string_view copied, std::string_view generator) {
  console::CallPlace place("READTEXT");
  ViewerState v;
  core::ScopedValue<ViewerState> installed(v);
  v.file = std::string(name);
  v.copied = std::string(copied.empty() ? name : copied);
  v.generator = std::string(generator);
  v.help = platform::StartsWithNoCase(name, "POMOC.TXT");
  if (v.help) v.bottom = 22;
  v.rows = v.bottom - v.top + 1;
  v.columns = v.right - v.left + 1;
  v.row_offsets.assign(v.rows, 0);
  v.row_texts.assign(v.rows, std::string(80, ' '));

  platform::OpenOptions opts;
  opts.access = platform::Access::kRead;
  opts.share = platform::Share::kShared;
  auto file = core::rt().env().Open(name, opts);
  if (!file.ok()) {
    console::SetColour("");
    return;
  }
  v.handle.file = std::move(*file);

  std::string screen = console::SaveRect(0, 0, console::kLastRow, console::kLastCol);
  console::SetCursorShape(0);
  WriteStatusLine(v.file);
  if (v.help) {
    console::SetColour("W+/R");
    console::ClearRect(23, 0, 23, console::kLastCol);
    console::SetColour("");
  } else {
    console::SetColour("N/W");
  }

  auto size = v.handle.file->Size();
  v.file_size = size.ok() ? *size : 0;
  v.handle.pos = 0;
  FillWindow();
  v.keypress = PaintWindow();
  RunKeyLoop();

  console::RestoreRect(0, 0, console::kLastRow, console::kLastCol, screen);
  v.handle.file.reset();
  console::SetColour("");
}

void RunKeyLoop() {
  console::CallPlace place("PROCESS_KEY");
  ViewerState& v = Viewer();
  KeyLoopState k;
  core::ScopedValue<KeyLoopState> installed(k);
  while (v.keypress != platform::key::kEsc) {
    const ViewerCommand command = CommandOf(v.keypress);
    if (command == nullptr) {
      v.keypress = console::ReadKey(0);
      continue;
    }
    if (command(v, k) == AfterCommand::kEndViewer) return;
    v.keypress = PaintWindow();
  }
}

}  // namespace skelbo2::report
