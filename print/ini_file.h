// The reader and writer of the settings file format (class name "TINIFILE").
//
// An IniFile reads the whole file into an ordered list when it is made,
// answers queries from that list, changes the list on request and rewrites the
// whole file on request (UpdateFile). The file is read and written without any
// locking: every station reads it afresh, and a rewrite simply replaces it.
//
// The format, line by line (a line's form is decided by its first byte):
//
//   "[" name "]"   section header; the name is the text up to the first "]",
//                  text behind it is ignored; with no "]" at all the name is
//                  everything after the "[".
//   ";" text       comment; the whole line, ";" included, is its text.
//   name "=" value key; name is everything before the first "=", value
//                  everything after it. Nothing is trimmed: blanks around the
//                  "=" belong to the name or to the value.
//   other text     key without a value: the whole line is the name, value "".
//   blank          empty, or only blanks, tabs, CR and LF: ignored, not kept.
//
// A line ends at CR, at CR LF, and also at a bare LF (files written on Linux);
// a last line without any ending is taken like the others. Keys and comments
// before the first header are top-level entries. Section and key names compare
// without regard to the case of A-Z only (code page 852 letters compare
// exactly); values come back exactly as stored. A section name may occur more
// than once: each occurrence is a section of its own and lookups find the
// first. An empty section name in any operation means the top-level keys.
//
// UpdateFile writes every line with CR LF, one empty line after each section
// and nothing else: blank lines are not kept, a key without "=" gets one, a
// header without "]" gets one.
//
// Bytes are code page 852 and pass unchanged; there is no quoting or escaping.
// All file access goes through platform::Env (rt().env()), so names are mapped
// there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace skelbo2::print {

class IniFile {
 public:
  // One entry of the file. Top-level entries are sections, keys and comments;
  // the items of a section are keys and comments only.
  struct Entry {
    enum class Kind { kSection, kKey, kComment };
    Kind kind = Kind::kKey;
    std::string name;           // section or key name; empty for a comment
    std::string value;          // key's value, or the comment line's text
    std::vector<Entry> items;   // a section's keys and comments, in file order
  };

  // Reads the file, creating it empty when it is missing. A file that cannot be
  // opened or created leaves the contents empty, without a message. An empty
  // name writes "No filename passed to TIniFILE_X():New()" to standard error
  // and yields nothing.
  static std::optional<IniFile> New(std::string_view file_name);

  // The first matching key's value, or def when the section or the key is not
  // found (def may be nil: "absent").
  core::Value ReadString(std::string_view section, std::string_view key,
                         const core::Value& def = core::Value()) const;
  // Sets or adds a key in memory (the file is untouched until UpdateFile):
  //  - top level (empty section): replaces an existing key's value, or puts the
  //    new key in front of every other entry, so it stays top level on rereading;
  //  - a named section: replaces the value of its first key of that name (the
  //    stored name keeps its letter case), or appends the key to the section,
  //    or appends a new section holding the key at the end of the file.
  // An empty key writes "Must specify an identifier" to standard error and
  // changes nothing.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // The stored text's leading numeric part (leading blanks, sign, digits, one
  // point; no digits give 0), or def when the key is missing.
  core::Number ReadNumber(std::string_view section, std::string_view key,
                          core::Number def) const;
  // Stores the number's decimal text, no blanks around it.
  void WriteNumber(std::string_view section, std::string_view key, core::Number value);
  // The stored text read as YYYYMMDD (anything else gives the empty date), or
  // def when the key is missing.
  core::Date ReadDate(std::string_view section, std::string_view key, core::Date def) const;
  // Stores the date as YYYYMMDD; the empty date as eight blanks.
  void WriteDate(std::string_view section, std::string_view key, core::Date value);
  // True only for the stored text ".t." exactly (lower case); def when missing.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // Stores ".t." or ".f.".
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // The key names of the first section of that name, comments left out; empty
  // when there is no such section.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // The names of all sections in file order (duplicates included).
  std::vector<std::string> ReadSections() const;
  // Removes the first matching key; nothing happens when there is none.
  void DeleteKey(std::string_view section, std::string_view key);
  // Removes the first section of that name with its items. With an empty name
  // removes every top-level key; top-level comments and sections stay.
  void EraseSection(std::string_view section);
  // Rewrites the whole file from memory (truncating it; no backup). False when
  // the file could not be created or not completely written.
  bool UpdateFile();

  const std::string& file_name() const { return file_name_; }
  const std::vector<Entry>& contents() const { return contents_; }

 private:
  explicit IniFile(std::string_view file_name) : file_name_(file_name) {}
  void Load();
  // The top-level list for an empty name, else the items of the first section
  // of that name; nullptr when there is no such section.
  std::vector<Entry>* Items(std::string_view section);
  const std::vector<Entry>* Items(std::string_view section) const;
  const std::string* FindValue(std::string_view section, std::string_view key) const;

  std::string file_name_;        // as given to New
  std::vector<Entry> contents_;  // top-level entries in file order
};

// True when a and b are equal with the letters A-Z folded; other bytes exact.
bool SameName(std::string_view a, std::string_view b);

// The leading numeric part of a text as a number (leading blanks, an optional
// sign, digits and one decimal point; no digits give 0). The number's
// decimals are the digits read after the point.
core::Number LeadingNumber(std::string_view text);

}  // namespace skelbo2::print
