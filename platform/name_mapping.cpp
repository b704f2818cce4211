#include "platform/name_mapping.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/cp852.h"

namespace skelbo2::platform {
namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The first entry of dir (in name order) equal to want without regard to ASCII case.
std::optional<std::string> FindCaseless(const std::string& dir, const std::string& want) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> hits;
  while (struct dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, want.c_str()) == 0) hits.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (hits.empty()) return std::nullopt;
  return *std::min_element(hits.begin(), hits.end());
}

}  // namespace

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
    std::string rest = s.substr(2);
    while (!base->empty() && base->back() == '/') base->pop_back();
    if (rest.empty() || rest.front() != '/') rest.insert(rest.begin(), '/');
    s = *base + rest;
  }
  return s;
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
