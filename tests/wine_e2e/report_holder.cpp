// Another station still writing the report: holds a file open for sole use
// (share mode 0, as a station holds the report it writes) while it writes it
// in two parts.
//
//   report_holder FILE CONTENT HOLD_MS
//
// Makes FILE (emptied when it exists) for sole use, writes CONTENT's first
// line into it, and says so by making "report_holder.ready" in its current
// folder. Then waits (a minute at most) for "report_holder.go" there, keeps
// the file HOLD_MS milliseconds more, writes the rest of CONTENT, writes
// "report_holder.released" (the Unix time in milliseconds, taken before the
// file is let go) and closes FILE. Exit code 0; 1 when FILE cannot be made
// or written, or CONTENT read; 2 when "go" never came.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/wine_e2e/wine_e2e_helpers.h"

namespace {

bool ReadWholeFile(const wchar_t* name, std::string& out) {
  HANDLE h = ::CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buf[4096];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ::ReadFile(h, buf, sizeof buf, &got, nullptr)) && got > 0) out.append(buf, got);
  ::CloseHandle(h);
  return ok;
}

bool WriteAll(HANDLE h, const std::string& bytes) {
  DWORD written = 0;
  return ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace skelbo2::wine_e2e;
  if (argc != 4) return 1;
  std::string content;
  if (!ReadWholeFile(argv[2], content)) return 1;
  const size_t first_line = content.find('\n') == std::string::npos ? content.size() : content.find('\n') + 1;

  HANDLE h = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  if (!WriteAll(h, content.substr(0, first_line)) || !::FlushFileBuffers(h) ||
      !WriteWholeFile(L"report_holder.ready", "")) {
    ::CloseHandle(h);
    return 1;
  }
  if (!AwaitFile(L"report_holder.go", 60)) {
    ::CloseHandle(h);
    return 2;
  }
  ::Sleep(static_cast<DWORD>(_wtoi(argv[3])));
  bool ok = WriteAll(h, content.substr(first_line)) &&
            WriteWholeFile(L"report_holder.released", std::to_string(UnixMilliseconds()) + "\n");
  return ::CloseHandle(h) && ok ? 0 : 1;
}
