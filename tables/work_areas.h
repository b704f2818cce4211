// Work areas: numbered slots 1..65535 that hold open tables under aliases.
//
// One WorkAreas object lives in the runtime root (Areas()); it owns every open
// table, knows the current area, and holds the engine-wide flags: the global
// network-error flag (set when the last table open or append failed) and the
// deleted-records switch (on: moves pass over deleted records).
//
//   auto& wa = tables::Areas();
//   wa.Select(0);                                     // lowest free area
//   if (wa.Use("22\\03\\as", "as", /*shared=*/true, /*read_only=*/false)) {
//     Table* as = wa.Current();
//     as->OrderListAdd("22\\03\\as");
//     for (as->GoTop(); !as->Eof(); as->Skip()) { ... as->FieldGet(as->FieldPos("KOD13")) ... }
//   }
//   wa.FieldGet("FIRMA", "ST");                       // FIRMA->ST from anywhere
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/value.h"
#include "tables/table.h"

namespace skelbo2::tables {

class WorkAreas {
 public:
  static constexpr int kMaxArea = 65535;

  // Registers the open work areas and the deleted-records switch for
  // error.log (core/error_log.h).
  WorkAreas();
  ~WorkAreas();
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // Makes area current; 0 selects the lowest free area. False (nothing
  // changes) for a number outside 0..65535 or when every area is in use.
  bool Select(int area);
  // Makes the area with this alias current (compared without case); false when none.
  bool Select(std::string_view alias);
  int current() const { return current_; }
  // The table in the current area, or null when the area is free.
  Table* Current();
  Table* At(int area);
  Table* Find(std::string_view alias);  // null when no open area has this alias
  int AreaOf(std::string_view alias) const;  // 0 when none
  bool InUse() { return Current() != nullptr; }

  // Opens a table in the current area, closing what was open there first.
  // The alias defaults to the file's base name; an alias that another area
  // uses is refused (raised, and the open fails). Clears the network-error
  // flag first and sets it when the open fails.
  bool Use(std::string_view name, std::string_view alias, bool shared, bool read_only = false);
  void Close();     // the current area
  void CloseAll();  // every area (the end of the program)
  // Writes every open table's changed record and flushes what was written.
  void CommitAll();

  // alias->field: the named field of the table open under alias, read from
  // anywhere. Nil when there is no such alias or field.
  core::Value FieldGet(std::string_view alias, std::string_view field);

  bool net_error() const { return flags_.net_error; }
  // The last open found its table damaged and was given up (EngineFlags::damaged).
  bool damaged() const { return flags_.damaged; }
  void set_net_error(bool on) { flags_.net_error = on; }
  bool hide_deleted() const { return flags_.hide_deleted; }
  void set_hide_deleted(bool on) { flags_.hide_deleted = on; }
  EngineFlags& flags() { return flags_; }

 private:
  EngineFlags flags_;
  std::map<int, std::unique_ptr<Table>> areas_;
  int current_ = 1;
};

// The runtime root's work areas.
WorkAreas& Areas();

}  // namespace skelbo2::tables
