// The errors the table engine raises, and the file-name rule it applies.
//
// Every failure goes through core::Raise with subsystem "DBFNTX", one of the
// kinds below with its code and text, and the file name as the program names it
// ("22\03\as.dbf"), never a host path. Sharing conflicts and a refused append
// lock are not raised at all: they only set the network-error flag, which is
// all the run-time error report would do with them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"
#include "tables/engine_flags.h"

namespace skelbo2::tables {

inline constexpr std::string_view kTableSubsystem = "DBFNTX";

// The kinds of failure; the catalogue (table_errors.cpp) gives each its code,
// generic code, description and choices.
enum class TableError {
  kTableOpen,     // 1001 "Open error"
  kIndexOpen,     // 1003 "Open error"
  kCreate,        // 1004 "Create error" (the table copy's new file)
  kRead,          // 1010 "Read error"
  kWrite,         // 1011 "Write error"
  kCorruption,    // 1012 "Corruption detected"
  kDataType,      // 1020 "Data type error"
  kDataWidth,     // 1021 "Data width error"
  kLockRequired,  // 1022 "Lock required"
  kAppendLock,    // 1024 "Append lock failed"
  kReadOnly,      // 1025 "Write not allowed"
  kLockFailure,   // 1038 "Lock Failure" (the last kind: see below)
};

// The number of kinds; the catalogue has a row for each.
inline constexpr size_t kTableErrorKinds = static_cast<size_t>(TableError::kLockFailure) + 1;

// The code error.log and the error report show for a kind.
int TableSubcode(TableError kind);

// The record of a kind, with its code, generic code, description and the
// choices the failing operation offers.
core::ErrorRecord MakeTableError(TableError kind, std::string_view file_name, int os_code = 0);

// Raises it and returns the answer. For errors that offer only "Quit" the
// handler normally ends the program; if it answers anyway the caller gives up
// the operation safely. flags are the engine's (RaiseFromEngine).
core::ErrorAnswer RaiseTableError(EngineFlags& flags, TableError kind, std::string_view file_name,
                                  int os_code = 0);

// Raises kind on file_name for each failure it is asked about
// (core::AskingAgain). flags must outlive it; the raiser keeps its own copy
// of file_name.
core::ErrorRaiser TableErrorRaiser(EngineFlags& flags, TableError kind, std::string_view file_name);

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
