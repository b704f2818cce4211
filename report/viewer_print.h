// The viewer's print commands (the key loop's table holds them).
//
// Each asks PromptForPrinter first; whatever it answers, a command that went
// that far brings the window back to the top of the file and paints it again.
#pragma once

#include <string>
#include <string_view>

#include "report/viewer_state.h"

namespace skelbo2::report {

// F5: print the whole file shown. After PromptForPrinter says to go on, the
// file goes through the dispatcher (PrintTextFile); a viewer opened by report
// capture prints it a second time when "NORWEGIA.TXT" exists and the
// generator's name begins with "WIERSZ" (case ignored).
AfterCommand PrintWholeFile(ViewerState& viewer, KeyLoopState& loop);

// Alt-F5: print a range of lines. Row 24 asks "Druk od wiersza :" and " do
// wiersza :" (column 42), two fields of 20 characters upper-cased as typed; the
// answers, trimmed, are a from-text and a to-text (print/report_lines.h). Esc,
// or both answers empty, does nothing. Otherwise, after PromptForPrinter: when
// M_DRUKARKA begins with "PACKARD" the printer gets the file with the line
// numbers FindLineRange finds; else the range is written with the condensed
// set-up into the print file (the shown file's name less its last character)
// and that file is printed.
AfterCommand PrintRange(ViewerState& viewer, KeyLoopState& loop);

// Ctrl-F5: print after blank lines. Row 24 asks "ILE zrobic pustych wierszy:"
// for a number of two digits; unless the answer ends with Esc, after
// PromptForPrinter the print file gets the set-up, that many blank lines and
// every line of the file, and is printed.
AfterCommand PrintAfterBlankLines(ViewerState& viewer, KeyLoopState& loop);

// The print file of Alt-F5 and Ctrl-F5 for a shown file: its name less the
// last character (DIBALRMS\TX.TXT gives DIBALRMS\TX.TX).
std::string PrintFileName(std::string_view shown);

}  // namespace skelbo2::report
