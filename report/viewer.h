// The text viewer: a report file shown full-screen, one window of lines at a time.
//
// The viewer never loads the file. It keeps it open read-only and holds only
// the window: the file offset and the text of each of its rows.
// It reads forward one line at a time (ReadRow, FillWindow) and finds earlier
// lines by scanning the file backwards in 800-byte blocks (Rewind), so memory
// stays at one window whatever the size of the file.
//
// Lines. A line is the bytes up to the next CR LF; a lone CR or LF belongs to
// the line. A window row holds at most 998 bytes: a longer line is shown as
// several rows, pieces of 998 bytes from the line's start, the last piece
// holding the rest; a last line without CR LF is one row (or pieces) with all
// its bytes. Nothing of the file is ever skipped.
//
// State (viewer_state.h). ViewTextFile installs a ViewerState for its callees
// (FillWindow, PaintWindow, the key loop and its commands) and removes it when
// it returns; the key loop installs a KeyLoopState the same way. Both are found
// with rt().Find<T>().
//
// Key loop. RunKeyLoop reads keys until Esc. The keys it knows are a table of
// (key code, command): the scrolling keys; the print commands F5, Alt-F5 and
// Ctrl-F5 (viewer_print.h); Alt-P, which asks for a PDF copy of the report
// (pdf/pdf.h) and ends the viewer; Alt-E, the report by e-mail
// (viewer_mail.h); the copies Alt-W, Alt-T and Alt-B (viewer_copy.h); and the
// calculator, Alt-K.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/viewer_state.h"

namespace skelbo2::report {

// --- Reading ------------------------------------------------------------------
// The viewer's FREADLINE: reads the row at the handle's position and moves past
// it: the bytes up to the next CR LF when it lies within the next 1000 bytes
// (the position then stands after the LF); otherwise the next 998 bytes, or
// fewer at the end of the file. At the end of the file: empty text, position
// unchanged.
std::string ReadRow(TextHandle& handle);

// Moves the handle to the start of the n-th row above position (a row start or
// the end of the file), or to the file start when there are fewer rows above.
// Rows are those ReadRow reads, so long lines count as their pieces. Scans
// backwards as far as needed, however long a line is. Returns the new position.
uint64_t Rewind(TextHandle& handle, int n, uint64_t position);

// --- The window (viewer state installed by ViewTextFile) ---------------------
// FillWindow, which the commands use too, is declared in viewer_state.h.
// Paints the window when the top row or the horizontal offset changed since the
// last paint (always the first time), polling the keyboard after each row;
// otherwise polls once. Returns the key of the last poll, 0 when none.
int PaintWindow();

// --- Viewer ---------------------------------------------------------------------
// The system's READTEXT: shows the file `shown` until the user presses Esc (or
// a command ends the viewer). Alt-P, Alt-W and Alt-T copy `copied` (`shown`
// when empty): report capture passes the name its caller asked for, which
// differs from the one shown while a fallback name is in use. generator is the
// report's generator, "" for a file only shown. A file that cannot be opened
// ends the viewer at once, silently.
void ViewTextFile(std::string_view shown, std::string_view copied = {}, std::string_view generator = {});

// The system's PROCESS_KEY, the key loop: serves keys until Esc or a command
// that ends the viewer.
void RunKeyLoop();

}  // namespace skelbo2::report
