// The settings layer over "vat.ini": setting names, where they are looked up,
// and GetCfgValue, the one call the printing code makes.
//
// The file holds one section per workstation, named after the computer
// ("COMPUTERNAME"), and a common section "System" for whatever a station's own
// section leaves empty. A setting name (compared exactly, case included) maps
// to the key the file stores it under, to the sections searched, and to a kind:
//
//   setting          key           sections            kind
//   ""               ""            System only         text
//   "TERMINAL_MODE"  "Mode"        System only         text
//   "PRINTERNAME"    "PrinterName" own, then System    text
//   "PRINTERTYPE"    "PrinterType" own, then System    text
//   "ELTRONNAME"     "PrinterName" own, then System    text
//   "ELTRONTYPE"     "PrinterType" own, then System    text
//   "DF_IPPORT"      "DF_IpPort"   own, then System    text
//   "DF_IPADDR"      "DF_IpAddr"   own, then System    text
//   "SERPROXY_MODE"  "SerProxy"    own, then System    text
//   "COM1_PORT"      "Com1IpPort"  own, then System    number
//   "COM1_ADDR"      "Com1IpAddr"  own, then System    text
//   "COM2_PORT"      "Com2IpPort"  own, then System    number
//   "COM2_ADDR"      "Com2IpAddr"  own, then System    text
//
// "Own, then System": the key is read from the caller's section, and when it
// is absent there or its value is empty or only blanks, from "System". There
// are no defaults here: a key found nowhere is nil ("absent"), also for the
// numeric settings, and the caller applies its own default.
//
// A setting name that is not in the table is a programming error of the
// caller: the tester is told on the console ("Testerze sprawdz parametr"),
// the program waits for a key and ends (core::ProgramExit{0}; the unwinding
// closes the tables).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "print/ini_file.h"

namespace skelbo2::print {

enum class SearchRule { kSystemOnly, kOwnThenSystem };
enum class SettingKind { kText, kNumber };

struct Setting {
  std::string_view name;  // as callers ask for it
  std::string_view key;   // as the file stores it
  SearchRule rule;
  SettingKind kind;
};

// The common section every station falls back to.
inline constexpr std::string_view kSystemSection = "System";

class Config {
 public:
  // Reads "vat.ini" from the current directory afresh (created empty when
  // missing).
  Config();

  // The setting's value from the file: text, a number for numeric settings,
  // or nil when absent.
  core::Value ReadValue(std::string_view section, std::string_view name);
  // Stores value under the setting's key in this section (whatever the search
  // rule), in memory only; returns the value ReadValue gave before.
  core::Value SaveValue(std::string_view section, std::string_view name, const core::Value& value);
  // Rewrites the file; false when that failed.
  bool Commit();
  // Whether a section of that name exists (letter case ignored).
  bool IsSection(std::string_view section) const;
  // Erases the section in memory; true.
  bool DeleteSection(std::string_view section);
  // Only validates the name; changes nothing.
  void DeleteValue(std::string_view section, std::string_view name);
  // The table row of a setting name; ends the program for an unknown name.
  const Setting& CheckName(std::string_view name) const;

  IniFile& ini_file() { return ini_file_; }
  const std::string& file_name() const { return file_name_; }

 private:
  std::string file_name_;
  IniFile ini_file_;
};

// The setting's value, reading "vat.ini" afresh on every call. Without a
// section the station's own section is the value of "COMPUTERNAME" ("" when
// unset, which means the top-level keys before the first section).
core::Value GetCfgValue(std::string_view name,
                        std::optional<std::string_view> section = std::nullopt);

// The table row of a setting name, or nullptr when the name is unknown.
const Setting* FindSetting(std::string_view name);

}  // namespace skelbo2::print
