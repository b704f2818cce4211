#include "print/ini_file.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "core/date_format.h"
#include "core/number_format.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "platform/env.h"
#include "platform/file_presence.h"

namespace skelbo2::print {
namespace {

using Entry = IniFile::Entry;
using Kind = IniFile::Entry::Kind;

// The file is read in blocks of this size; lines may straddle blocks.
constexpr size_t kBlockSize = 256;

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

Entry MakeKey(std::string_view name, std::string_view value) {
  Entry e;
  e.kind = Kind::kKey;
  e.name = name;
  e.value = value;
  return e;
}

// Adds one line of the file to the list being filled; a section header starts
// a new section and makes its items the list for the lines that follow.
void TakeLine(std::string_view line, std::vector<Entry>& contents, std::vector<Entry>*& current) {
  if (IsBlankLine(line)) return;
  if (line.front() == '[') {
    std::string_view rest = line.substr(1);
    Entry section;
    section.kind = Kind::kSection;
    section.name = rest.substr(0, rest.find(']'));  // no "]": the whole rest
    contents.push_back(std::move(section));
    current = &contents.back().items;
    return;
  }
  if (line.front() == ';') {
    Entry comment;
    comment.kind = Kind::kComment;
    comment.value = line;
    current->push_back(std::move(comment));
    return;
  }
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    current->push_back(MakeKey(line, ""));
  } else {
    current->push_back(MakeKey(line.substr(0, eq), line.substr(eq + 1)));
  }
}

// The first key of that name in a list (sections and comments skipped).
template <typename List>
auto FindKey(List& items, std::string_view key) {
  return std::find_if(items.begin(), items.end(), [&](const Entry& e) {
    return e.kind == Kind::kKey && SameName(e.name, key);
  });
}

void AppendItem(std::string& out, const Entry& e) {
  if (e.kind == Kind::kComment) {
    out += e.value;
  } else {
    out += e.name;
    out += '=';
    out += e.value;
  }
  out += "\r\n";
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (platform::AsciiUpper(a[i]) != platform::AsciiUpper(b[i])) return false;
  return true;
}

core::Number LeadingNumber(std::string_view text) {
  core::Number n;
  n.value = core::ParseNumber(text);
  // Count the fraction digits of the part ParseNumber took.
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return n;
  if (text[i] == '-' || text[i] == '+') ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      ++n.decimals;
      ++i;
    }
  }
  if (n.decimals > 0) n.width += n.decimals + 1;
  return n;
}

std::optional<IniFile> IniFile::New(std::string_view file_name) {
  if (file_name.empty()) {
    std::cerr << "No filename passed to TIniFILE_X():New()\n";
    return std::nullopt;
  }
  IniFile ini(file_name);
  ini.Load();
  return ini;
}

void IniFile::Load() {
  platform::Env& env = core::rt().env();
  platform::OpenOptions opts;
  opts.share = platform::Share::kNone;  // the file is shared without any locking
  if (platform::FileExistsTolerant(core::rt().env(), file_name_)) {
    opts.access = platform::Access::kRead;
    opts.disposition = platform::Disposition::kOpenExisting;
  } else {
    // Open-or-create rather than create: a station that creates the file at
    // the same moment must not have it cut back to nothing.
    opts.access = platform::Access::kReadWrite;
    opts.disposition = platform::Disposition::kOpenAlways;
  }
  auto file = env.Open(file_name_, opts);
  if (!file) return;  // unreadable or not creatable: no settings, no message

  std::vector<Entry>* current = &contents_;
  std::string line;  // the unfinished line carried from block to block
  std::array<char, kBlockSize> block;
  uint64_t offset = 0;
  for (;;) {
    auto got = (*file)->ReadAt(offset, block);
    if (!got) return;  // a failed read: the unfinished line may be cut, drop it
    if (*got == 0) break;
    offset += *got;
    for (size_t i = 0; i < *got; ++i) {
      char c = block[i];
      // CR, LF and CR LF all end a line; the empty line between CR and LF is
      // blank and so ignored.
      if (c == '\r' || c == '\n') {
        TakeLine(line, contents_, current);
        line.clear();
      } else {
        line.push_back(c);
      }
    }
  }
  TakeLine(line, contents_, current);  // a last line without an ending
}

