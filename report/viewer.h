// The text viewer: a report file shown full-screen, one window of lines at a time.
//
// The viewer never loads the file. It keeps it open read-only and holds only
// the window: the file offset and the text of each of its rows (TEX1, TEX2).
// It reads forward one line at a time (FReadLine, FillArray) and finds earlier
// lines by scanning the file backwards in 800-byte blocks (Rewind), so memory
// stays at one window whatever the size of the file.
//
// Lines. A line is the bytes up to the next CR LF; a lone CR or LF belongs to
// the line. A window row holds at most 998 bytes: a longer line is shown as
// several rows, pieces of 998 bytes from the line's start, the last piece
// holding the rest; a last line without CR LF is one row (or pieces) with all
// its bytes. Nothing of the file is ever skipped.
//
// State. ReadText installs a ViewerState for its callees (FillArray, DispArray,
// the key loop and its commands) and removes it when it returns; the key loop
// installs a KeyLoopState the same way. Both are found with rt().Find<T>().
//
// Key loop. ProcessKey reads keys until Esc. The keys it knows are a table of
// (key code, command): the scrolling keys; the print commands F5, Alt-F5 and
// Ctrl-F5 (viewer_print.h); Alt-P, which asks for a PDF copy of the report
// (pdf/pdf.h) and ends the viewer; Alt-E, the report by e-mail
// (viewer_mail.h); the copies Alt-W, Alt-T and Alt-B (viewer_copy.h); and the
// calculator, Alt-K.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace skelbo2::report {

inline constexpr size_t kViewerReadBlock = 1000;  // FReadLine's read buffer (print::kLineWindow)
inline constexpr size_t kViewerMaxRow = 998;      // bytes of text in one window row (print::kLinePiece)
inline constexpr size_t kViewerScanBlock = 800;   // Rewind's backward scan buffer
inline constexpr int kViewerMaxOffset = 800;      // the largest horizontal offset

// An open file read through a position of its own, like a DOS file handle.
struct TextHandle {
  std::unique_ptr<platform::File> file;
  uint64_t pos = 0;
};

// The viewer's values, alive while ReadText runs.
struct ViewerState {
  std::string plik_tekstowy;  // the file shown, as the program names it
  bool help = false;          // "POMOC.TXT": help layout
  int gora = 0, lewy = 0, dol = 23, prawy = 79;
  int wiersz_pocz = 1;
  int wysokosc_okna = 24;   // rows in the window: 24, or 23 in the help layout
  int szerokosc_okna = 80;
  std::vector<uint64_t> tex1;     // offset at which each row begins
  std::vector<std::string> tex2;  // text of each row, without its line end
  TextHandle handle;
  uint64_t text_eof = 0;  // file size, taken once at opening
  int wyrown = 1;         // 1-based position in each line of the first column shown
  int l_wyrown = 1;       // wyrown at the last paint
  int64_t l_tex1_1 = 0;   // tex1[0] at the last paint; -1 forces a repaint
  bool byles_tu = false;  // painted at least once
  int keypress = 0;
  int licznik = 0;
};

// The key loop's values, alive while ProcessKey runs.
struct KeyLoopState {
  std::string plik_wyn = std::string(50, ' ');  // target of the copy commands, kept for the next one
  std::string plik_2;                           // the print file of Alt-F5 and Ctrl-F5
  int m_n1 = 0;                                 // blank lines before a Ctrl-F5 print
};

// --- Reading ------------------------------------------------------------------
// Reads the row at the handle's position and moves past it: the bytes up to the
// next CR LF when it lies within the next 1000 bytes (the position then stands
// after the LF); otherwise the next 998 bytes, or fewer at the end of the file.
// At the end of the file: empty text, position unchanged.
std::string FReadLine(TextHandle& handle);

// Moves the handle to the start of the n-th row above position (a row start or
// the end of the file), or to the file start when there are fewer rows above.
// Rows are those FReadLine reads, so long lines count as their pieces. Scans
// backwards as far as needed, however long a line is. Returns the new position.
uint64_t Rewind(TextHandle& handle, int n, uint64_t position);

// --- The window (viewer state installed by ReadText) -------------------------
// Fills TEX1 and TEX2 from the file position; rows past the end of the file get
// the file size and empty text. The position afterwards is past the last row read.
int FillArray();
// Paints the window when the top row or the horizontal offset changed since the
// last paint (always the first time), polling the keyboard after each row;
// otherwise polls once. Returns the key of the last poll, 0 when none.
int DispArray();

// --- Viewer ---------------------------------------------------------------------
// Shows the file until the user presses Esc; returns 0. The window arguments of
// the suite's callers are accepted and ignored. A file that cannot be opened
// ends the viewer at once, silently.
int ReadText(std::string_view name, int top = 0, int left = 0, int bottom = 23,
             int right = 79, int first_line = 1);

// The key loop: serves keys until Esc; returns 0.
int ProcessKey();

// A command of the key loop. It runs with the viewer and key-loop state
// installed; afterwards the loop asks DispArray for the next key.
using ViewerCommand = std::function<void(ViewerState&, KeyLoopState&)>;

}  // namespace skelbo2::report
