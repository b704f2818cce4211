#include "platform/name_mapping.h"

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/cp852.h"
#include "platform/wildcard_match.h"

namespace skelbo2::platform {
namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A code page 852 byte in its small form: ASCII letters and the Polish
// capitals lowered, every other byte as it is.
char FoldCase(char c) {
  const auto byte = static_cast<uint8_t>(c);
  if (const PolishLetter* letter = FindPolishLetter(byte); letter && letter->capital == byte)
    return static_cast<char>(letter->small);
  return AsciiLower(c);
}

// The entry of dir that stands for want (a component as step 3 made it): of
// the entries whose names read back in code page 852 equal want's, one equal
// byte for byte before one that differs in letter case, the first in name
// order among equals.
std::optional<std::string> FindCaseless(const std::string& dir, const std::string& want) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  const std::string wanted = NameFromHost(want);
  std::optional<std::string> exact, caseless;
  auto keep = [](std::optional<std::string>& best, const char* name) {
    if (!best || name < *best) best = name;
  };
  while (struct dirent* e = ::readdir(d)) {
    const std::string found = NameFromHost(e->d_name);
    if (found == wanted) {
      keep(exact, e->d_name);
    } else if (SameNameIgnoringCase(found, wanted)) {
      keep(caseless, e->d_name);
    }
  }
  ::closedir(d);
  return exact ? exact : caseless;
}

}  // namespace

std::string NameToHost(std::string_view cp852) {
  std::string out;
  out.reserve(cp852.size());
  for (char c : cp852) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      AppendUtf8(out, Cp852ToUnicode(byte));
    }
  }
  return out;
}

std::string NameFromHost(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (std::string_view rest = host; !rest.empty();) {
    const Utf8Step step = DecodeUtf8(rest);
    if (!step.cp || step.length == 0) return std::string(host);  // not UTF-8: raw 852 bytes
    const char32_t cp = *step.cp;
    std::optional<uint8_t> byte;
    if (cp < 0x80) {
      byte = static_cast<uint8_t>(cp);
    } else if (std::optional<uint8_t> b = UnicodeToCp852(cp); b && *b >= 0x80) {
      byte = b;  // a PC glyph of a control byte is no name NameToHost makes
    }
    out.push_back(byte ? static_cast<char>(*byte) : '?');
    rest.remove_prefix(step.length);
  }
  return out;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

bool MatchesNamePattern(std::string_view pattern, std::string_view name) {
  return MatchesWildcards(pattern, name, [](char c) { return FoldCase(c); });
}

std::string FoldName(std::string_view name, const EnvLookup& env) {
  std::string s(TrimBlanks(name));
  for (char& c : s) c = c == '\\' ? '/' : AsciiLower(c);
  if (s.size() >= 2 && s[1] == ':' && s[0] >= 'a' && s[0] <= 'z') {
    char drive = AsciiUpper(s[0]);
    std::optional<std::string> base = env(std::string("SKELBO2_DRIVE_") + drive);
    if (!base || base->empty()) {
      if (drive == 'C') {
        std::optional<std::string> prefix = env("WINEPREFIX");
        if (!prefix || prefix->empty()) prefix = env("HOME").value_or("") + "/.wine";
        base = *prefix + "/drive_c";
      } else {
        // Under /dev/null nothing can exist or be created: every use fails with
        // "path not found" instead of touching some other directory.
        base = std::string("/dev/null/drive_") + s[0];
      }
    }
    std::string rest = NameToHost(std::string_view(s).substr(2));
    while (!base->empty() && base->back() == '/') base->pop_back();
    if (rest.empty() || rest.front() != '/') rest.insert(rest.begin(), '/');
    return *base + rest;
  }
  return NameToHost(s);
}

std::string MapName(std::string_view name, const EnvLookup& env) {
  std::string folded = FoldName(name, env);
  if (folded.empty()) return folded;
  std::string out;
  size_t pos = 0;
  if (folded.front() == '/') {
    out = "/";
    pos = 1;
  }
  bool searching = true;  // once a component is missing, nothing below it exists
  while (pos <= folded.size()) {
    size_t slash = folded.find('/', pos);
    std::string comp = folded.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    bool last = slash == std::string::npos;
    if (!comp.empty()) {
      std::string dir = out.empty() ? "" : out;
      std::string candidate = dir + comp;
      if (searching && comp != "." && comp != ".." && !Exists(candidate)) {
        if (auto hit = FindCaseless(dir, comp)) {
          candidate = dir + *hit;
        } else {
          searching = false;
        }
      }
      out = candidate;
      if (!last) out += '/';
    } else if (!last && !out.empty() && out.back() != '/') {
      out += '/';
    }
    if (last) break;
    pos = slash + 1;
  }
  return out;
}

size_t BaseNameStart(std::string_view name) {
  const size_t sep = name.find_last_of("\\/:");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

size_t ExtensionDot(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot >= BaseNameStart(name) ? dot : std::string_view::npos;
}

}  // namespace skelbo2::platform
