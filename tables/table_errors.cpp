#include "tables/table_errors.h"

#include "platform/result.h"

namespace skelbo2::tables {

core::ErrorRecord TableError(int subcode, std::string_view file_name, int os_code) {
  core::ErrorRecord e;
  e.subsystem = dbfntx::kSubsystem;
  e.subcode = subcode;
  e.file_name = std::string(file_name);
  e.os_code = os_code;
  switch (subcode) {
    case dbfntx::kTableOpen:
    case dbfntx::kIndexOpen:
      e.gen_code = core::gen::kOpen;
      e.description = "Open error";
      e.can_retry = e.can_default = true;
      break;
    case dbfntx::kRead:
      e.gen_code = core::gen::kRead;
      e.description = "Read error";
      break;
    case dbfntx::kWrite:
      e.gen_code = core::gen::kWrite;
      e.description = "Write error";
      break;
    case dbfntx::kCorruption:
      e.gen_code = core::gen::kCorruption;
      e.description = "Corruption detected";
      break;
    case dbfntx::kDataType:
      e.gen_code = core::gen::kDataType;
      e.description = "Data type error";
      e.can_default = true;
      break;
    case dbfntx::kDataWidth:
      e.gen_code = core::gen::kDataWidth;
      e.description = "Data width error";
      e.can_default = true;
      break;
    case dbfntx::kLockRequired:
      e.gen_code = core::gen::kLockRequired;
      e.description = "Lock required";
      break;
    case dbfntx::kAppendLock:
      e.gen_code = core::gen::kAppendLock;
      e.description = "Append lock failed";
      e.can_default = true;
      break;
    case dbfntx::kReadOnly:
      e.gen_code = core::gen::kReadOnly;
      e.description = "Write not allowed";
      break;
    case dbfntx::kLockFailure:
      e.gen_code = core::gen::kLock;
      e.description = "Lock Failure";
      break;
    default:
      break;
  }
  return e;
}

core::ErrorAnswer RaiseTableError(int subcode, std::string_view file_name, int os_code) {
  return core::Raise(TableError(subcode, file_name, os_code));
}

std::string ProgramFileName(std::string_view name, std::string_view default_ext) {
  size_t b = name.find_first_not_of(' ');
  size_t e = name.find_last_not_of(' ');
  std::string out = b == std::string_view::npos ? std::string() : std::string(name.substr(b, e - b + 1));
  size_t sep = out.find_last_of("\\/:");
  size_t dot = out.rfind('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) out += default_ext;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsSharingConflict(int os_code) {
  return os_code == platform::dos::kSharingViolation || os_code == platform::dos::kAccessDenied;
}

}  // namespace skelbo2::tables
