#include "core/base_errors.h"

#include <string>

#include "core/error_catalogue.h"

namespace skelbo2::core {
namespace {

// Name errors carry no generic code of their own except "Variable does not
// exist" (14); the report shows the operation instead of a file.
constexpr int kGenNoVariable = 14;

// Where a kind puts the name it is raised with.
enum class NamePlace {
  kOperation,    // the procedure or field, shown as the operation
  kDescription,  // appended to the description (the printing functions)
  kFile,         // the file name
};

struct Kind {
  BaseError kind;
  int subcode;
  int gen_code;
  const char* description;
  NamePlace name_place;
  bool can_retry;
};

// In the order of BaseError.
constexpr Kind kKinds[] = {
    {BaseError::kUndefinedFunction, 1001, 0, "Undefined function", NamePlace::kOperation, false},
    {BaseError::kNoVariable, 1003, kGenNoVariable, "Variable does not exist", NamePlace::kOperation, false},
    {BaseError::kPrintOpen, 2011, gen::kOpen, "Open Error: ", NamePlace::kDescription, true},
    {BaseError::kCopyOpen, 2012, gen::kOpen, "Open error", NamePlace::kFile, true},
    {BaseError::kCopyCreate, 2012, gen::kCreate, "Create error", NamePlace::kFile, true},
    {BaseError::kCopyRead, 2011, gen::kRead, "Read error", NamePlace::kFile, true},
    {BaseError::kCopyWrite, 2016, gen::kWrite, "Write error", NamePlace::kFile, true},
};
static_assert(IsCatalogueOfKinds<kBaseErrorKinds>(kKinds), "one row per kind, in their order");

}  // namespace

ErrorRecord MakeBaseError(BaseError kind, std::string_view name, int os_code) {
  const Kind& k = CatalogueRow(kKinds, kind);
  ErrorRecord e;
  e.subsystem = std::string(kBaseSubsystem);
  e.subcode = k.subcode;
  e.gen_code = k.gen_code;
  e.description = k.description;
  e.os_code = os_code;
  e.can_retry = k.can_retry;
  e.can_default = true;
  switch (k.name_place) {
    case NamePlace::kOperation: e.operation = std::string(name); break;
    case NamePlace::kDescription: e.description += name; break;
    case NamePlace::kFile: e.file_name = std::string(name); break;
  }
  return e;
}

ErrorAnswer RaiseBaseError(BaseError kind, std::string_view name, int os_code) {
  return Raise(MakeBaseError(kind, name, os_code));
}

ErrorRaiser BaseErrorRaiser(BaseError kind, std::string_view name) {
  return [kind, name = std::string(name)](int os_code) { return RaiseBaseError(kind, name, os_code); };
}

}  // namespace skelbo2::core
