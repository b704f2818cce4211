// Win32 implementation of Env.
//
// Windows has natively what the POSIX file emulates: share modes are the
// CreateFileW share flags, a file held open cannot be deleted or replaced, and
// byte-range locks belong to one handle (LockFileEx at the suite's offsets,
// the log-in gate's byte included). Names are the program's own: code page 852
// converted to UTF-16 through the same table as the screen's, drive letters
// and backslashes as they are, no case folding (the file system ignores case).
// Error codes are GetLastError()'s, which are the DOS numbers (dos_error.h).
//
// Windows locks differ from the contract in env.h (File::Lock, File::Unlock)
// in two ways, smoothed over here by keeping the handle's ranges: Windows
// stacks a second lock on a range already held and never converts one, and
// unlocks only exactly the range that was locked.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/command_line_win32.h"
#include "platform/cp852.h"
#include "platform/dos_error.h"
#include "platform/env.h"
#include "platform/name_mapping.h"
#include "platform/wildcard_match.h"

namespace skelbo2::platform {
namespace {

std::wstring Wide(std::string_view cp852) { return Cp852ToWide(cp852); }
std::string Narrow(std::wstring_view wide) { return WideToCp852(wide); }

// The program's name as Windows takes it: outer blanks trimmed, in UTF-16.
std::wstring HostName(std::string_view name) { return Wide(TrimBlanks(name)); }

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return ov;
}

class Win32File final : public File {
 public:
  explicit Win32File(HANDLE h) : h_(h) {}
  ~Win32File() override {
    for (const Held& l : held_) {
      OVERLAPPED ov = At(l.offset);
      ::UnlockFileEx(h_, 0, Low(l.length), High(l.length), &ov);
    }
    ::CloseHandle(h_);
  }

