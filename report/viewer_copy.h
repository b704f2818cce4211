// The viewer's copy commands (the key loop's table holds them).
//
//   Alt-W  copies the report (the viewer's copied file) into the folder
//          "TXT" under that name less its first and last four characters, and
//          opens the memo editor on the copy;
//   Alt-T  asks "Skopiowac do pliku TXT:" and copies the report into "TXT"
//          under that name;
//   Alt-B  asks "Kopiowac do pliku DBF:" and copies the table of the current
//          work area into a new table of that name (".dbf" added when the
//          name has none): all its fields, every record not marked deleted,
//          in its current order; the record pointer is put back.
//
// The answer field (50 characters, upper-cased as typed) offers the last
// target of this viewing, cut to the field's 50 characters (a target from
// Alt-T is the answer with "TXT\" and ".TXT" around it, so up to 58): the
// field holds nothing it does not show. Only an empty answer stops a command;
// Esc with an earlier target still copies to the name shown. A copy into
// "TXT" is named "TXT\" + the answer when the answer holds ".TXT" (any case),
// else "TXT\" + the answer + ".TXT"; the folders that name needs inside "TXT"
// are made first, and an older file of that name is deleted. Alt-T says
// "Skopiowano do " + the target, or "Nie skopiowano do " + the target when it
// could not be written, in the warning window for up to 10 seconds.
// Afterwards every open table's pending changes are written.
#pragma once

#include <string>
#include <string_view>

#include "report/viewer_state.h"

namespace skelbo2::report {

AfterCommand CopyAndEdit(ViewerState& viewer, KeyLoopState& loop);   // Alt-W
AfterCommand CopyToText(ViewerState& viewer, KeyLoopState& loop);    // Alt-T
AfterCommand CopyTable(ViewerState& viewer, KeyLoopState& loop);     // Alt-B

// The copy target in "TXT" for an answer (trailing blanks already removed).
std::string TextCopyName(std::string_view answer);

}  // namespace skelbo2::report
