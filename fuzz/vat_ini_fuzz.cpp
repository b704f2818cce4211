// The settings file reader on any "vat.ini". Must hold:
//   - every line lands in the list in its form: no key name holds "=", no
//     section name "]", nothing holds a line end;
//   - a lookup answers the first matching key of the first matching section;
//   - the file rewritten from the list reads back as the same list, and the
//     rewrite is every line with CR LF (so a second rewrite changes nothing).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "fuzz/fuzz_support.h"
#include "print/ini_file.h"

namespace {

using Entry = skelbo2::print::IniFile::Entry;

bool Same(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].name != b[i].name || a[i].value != b[i].value) return false;
    if (!Same(a[i].items, b[i].items)) return false;
  }
  return true;
}

void CheckEntry(const Entry& e) {
  FUZZ_CHECK(e.name.find_first_of("\r\n") == std::string::npos);
  FUZZ_CHECK(e.value.find_first_of("\r\n") == std::string::npos);
  if (e.kind == Entry::Kind::kKey) FUZZ_CHECK(e.name.find('=') == std::string::npos);
  if (e.kind == Entry::Kind::kSection) FUZZ_CHECK(e.name.find(']') == std::string::npos);
  if (e.kind != Entry::Kind::kSection) FUZZ_CHECK(e.items.empty());
  for (const Entry& item : e.items) {
    FUZZ_CHECK(item.kind != Entry::Kind::kSection);
    CheckEntry(item);
  }
}

// The first key of that name in items, found the way the file is described.
const Entry* FirstKey(const std::vector<Entry>& items, std::string_view key) {
  for (const Entry& e : items)
    if (e.kind == Entry::Kind::kKey && skelbo2::print::SameName(e.name, key)) return &e;
  return nullptr;
}

std::string ReadAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace print = skelbo2::print;
  if (size > 16 * 1024) return 0;
  skelbo2::fuzz::EnterWorkDir();
  skelbo2::fuzz::WriteFile("vat.ini", skelbo2::fuzz::Bytes(data, size));
  skelbo2::fuzz::Session session;

  auto ini = print::IniFile::New("vat.ini");
  FUZZ_CHECK(ini.has_value());
  const std::vector<Entry>& contents = ini->contents();
  for (const Entry& e : contents) CheckEntry(e);

  // Lookups: the top-level keys and those of each section.
  const skelbo2::core::Value absent;
  bool seen_section = false;
  for (const Entry& e : contents) {
    if (e.kind == Entry::Kind::kKey && !seen_section && !e.name.empty()) {
      const Entry* first = FirstKey(contents, e.name);
      FUZZ_CHECK(first != nullptr);
      FUZZ_CHECK(ini->ReadString("", e.name, absent).text() == first->value);
    }
    if (e.kind != Entry::Kind::kSection) continue;
    seen_section = true;
    if (e.name.empty()) continue;  // an empty name asks for the top level
    const Entry* section = nullptr;
    for (const Entry& s : contents)
      if (s.kind == Entry::Kind::kSection && print::SameName(s.name, e.name)) {
        section = &s;
        break;
      }
    FUZZ_CHECK(section != nullptr);
    for (const Entry& item : section->items) {
      if (item.kind != Entry::Kind::kKey || item.name.empty()) continue;
      FUZZ_CHECK(ini->ReadString(e.name, item.name, absent).text() == FirstKey(section->items, item.name)->value);
    }
  }

  // The rewrite reads back as the same list.
  FUZZ_CHECK(ini->UpdateFile());
  const std::string written = ReadAll("vat.ini");
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\r') FUZZ_CHECK(i + 1 < written.size() && written[i + 1] == '\n');
    if (written[i] == '\n') FUZZ_CHECK(i > 0 && written[i - 1] == '\r');
  }
  auto again = print::IniFile::New("vat.ini");
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(Same(contents, again->contents()));
  FUZZ_CHECK(again->UpdateFile());
  FUZZ_CHECK(ReadAll("vat.ini") == written);
  return 0;
}
