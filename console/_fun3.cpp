#include "console/_fun3.h"

#include "core/number_format.h"
#include "core/runtime.h"

namespace skelbo2::console {
namespace {

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string Str2(double n) {
  std::string s = core::FormatNumber(n, 2, 0);
  if (!s.empty() && s[0] == ' ') s = "0" + core::FormatNumber(n, 1, 0);
  if (n == 0 || n > 99) s = "00";
  return s;
}

bool FileX(std::string_view name) {
  std::string compact = UsunSpacje(name);
  platform::Env& env = core::rt().env();
  return env.FileExists(AsciiUpper(compact)) || env.FileExists(AsciiLower(compact)) ||
         env.FileExists(AsciiUpper(name));
}

std::string UsunSpacje(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace skelbo2::console
