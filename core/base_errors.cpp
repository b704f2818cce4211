#include "core/base_errors.h"

#include <string>

namespace skelbo2::core {
namespace {

// Name errors carry no generic code of their own except "Variable does not
// exist" (14); the report shows the operation instead of a file.
constexpr int kGenNoVariable = 14;

struct Kind {
  BaseError kind;
  int subcode;
  int gen_code;
  const char* description;
  bool names_operation;  // the name is the operation, not a file
  bool description_names_file;
  bool can_retry;
};

constexpr Kind kKinds[] = {
    {BaseError::kUndefinedFunction, 1001, 0, "Undefined function", true, false, false},
    {BaseError::kNoVariable, 1003, kGenNoVariable, "Variable does not exist", true, false, false},
    {BaseError::kPrintOpen, 2011, gen::kOpen, "Open Error: ", false, true, true},
    {BaseError::kCopyOpen, 2012, gen::kOpen, "Open error", false, false, true},
    {BaseError::kCopyCreate, 2012, gen::kCreate, "Create error", false, false, true},
    {BaseError::kCopyRead, 2011, gen::kRead, "Read error", false, false, true},
    {BaseError::kCopyWrite, 2016, gen::kWrite, "Write error", false, false, true},
};

}  // namespace

ErrorRecord MakeBaseError(BaseError kind, std::string_view name, int os_code) {
  ErrorRecord e;
  e.subsystem = std::string(kBaseSubsystem);
  e.os_code = os_code;
  e.can_default = true;
  for (const Kind& k : kKinds) {
    if (k.kind != kind) continue;
    e.subcode = k.subcode;
    e.gen_code = k.gen_code;
    e.description = k.description;
    e.can_retry = k.can_retry;
    if (k.names_operation) {
      e.operation = std::string(name);
    } else if (k.description_names_file) {
      // The printing functions name the file in the description only.
      e.description += std::string(name);
    } else {
      e.file_name = std::string(name);
    }
  }
  return e;
}

ErrorAnswer RaiseBaseError(BaseError kind, std::string_view name, int os_code) {
  return Raise(MakeBaseError(kind, name, os_code));
}

ErrorRaiser BaseErrorRaiser(BaseError kind, std::string_view name) {
  return [kind, name](int os_code) { return RaiseBaseError(kind, name, os_code); };
}

}  // namespace skelbo2::core
