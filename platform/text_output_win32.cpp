// Standard output on Windows: a console takes UTF-16 code units, in one
// WriteConsoleW; a file or a pipe the bytes, in one WriteFile.
#include <windows.h>

#include "platform/text_output.h"

namespace skelbo2::platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

class Win32StandardOutput final : public TextOutput {
 public:
  explicit Win32StandardOutput(DWORD which) : which_(which) {}
  // Asked at each write: the program's own console backend has given the
  // console back by then.
  Kind kind() override {
    DWORD mode = 0;
    return ::GetConsoleMode(Handle(), &mode) ? Kind::kConsoleUnits : Kind::kCrLfBytes;
  }

  bool WriteBytes(std::string_view bytes) override {
    while (!bytes.empty()) {
      const DWORD want = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
      DWORD put = 0;
      if (!::WriteFile(Handle(), bytes.data(), want, &put, nullptr) || put == 0) return false;
      bytes.remove_prefix(put);  // a pipe may take part of it
    }
    return true;
  }

  bool WriteUnits(std::u16string_view units) override {
    // One call: the console must never see a character in two pieces.
    DWORD put = 0;
    return ::WriteConsoleW(Handle(), reinterpret_cast<const wchar_t*>(units.data()),
                           static_cast<DWORD>(units.size()), &put, nullptr) &&
           put == units.size();
  }

 private:
  HANDLE Handle() const { return ::GetStdHandle(which_); }
  DWORD which_;
};

}  // namespace

TextOutput& StandardOutput() {
  static Win32StandardOutput out(STD_OUTPUT_HANDLE);
  return out;
}

TextOutput& StandardError() {
  static Win32StandardOutput err(STD_ERROR_HANDLE);
  return err;
}

}  // namespace skelbo2::platform
