// The errors the table engine raises, and the file-name rule it applies.
//
// Every failure goes through core::Raise with subsystem "DBFNTX", one of the
// codes below with its text, and the file name as the program names it
// ("22\03\as.dbf"), never a host path. Sharing conflicts and a refused append
// lock are not raised at all: they only set the network-error flag, which is
// all the run-time error report would do with them.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "tables/engine_flags.h"

namespace skelbo2::tables {

namespace dbfntx {
inline constexpr const char* kSubsystem = "DBFNTX";
inline constexpr int kTableOpen = 1001;    // "Open error"
inline constexpr int kIndexOpen = 1003;    // "Open error"
inline constexpr int kCreate = 1004;       // "Create error" (the table copy's new file)
inline constexpr int kRead = 1010;         // "Read error"
inline constexpr int kWrite = 1011;        // "Write error"
inline constexpr int kCorruption = 1012;   // "Corruption detected"
inline constexpr int kDataType = 1020;     // "Data type error"
inline constexpr int kDataWidth = 1021;    // "Data width error"
inline constexpr int kLockRequired = 1022; // "Lock required"
inline constexpr int kAppendLock = 1024;   // "Append lock failed"
inline constexpr int kReadOnly = 1025;     // "Write not allowed"
inline constexpr int kLockFailure = 1038;  // "Lock Failure"
}  // namespace dbfntx

// The record for one of the codes above, with its generic code, description
// and the choices the failing operation offers.
core::ErrorRecord TableError(int subcode, std::string_view file_name, int os_code = 0);

// Raises it and returns the answer. For errors that offer only "Quit" the
// handler normally ends the program; if it answers anyway the caller gives up
// the operation safely. flags are the engine's (RaiseFromEngine).
core::ErrorAnswer RaiseTableError(EngineFlags& flags, int subcode, std::string_view file_name,
                                  int os_code = 0);

// Raises a record the engine built (RaiseTableError's path). The kinds the
// error report absorbs silently (an open refused by another process's use of
// the file, a refused append lock) set the network-error flag in flags when
// answered with "Default": the flag is the engine's, so the engine sets it.
core::ErrorAnswer RaiseFromEngine(EngineFlags& flags, const core::ErrorRecord& e);

// The program's name for a file: blanks around it removed, default_ext
// (".dbf", ".ntx") added when the last component has no extension, folded to
// lower case.
std::string ProgramFileName(std::string_view name, std::string_view default_ext);

// True for the open failures another process causes by holding the file:
// sharing violation (32), and access denied (5) which is reported as 32.
bool IsSharingConflict(int os_code);

}  // namespace skelbo2::tables
