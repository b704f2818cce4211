#include "print/term_errors.h"

#include <string>

namespace skelbo2::print {

core::ErrorRecord MakeTermError(TermError kind, std::string_view name, int os_code) {
  core::ErrorRecord e;
  e.subsystem = "TERM";
  if (kind == TermError::kCreate) {
    e.gen_code = core::gen::kCreate;
    e.subcode = 2014;
    e.description = "Create error";
  } else {
    e.gen_code = core::gen::kWrite;
    e.subcode = 2015;
    e.description = "Write error";
  }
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
  return [kind, name](int os_code) { return RaiseTermError(kind, name, os_code); };
}

}  // namespace skelbo2::print
