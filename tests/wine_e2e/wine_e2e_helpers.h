// What the Windows helper programs of the end-to-end run share: UTF-16 to
// UTF-8, small files written whole, the time as Unix milliseconds (so that
// the shell script can set it beside `date +%s%3N`), and a bounded wait for a
// file to appear.
#pragma once

#include <windows.h>

#include <string>

namespace skelbo2::wine_e2e {

inline std::string Utf8(const wchar_t* w) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// Writes the bytes as the whole file (made or emptied); false on failure.
inline bool WriteWholeFile(const wchar_t* name, const std::string& bytes) {
  HANDLE h = ::CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  return ::CloseHandle(h) && ok;
}

// Milliseconds since 1970-01-01 UTC.
inline unsigned long long UnixMilliseconds() {
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER t;
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  return (t.QuadPart - 116444736000000000ULL) / 10000ULL;
}

// Waits (50 ms at a time, `seconds` at most) for the file to exist.
inline bool AwaitFile(const wchar_t* name, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (::GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES) return true;
    ::Sleep(50);
  }
  return ::GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace skelbo2::wine_e2e
