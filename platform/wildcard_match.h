// File-name patterns as the program's listings take them: "*" any run of
// characters, "?" any one, other characters compared through a fold (letter
// case ignored), and a leading "." of a name matched only by a "." in the
// pattern, so hidden names stay hidden. One matcher for both systems' names:
// code page 852 bytes on Linux, UTF-16 on Windows.
#pragma once

#include <string_view>

namespace skelbo2::platform {

template <class Char, class Fold>
bool MatchesWildcards(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name, Fold fold) {
  constexpr Char kStar = static_cast<Char>('*'), kAny = static_cast<Char>('?'), kDot = static_cast<Char>('.');
  if (!name.empty() && name.front() == kDot && (pattern.empty() || pattern.front() != kDot)) return false;
  constexpr size_t kNone = std::basic_string_view<Char>::npos;
  size_t p = 0, n = 0, star = kNone, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] != kStar && (pattern[p] == kAny || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == kStar) {
      star = p++;
      mark = n;
    } else if (star != kNone) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == kStar) ++p;
  return p == pattern.size();
}

}  // namespace skelbo2::platform
