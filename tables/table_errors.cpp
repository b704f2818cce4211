/*
 * Maps each TableError kind to a fixed catalogue row (subcode, generic code, description, and
 * whether Retry and Default are offered) and builds a core::ErrorRecord from that row, a file name
 * and an OS code. Every raise the engine makes goes through RaiseFromEngine, which forwards to
 * core::Raise and then sets the engine's network-error flag for the silent kinds when they are
 * answered with Default. ProgramFileName and IsSharingConflict are the naming and open-failure
 * rules the table code applies around those raises.
 */
#include "tables/table_errors.h"

#include "core/error_catalogue.h"
#include "platform/cp852.h"
#include "platform/name_mapping.h"
#include "platform/result.h"

namespace skelbo2::tables {

namespace {

// One catalogue row; each field is copied unchanged into every record made for its kind, so the
// choices a failing operation offers come only from here.
struct Kind {
  TableError kind;
  int subcode;
  int gen_code;
  const char* description;
  bool can_retry, can_default;
};
// In the order of TableError.
constexpr Kind kKinds[] = {
    {TableError::kTableOpen, 1001, core::gen::kOpen, "Open error", true, true},
    {TableError::kIndexOpen, 1003, core::gen::kOpen, "Open error", true, true},
    {TableError::kCreate, 1004, core::gen::kCreate, "Create error", true, true},
    {TableError::kRead, 1010, core::gen::kRead, "Read error", false, false},
    {TableError::kWrite, 1011, core::gen::kWrite, "Write error", false, false},
    {TableError::kCorruption, 1012, core::gen::kCorruption, "Corruption detected", false, false},
    {TableError::kDataType, 1020, core::gen::kDataType, "Data type error", false, true},
    {TableError::kDataWidth, 1021, core::gen::kDataWidth, "Data width error", false, true},
    {TableError::kLockRequired, 1022, core::gen::kLockRequired, "Lock required", false, false},
    {TableError::kAppendLock, 1024, core::gen::kAppendLock, "Append lock failed", false, true},
    {TableError::kReadOnly, 1025, core::gen::kReadOnly, "Write not allowed", false, false},
    {TableError::kLockFailure, 1038, core::gen::kLock, "Lock Failure", false, false},
};
// The lookup below finds a row by the kind's place in the enum, so the rows must match the kinds
// one for one and in order; the compile-time check enforces that.
static_assert(core::IsCatalogueOfKinds<kTableErrorKinds>(kKinds), "one row per kind, in their order");

const Kind& KindOf(TableError kind) { return core::CatalogueRow(kKinds, kind); }

}  // namespace

int TableSubcode(TableError kind) { return KindOf(kind).subcode; }

core::ErrorRecord MakeTableError(TableError kind, std::string_view file_name, int os_code) {
  const Kind& k = KindOf(kind);
  core::ErrorRecord e;
  e.subsystem = std::string(kTableSubsystem);
  e.subcode = k.subcode;
  e.file_name = std::string(file_name);
  e.os_code = os_code;
  e.gen_code = k.gen_code;
  e.description = k.description;
  e.can_retry = k.can_retry;
  e.can_default = k.can_default;
  return e;
}

core::ErrorAnswer RaiseTableError(EngineFlags& flags, TableError kind, std::string_view file_name, int os_code) {
  return RaiseFromEngine(flags, MakeTableError(kind, file_name, os_code));
}

core::ErrorRaiser TableErrorRaiser(EngineFlags& flags, TableError kind, std::string_view file_name) {
  // The lambda holds its own copy of file_name, so the caller's string may go away; flags is
  // captured by reference and must outlive every call.
  return [&flags, kind, file_name = std::string(file_name)](int os_code) {
    return RaiseTableError(flags, kind, file_name, os_code);
  };
}

core::ErrorAnswer RaiseFromEngine(EngineFlags& flags, const core::ErrorRecord& e) {
  const core::ErrorAnswer answer = core::Raise(e);
  // Keyed on the generic code, not the kind, so an index open refused by a sharing violation
  // (kIndexOpen also carries gen::kOpen) counts as silent just like a table open.
  const bool silent_kind = (e.gen_code == core::gen::kOpen && e.os_code == platform::dos::kSharingViolation) ||
                           e.gen_code == core::gen::kAppendLock;
  // Any answer other than Default, such as Retry, leaves the flag as it was and does not clear it.
  if (silent_kind && answer == core::ErrorAnswer::kDefault) flags.net_error = true;
  return answer;
}

std::string ProgramFileName(std::string_view name, std::string_view default_ext) {
  std::string out(platform::TrimBlanks(name));
  // The extension is added before folding, so default_ext is folded too; for example " AS " trims
  // to "AS", gets ".dbf" and folds to "as.dbf".
  if (platform::ExtensionDot(out) == std::string::npos) out += default_ext;
  return platform::AsciiLower(out);
}

bool IsSharingConflict(int os_code) {
  return os_code == platform::dos::kSharingViolation || os_code == platform::dos::kAccessDenied;
}

}  // namespace skelbo2::tables
