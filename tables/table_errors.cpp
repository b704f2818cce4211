#include "tables/table_errors.h"

#include "platform/cp852.h"
#include "platform/name_mapping.h"
#include "platform/result.h"

namespace skelbo2::tables {

namespace {

struct Kind {
  int subcode;
  int gen_code;
  const char* description;
  bool can_retry, can_default;
};
constexpr Kind kKinds[] = {
    {dbfntx::kTableOpen, core::gen::kOpen, "Open error", true, true},
    {dbfntx::kIndexOpen, core::gen::kOpen, "Open error", true, true},
    {dbfntx::kCreate, core::gen::kCreate, "Create error", true, true},
    {dbfntx::kRead, core::gen::kRead, "Read error", false, false},
    {dbfntx::kWrite, core::gen::kWrite, "Write error", false, false},
    {dbfntx::kCorruption, core::gen::kCorruption, "Corruption detected", false, false},
    {dbfntx::kDataType, core::gen::kDataType, "Data type error", false, true},
    {dbfntx::kDataWidth, core::gen::kDataWidth, "Data width error", false, true},
    {dbfntx::kLockRequired, core::gen::kLockRequired, "Lock required", false, false},
    {dbfntx::kAppendLock, core::gen::kAppendLock, "Append lock failed", false, true},
    {dbfntx::kReadOnly, core::gen::kReadOnly, "Write not allowed", false, false},
    {dbfntx::kLockFailure, core::gen::kLock, "Lock Failure", false, false},
};

}  // namespace

core::ErrorRecord TableError(int subcode, std::string_view file_name, int os_code) {
  core::ErrorRecord e;
  e.subsystem = dbfntx::kSubsystem;
  e.subcode = subcode;
  e.file_name = std::string(file_name);
  e.os_code = os_code;
  for (const Kind& k : kKinds) {
    if (k.subcode != subcode) continue;
    e.gen_code = k.gen_code;
    e.description = k.description;
    e.can_retry = k.can_retry;
    e.can_default = k.can_default;
  }
  return e;
}

core::ErrorAnswer RaiseTableError(EngineFlags& flags, int subcode, std::string_view file_name, int os_code) {
  return RaiseFromEngine(flags, TableError(subcode, file_name, os_code));
}

core::ErrorAnswer RaiseFromEngine(EngineFlags& flags, const core::ErrorRecord& e) {
  const core::ErrorAnswer answer = core::Raise(e);
  const bool silent_kind = (e.gen_code == core::gen::kOpen && e.os_code == platform::dos::kSharingViolation) ||
                           e.gen_code == core::gen::kAppendLock;
  if (silent_kind && answer == core::ErrorAnswer::kDefault) flags.net_error = true;
  return answer;
}

std::string ProgramFileName(std::string_view name, std::string_view default_ext) {
  std::string out(platform::TrimBlanks(name));
  if (platform::ExtensionDot(out) == std::string::npos) out += default_ext;
  return platform::AsciiLower(out);
}

bool IsSharingConflict(int os_code) {
  return os_code == platform::dos::kSharingViolation || os_code == platform::dos::kAccessDenied;
}

}  // namespace skelbo2::tables
