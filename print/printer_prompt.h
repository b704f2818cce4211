// Printer choice and readiness: the prompt every print command shows first
// and the port choice it may make.
//
// PromptForPrinter draws the prompt (rows 15-19, columns 30-72, double frame in
// "0/7"; "    PRZYGOTUJ  DRUKARKE" at 17,37 in "7+/0"; a key box at rows
// 18-20, columns 37-65 with "  Wcisnij dowolny klawisz" at 19,38 in the
// default colour), switches the cursor off and waits for one key, unless the
// last key was Space or a Space waits in the keyboard buffer (it stays there).
// The key stays the last key, which the dispatcher reads again (Esc cancels,
// F5 asks for a margin). Then:
//   Esc                    false
//   Tab with "LPT.TXT"     the port menu ("1. LPT1" at 16,48, "2. LPT2" at
//                          17,48, the message erased; item 2 preselected when
//                          M_LPT holds "LPT2"); the choice sets M_LPT, Esc in
//                          the menu changes nothing
// UseChosenPort follows; the printer counts as ready when the system's default
// printer is ready, or M_LPT holds "LPT2", or "DRUKUJ.TXT" exists. When it is
// not: "DRUKARKA NIE JEST GOTOWA " at 17,39 in "7+/0", the bell, one key: Esc
// gives false, any other key tests the default printer once more.
// The screen under the prompt is not restored; the callers redraw their own.
//
// M_LPT is the suite's printer port (core::SuiteValues::printer_port, from the
// environment at start, "" when absent); "holds" means "begins with".
//
// A build without printing (the spooler says PrintingAvailable() is false:
// one built without a spooler) shows kNoPrintingMessage in the warning message
// window until a key is pressed, and PromptForPrinter answers false: nothing is
// printed, nothing pretends to be.
#pragma once

#include <string_view>

namespace skelbo2::print {

inline constexpr std::string_view kNoPrintingMessage = "Drukowanie niedostepne w tej wersji";

// The system's DRUKOWAC: true to go on printing.
bool PromptForPrinter();

// The system's MOJSET_LPT: with "LPT.TXT", points the printer destination at
// the port M_LPT holds ("LPT1" or "LPT2", opened anew); otherwise nothing.
// Always true.
bool UseChosenPort();

}  // namespace skelbo2::print
