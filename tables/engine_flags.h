// The table engine's switches and its network-error flag.
//
// Apart from the engine so that its error path (table_errors) can set the
// flag without knowing the work areas that own it.
#pragma once

namespace skelbo2::tables {

// Engine-wide switches and the global network-error flag; owned by WorkAreas.
struct EngineFlags {
  bool net_error = false;     // set when the last open or append failed
  // Set when the last table open found the table damaged and the answer to
  // its alert gave the open up: trying again finds the same damage.
  bool damaged = false;
  bool hide_deleted = true;   // moves pass over records carrying the deletion mark
};

}  // namespace skelbo2::tables
