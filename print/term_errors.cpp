/*
 * Builds TERM error records from a constant table with one row per TermError kind, adds the
 * caller's name and system error number, allows Retry and Default, then raises them;
 * TermErrorRaiser binds kind and name so that only the error number remains to be supplied.
 */
#include "print/term_errors.h"

#include <string>

#include "core/error_catalogue.h"

namespace skelbo2::print {
namespace {

struct Kind {
  TermError kind;
  int subcode;
  int gen_code;
  const char* description;
};

// In the order of TermError. Every kind offers "Retry" and "Default".
constexpr Kind kKinds[] = {
    {TermError::kCreate, 2014, core::gen::kCreate, "Create error"},
    {TermError::kWrite, 2015, core::gen::kWrite, "Write error"},
};
// The build stops unless the table has one row per kind, in TermError's order.
static_assert(core::IsCatalogueOfKinds<kTermErrorKinds>(kKinds), "one row per kind, in their order");

}  // namespace

core::ErrorRecord MakeTermError(TermError kind, std::string_view name, int os_code) {
  const Kind& k = core::CatalogueRow(kKinds, kind);
  core::ErrorRecord e;
  e.subsystem = std::string(kTermSubsystem);
  e.gen_code = k.gen_code;
  e.subcode = k.subcode;
  e.description = k.description;
  e.file_name = std::string(name);
  e.os_code = os_code;
  e.can_retry = true;
  e.can_default = true;
  return e;
}

core::ErrorAnswer RaiseTermError(TermError kind, std::string_view name, int os_code) {
  return core::Raise(MakeTermError(kind, name, os_code));
}

core::ErrorRaiser TermErrorRaiser(TermError kind, std::string_view name) {
  // The name is copied because the caller's view may not outlive the raiser.
  return [kind, name = std::string(name)](int os_code) { return RaiseTermError(kind, name, os_code); };
}

}  // namespace skelbo2::print
