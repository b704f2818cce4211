// The error catalogue of the subsystem "BASE": failures of the program's own
// file work and of calls by name, as the run-time error report shows them.
//
// Each kind has its code, generic code, description and choices in one
// place (base_errors.cpp); callers give only what varies: the file and the
// system's error number. The table engine has its own catalogue ("DBFNTX",
// tables/table_errors.h) and the output layer its own ("TERM",
// print/term_errors.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "core/error.h"

namespace skelbo2::core {

enum class BaseError {
  kUndefinedFunction,  // 1001 "Undefined function": a report procedure nobody registered
  kNoVariable,         // 1003 "Variable does not exist": a field the export needs is missing
  kPrintOpen,          // 2011 "Open Error: <name>": a file to print cannot be opened
  kCopyOpen,           // 2012 "Open error": the report copy cannot open its source
  kCopyCreate,         // 2012 "Create error": the report copy cannot create its target
  kCopyRead,           // 2011 "Read error"
  kCopyWrite,          // 2016 "Write error" (the last kind: see below)
};

// The number of kinds; the catalogue has a row for each.
inline constexpr size_t kBaseErrorKinds = static_cast<size_t>(BaseError::kCopyWrite) + 1;

inline constexpr std::string_view kBaseSubsystem = "BASE";

// The record of a kind; name is the file (or, for the two name errors, the
// procedure or field, shown as the operation).
ErrorRecord MakeBaseError(BaseError kind, std::string_view name = {}, int os_code = 0);

// Raises it and returns the answer.
ErrorAnswer RaiseBaseError(BaseError kind, std::string_view name = {}, int os_code = 0);

// Raises kind on name for each failure it is asked about (core::AskingAgain).
// The raiser keeps its own copy of name.
ErrorRaiser BaseErrorRaiser(BaseError kind, std::string_view name);

}  // namespace skelbo2::core
