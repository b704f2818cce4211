// The memo editor: a text file edited full-screen, with its key hook that
// adds saving, printing and PDF export to the editing widget of
// console/memo_widget.h.
//
// Screen: a single frame on rows 0..23, the text in rows 1..22, columns 1..78
// (wrap column 160, tab width 4), and the status row 24:
//   "L nnnn  K nnnn    ^M/^Y-wstaw/skasuj wiersz    F5 - Druk    Esc - Wyjscie"
// with the key names and the line and column numbers in "W+".
//
// Keys besides the widget's own:
//   Esc     saves the edited text followed by CR LF and leaves;
//   F5      hands the text back, starts the widget again, and on the hook's
//           first call after the restart asks for the printer; when the
//           printer is confirmed the exact text (nothing added) is saved and
//           the file printed (print::PromptForPrinter, print::PrintTextFile);
//           a text that could not be saved is not printed;
//   Alt-P   when PDF output is enabled ("PDF.TXT", "QLG.EXE", "QVEND4.EXE",
//           "QVEND4_C.EXE" or "QQT4.EXE" exists): saves text + CR LF and
//           makes a PDF of the file (pdf::ExportPdf); Esc at the name prompt
//           also leaves the editor.
// Ctrl-W, Ctrl-End and Alt-W hand the text back and the widget starts again
// at the start of the text; nothing is written.
//
// A file that does not exist is first created holding CR LF and 0x1A; a final
// 0x1A is not part of the edited text. The file is always named as the output
// layer names it (a name without an extension gets ".prn"), so that what is
// read is what is saved; a blank name edits nothing that is kept (nothing is
// written, where print capture would send the text to the printer). Saves go
// through print capture: a file that cannot be created raises the output
// layer's create error ("Retry", "Default").
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::report {

// The values of EditTextFile, installed for its callees while it runs.
struct EditorState {
  std::string file;                 // the file being edited
  std::string text;                 // the whole text, lines separated by line ends
  bool print_pending = false;       // F5 was pressed: a print is pending
  bool pdf_pending = false;         // Alt-P was pressed: a PDF is pending
  bool first_call = true;           // no hook call other than an initialisation yet
  std::string screen_before;        // the screen before the editor
  std::string screen_before_print;  // the screen before a print
};

// The system's MEDIT: edits the file until the user leaves with Esc; the
// screen is given back as it was and the cursor hidden. Returns true.
bool EditTextFile(std::string_view file);

// The system's MEMOFUNC, the widget's key hook: writes the line and column on
// the status row and returns 0 (default handling) or 23 (hand the text back).
// Outside EditTextFile it only returns 0.
int EditorKeyHook(int mode, int line, int column);

// The line or column number as the status row shows it: its digits followed
// by blanks, four characters; "****" above 9999.
std::string StatusNumber(int n);

}  // namespace skelbo2::report