std::vector<Entry>* IniFile::Items(std::string_view section) {
  if (section.empty()) return &contents_;
  for (Entry& e : contents_)
    if (e.kind == Kind::kSection && SameName(e.name, section)) return &e.items;
  return nullptr;
}

const std::vector<Entry>* IniFile::Items(std::string_view section) const {
  return const_cast<IniFile*>(this)->Items(section);
}

const std::string* IniFile::FindValue(std::string_view section, std::string_view key) const {
  const std::vector<Entry>* items = Items(section);
  if (!items) return nullptr;
  auto it = FindKey(*items, key);
  return it == items->end() ? nullptr : &it->value;
}

core::Value IniFile::ReadString(std::string_view section, std::string_view key,
                                const core::Value& def) const {
  const std::string* value = FindValue(section, key);
  return value ? core::Value(*value) : def;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (key.empty()) {
    std::cerr << "Must specify an identifier\n";
    return;
  }
  std::vector<Entry>* items = Items(section);
  if (!items) {
    Entry s;
    s.kind = Kind::kSection;
    s.name = section;
    s.items.push_back(MakeKey(key, value));
    contents_.push_back(std::move(s));
    return;
  }
  auto it = FindKey(*items, key);
  if (it != items->end()) {
    it->value = value;
  } else if (section.empty()) {
    // In front of everything: appended, it would be read back as a key of the
    // last section.
    contents_.insert(contents_.begin(), MakeKey(key, value));
  } else {
    items->push_back(MakeKey(key, value));
  }
}

core::Number IniFile::ReadNumber(std::string_view section, std::string_view key,
                                 core::Number def) const {
  const std::string* value = FindValue(section, key);
  return value ? LeadingNumber(*value) : def;
}

void IniFile::WriteNumber(std::string_view section, std::string_view key, core::Number value) {
  WriteString(section, key, core::FormatNumber(value.value, 0, value.decimals));
}

core::Date IniFile::ReadDate(std::string_view section, std::string_view key,
                             core::Date def) const {
  const std::string* value = FindValue(section, key);
  return value ? core::DateFromDtos(*value) : def;
}

void IniFile::WriteDate(std::string_view section, std::string_view key, core::Date value) {
  WriteString(section, key, core::DateToDtos(value));
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const std::string* value = FindValue(section, key);
  return value ? *value == ".t." : def;
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? ".t." : ".f.");
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> names;
  if (const std::vector<Entry>* items = Items(section)) {
    for (const Entry& e : *items)
      if (e.kind == Kind::kKey) names.push_back(e.name);
  }
  return names;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Entry& e : contents_)
    if (e.kind == Kind::kSection) names.push_back(e.name);
  return names;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::vector<Entry>* items = Items(section);
  if (!items) return;
  auto it = FindKey(*items, key);
  if (it != items->end()) items->erase(it);
}

void IniFile::EraseSection(std::string_view section) {
  if (section.empty()) {
    std::erase_if(contents_, [](const Entry& e) { return e.kind == Kind::kKey; });
    return;
  }
  auto it = std::find_if(contents_.begin(), contents_.end(), [&](const Entry& e) {
    return e.kind == Kind::kSection && SameName(e.name, section);
  });
  if (it != contents_.end()) contents_.erase(it);
}

bool IniFile::UpdateFile() {
  std::string out;
  for (const Entry& e : contents_) {
    if (e.kind != Kind::kSection) {
      AppendItem(out, e);
      continue;
    }
    out += '[';
    out += e.name;
    out += "]\r\n";
    for (const Entry& item : e.items) AppendItem(out, item);
    out += "\r\n";
  }
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;
  opts.share = platform::Share::kNone;
  opts.disposition = platform::Disposition::kCreateAlways;
  auto file = core::rt().env().Open(file_name_, opts);
  if (!file) return false;
  if (out.empty()) return true;
  return (*file)->WriteAt(0, out).ok();
}

}  // namespace skelbo2::print