  Result<size_t> ReadAt(uint64_t offset, std::span<char> buf) override {
    size_t done = 0;
    while (done < buf.size()) {
      OVERLAPPED ov = At(offset + done);
      DWORD want = static_cast<DWORD>(std::min<size_t>(buf.size() - done, 1u << 30));
      DWORD got = 0;
      if (!::ReadFile(h_, buf.data() + done, want, &got, &ov)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        return LastOsError();
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  Status WriteAt(uint64_t offset, std::string_view data) override {
    size_t done = 0;
    while (done < data.size()) {
      OVERLAPPED ov = At(offset + done);
      DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
      DWORD put = 0;
      if (!::WriteFile(h_, data.data() + done, want, &put, &ov)) return LastOsError();
      if (put == 0) return Status::Error(dos::kDiskFull);  // no progress: no room
      done += put;
    }
    return Status::Ok();
  }

  Result<uint64_t> Size() override {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(h_, &size)) return LastOsError();
    return static_cast<uint64_t>(size.QuadPart);
  }

  Status Truncate(uint64_t size) override {
    FILE_END_OF_FILE_INFO eof{};
    eof.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFileInformationByHandle(h_, FileEndOfFileInfo, &eof, sizeof eof)) return LastOsError();
    return Status::Ok();
  }

  Status Sync() override {
    if (!::FlushFileBuffers(h_)) return LastOsError();
    return Status::Ok();
  }

  Status Lock(uint64_t offset, uint64_t length, LockKind kind, LockWait wait) override {
    if (length == 0) return Status::Ok();
    auto same = std::find_if(held_.begin(), held_.end(),
                             [&](const Held& l) { return l.offset == offset && l.length == length; });
    if (same != held_.end()) {
      if (same->kind == LockKind::kExclusive || kind == LockKind::kShared) return Status::Ok();
      // Shared to exclusive: Windows does not convert a lock, so free it first.
      if (Status s = Release(same); !s) return s;
    }
    DWORD flags = (kind == LockKind::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) |
                  (wait == LockWait::kFailImmediately ? LOCKFILE_FAIL_IMMEDIATELY : 0);
    OVERLAPPED ov = At(offset);
    if (!::LockFileEx(h_, flags, 0, Low(length), High(length), &ov)) {
      // A refused lock is always the lock violation (33), also when Windows
      // reports the overlapping range as "not locked" for an unsupported case.
      DWORD err = ::GetLastError();
      if (err == ERROR_IO_PENDING || err == ERROR_LOCK_VIOLATION || err == ERROR_SHARING_VIOLATION)
        return Status::Error(dos::kLockViolation);
      return Status::Error(DosErrorFromOsError(static_cast<int>(err), OsCall::kLock));
    }
    held_.push_back({offset, length, kind});
    return Status::Ok();
  }

  // Through the handle (made with the right to rename it), so that the file
  // never stands open to others under either name.
  Status Rename(std::string_view to) override {
    const std::wstring target = HostName(to);
    if (target.empty()) return Status::Error(dos::kFileNotFound);
    std::vector<char> buf(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    if (!::SetFileInformationByHandle(h_, FileRenameInfo, info, static_cast<DWORD>(buf.size())))
      return LastOsError();
    return Status::Ok();
  }

  Status Unlock(uint64_t offset, uint64_t length) override {
    if (length == 0) return Status::Ok();
    const uint64_t end = offset + length;
    for (auto it = held_.begin(); it != held_.end();) {
      if (it->offset >= offset && it->offset + it->length <= end) {
        OVERLAPPED ov = At(it->offset);
        if (!::UnlockFileEx(h_, 0, Low(it->length), High(it->length), &ov)) return LastOsError();
        it = held_.erase(it);
      } else {
        ++it;
      }
    }
    return Status::Ok();
  }

 private:
  struct Held {
    uint64_t offset;
    uint64_t length;
    LockKind kind;
  };
  static DWORD Low(uint64_t v) { return static_cast<DWORD>(v & 0xFFFFFFFFu); }
  static DWORD High(uint64_t v) { return static_cast<DWORD>(v >> 32); }

  Status Release(std::vector<Held>::iterator it) {
    OVERLAPPED ov = At(it->offset);
    if (!::UnlockFileEx(h_, 0, Low(it->length), High(it->length), &ov)) return LastOsError();
    held_.erase(it);
    return Status::Ok();
  }

  HANDLE h_;
  std::vector<Held> held_;
};

// Letters compared without case (wildcard_match.h).
bool Matches(std::wstring_view pattern, std::wstring_view name) {
  return MatchesWildcards(pattern, name, [](wchar_t c) { return std::towlower(c); });
}

class Win32Env final : public Env {
 public:
  // Windows takes the program's names as they are: only the outer blanks go.
  std::string MapName(std::string_view name) override { return std::string(TrimBlanks(name)); }

  Result<std::unique_ptr<File>> Open(std::string_view name, const OpenOptions& opts) override {
    std::wstring path = HostName(name);
    if (path.empty()) return Status::Error(dos::kFileNotFound);
    if (opts.share == Share::kLockOnly) return OpenLockOnly(path);
    DWORD access = GENERIC_READ | (opts.access == Access::kReadWrite ? GENERIC_WRITE : 0);
    // Shared: others may read and write. Exclusive: nobody else may open it.
    // Outside the protocol: others may do anything, delete included.
    DWORD share = opts.share == Share::kShared    ? FILE_SHARE_READ | FILE_SHARE_WRITE
                  : opts.share == Share::kExclusive ? 0
                                                    : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    DWORD disposition = opts.disposition == Disposition::kOpenExisting  ? OPEN_EXISTING
                        : opts.disposition == Disposition::kCreateAlways ? CREATE_ALWAYS
                        : opts.disposition == Disposition::kCreateNew    ? CREATE_NEW
                                                                         : OPEN_ALWAYS;
    if (opts.disposition != Disposition::kOpenExisting) access |= GENERIC_WRITE;
    // A file made for sole use may be renamed while held (File::Rename).
    if (opts.disposition != Disposition::kOpenExisting && opts.share == Share::kExclusive) access |= DELETE;
    // A link at a name we write is replaced by a plain file of our own, never
    // written through (the link itself is deleted, not what it points to).
    if (opts.disposition != Disposition::kOpenExisting && opts.target == Target::kPlainFile) {
      const DWORD attrs = ::GetFileAttributesW(path.c_str());
      if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const bool folder_link = (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!(folder_link ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str()))) return LastOsError();
      }
    }
    HANDLE h = ::CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastOsError();
    return std::unique_ptr<File>(std::make_unique<Win32File>(h));
  }

  Status Delete(std::string_view name) override {
    std::wstring path = HostName(name);
    if (path.empty()) return Status::Error(dos::kFileNotFound);
    if (!::DeleteFileW(path.c_str())) return LastOsError();
    return Status::Ok();
  }

  Status Rename(std::string_view from, std::string_view to) override {
    std::wstring source = HostName(from);
    std::wstring target = HostName(to);
    if (source.empty() || target.empty()) return Status::Error(dos::kFileNotFound);
    // Written through: the new name is on disk when the call returns, so a
    // power cut cannot leave the old name or none.
    if (!::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DWORD err = ::GetLastError();
      // A target held open by someone refuses to be replaced with "access
      // denied"; say what it is when the source is there to be moved.
      if (err == ERROR_ACCESS_DENIED && IsFile(source) && IsFile(target) && HeldOpen(target))
        return Status::Error(dos::kSharingViolation);
      return Status::Error(DosErrorFromOsError(static_cast<int>(err)));
    }
    return Status::Ok();
  }

