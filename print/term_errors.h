// The error catalogue of the subsystem "TERM": the output layer's failures
// to create or write the file, port or spool file that printed output goes to.
// Both offer "Retry" and "Default"; callers give the name and the system's
// error number.
#pragma once

#include <string_view>

#include "core/error.h"

namespace skelbo2::print {

enum class TermError {
  kCreate,  // 2014 "Create error"
  kWrite,   // 2015 "Write error"
};

core::ErrorRecord MakeTermError(TermError kind, std::string_view name, int os_code);
core::ErrorAnswer RaiseTermError(TermError kind, std::string_view name, int os_code);

// Raises kind on name for each failure it is asked about (core::AskingAgain);
// name must outlive it.
core::ErrorRaiser TermErrorRaiser(TermError kind, std::string_view name);

}  // namespace skelbo2::print
