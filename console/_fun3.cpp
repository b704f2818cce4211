/*
 * Str2 formats through core::FormatNumber and UsunSpacje copies every character but 0x20. FileX
 * asks the runtime environment about three spellings of a name: blanks removed in upper case,
 * blanks removed in lower case, then the name as given in upper case.
 */
#include "console/_fun3.h"

#include "core/number_format.h"
#include "core/runtime.h"
#include "platform/cp852.h"

namespace skelbo2::console {
std::string Str2(double n) {
  std::string s = core::FormatNumber(n, 2, 0);
  if (!s.empty() && s[0] == ' ') s = "0" + core::FormatNumber(n, 1, 0);
  if (n == 0 || n > 99) s = "00";
  return s;
}

bool FileX(std::string_view name) {
  std::string compact = UsunSpacje(name);
  platform::Env& env = core::rt().env();
  return env.FileExists(platform::AsciiUpper(compact)) || env.FileExists(platform::AsciiLower(compact)) ||
         env.FileExists(platform::AsciiUpper(name));
}

std::string UsunSpacje(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace skelbo2::console