  // Renames write through (above); a folder has nothing more to flush.
  Status SyncFolder(std::string_view) override { return Status::Ok(); }

  Status MakeDir(std::string_view name) override {
    std::wstring path = HostName(name);
    if (path.empty()) return Status::Error(dos::kPathNotFound);
    if (!::CreateDirectoryW(path.c_str(), nullptr)) return LastOsError();
    return Status::Ok();
  }

  bool FileExists(std::string_view name) override {
    std::string_view trimmed = TrimBlanks(name);
    if (trimmed.empty() || trimmed.back() == '\\' || trimmed.back() == '/') return false;
    std::string_view last = trimmed.substr(BaseNameStart(trimmed));
    if (last.find_first_of("*?") != std::string_view::npos) return !ListFiles(name).empty();
    return IsFile(Wide(trimmed));
  }

  std::vector<std::string> ListFiles(std::string_view pattern) override {
    std::string trimmed(TrimBlanks(pattern));
    const size_t base = BaseNameStart(trimmed);
    std::string prefix = trimmed.substr(0, base);
    std::wstring glob = Wide(std::string_view(trimmed).substr(base));
    std::wstring all = Wide(prefix) + L"*";
    std::vector<std::string> out;
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW(all.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      if (Matches(glob, found.cFileName)) out.push_back(prefix + Narrow(found.cFileName));
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    std::sort(out.begin(), out.end());
    return out;
  }

  LocalTime Now() override {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    LocalTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.millisecond = st.wMilliseconds;
    TIME_ZONE_INFORMATION tz;
    DWORD which = ::GetTimeZoneInformation(&tz);
    LONG bias = tz.Bias;  // UTC = local + bias, in minutes
    if (which == TIME_ZONE_ID_DAYLIGHT) bias += tz.DaylightBias;
    else if (which == TIME_ZONE_ID_STANDARD) bias += tz.StandardBias;
    t.utc_offset_minutes = static_cast<int>(-bias);
    return t;
  }

  int64_t MonotonicNanos() override {
    LARGE_INTEGER freq, now;
    ::QueryPerformanceFrequency(&freq);
    ::QueryPerformanceCounter(&now);
    return static_cast<int64_t>(static_cast<long double>(now.QuadPart) * 1e9L / freq.QuadPart);
  }

  std::optional<std::string> GetEnv(std::string_view name) override {
    std::wstring wname = Wide(name);
    ::SetLastError(0);
    DWORD n = ::GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    std::wstring value(n, L'\0');
    n = ::GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    value.resize(n);
    return Narrow(value);
  }

  Result<int> Run(std::string_view program, const std::vector<std::string>& args) override {
    std::wstring path = HostName(program);
    if (path.empty()) return Status::Error(dos::kFileNotFound);
    // Only the program itself: no search along PATH, no command interpreter.
    DWORD attrs = ::GetFileAttributesW(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return LastOsError();
    std::wstring cmd;
    AppendQuotedArgument(cmd, path);
    for (const std::string& a : args) {
      cmd.push_back(L' ');
      AppendQuotedArgument(cmd, Wide(a));
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) return LastOsError();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;  // the program's keys are the program's own
    si.hStdOutput = nul;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    BOOL started = ::CreateProcessW(path.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    DWORD err = ::GetLastError();
    ::CloseHandle(nul);
    if (!started) return Status::Error(DosErrorFromOsError(static_cast<int>(err)));
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return static_cast<int>(code);
  }

 private:
  // The file's stream for our own locks: its sharing is its own, so holding
  // it never refuses sole use of the file. Made when missing, beside a file
  // that exists.
  static Result<std::unique_ptr<File>> OpenLockOnly(const std::wstring& path) {
    DWORD attrs = ::GetFileAttributesW(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return LastOsError();
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return Status::Error(dos::kAccessDenied);
    const std::wstring stream = path + L":skelbo2.locks";
    HANDLE h = ::CreateFileW(stream.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastOsError();
    return std::unique_ptr<File>(std::make_unique<Win32File>(h));
  }

  static bool IsFile(const std::wstring& path) {
    DWORD attrs = ::GetFileAttributesW(path.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
  }
  // True when an open for sole use is refused: somebody holds the file open.
  static bool HeldOpen(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
  }
};

}  // namespace

void AppendQuotedArgument(std::wstring& cmd, std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    cmd.append(arg);
    return;
  }
  cmd.push_back(L'"');
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    cmd.append(backslashes, L'\\');
    backslashes = 0;
    cmd.push_back(c);
  }
  cmd.append(backslashes * 2, L'\\');
  cmd.push_back(L'"');
}

Env& Env::Default() {
  static Win32Env env;
  return env;
}

}  // namespace skelbo2::platform
