// The viewer's print commands (the key loop's table holds them).
#pragma once

#include "report/_readtx.h"

namespace skelbo2::report {

// F5: print the whole file shown. After Drukowac says to go on, the file goes
// through the dispatcher (FileToPrinter); a viewer opened by report capture
// prints it a second time when "NORWEGIA.TXT" exists and the generator's name
// begins with "WIERSZ" (case ignored). Whatever happened, the window goes back
// to the top of the file and is painted again.
void PrintWholeFile(ViewerState& viewer, KeyLoopState& loop);

}  // namespace skelbo2::report
