// The error catalogue of the subsystem "TERM": the output layer's failures
// to create or write the file, port or spool file that printed output goes to.
// Both offer "Retry" and "Default"; callers give the name and the system's
// error number.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/error.h"

namespace skelbo2::print {

inline constexpr std::string_view kTermSubsystem = "TERM";

// The kinds of failure; the catalogue (term_errors.cpp) gives each its code,
// generic code and description.
enum class TermError {
  kCreate,  // 2014 "Create error"
  kWrite,   // 2015 "Write error" (the last kind: see below)
};

// The number of kinds; the catalogue has a row for each.
inline constexpr size_t kTermErrorKinds = static_cast<size_t>(TermError::kWrite) + 1;

core::ErrorRecord MakeTermError(TermError kind, std::string_view name, int os_code);
core::ErrorAnswer RaiseTermError(TermError kind, std::string_view name, int os_code);

// Raises kind on name for each failure it is asked about (core::AskingAgain).
// The raiser keeps its own copy of name.
core::ErrorRaiser TermErrorRaiser(TermError kind, std::string_view name);

}  // namespace skelbo2::print
