/*
 * Keeps the open tables in a map from area number to an owned Table, with current_ choosing the
 * slot that Use, Close and Current act on. Aliases are stored trimmed and upper-cased, and every
 * lookup by alias scans all open areas. Because Use refuses an alias that another area holds, each
 * alias names at most one area. Errors go out through RaiseFromEngine with the shared EngineFlags,
 * and the constructor hooks the areas into error.log through the runtime root rather than through
 * this object.
 */
#include "tables/work_areas.h"

#include "core/error_log.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "platform/name_mapping.h"
#include "tables/table_errors.h"

namespace skelbo2::tables {
namespace {

// An alias as stored: upper case, without surrounding blanks.
std::string Upper(std::string_view s) { return platform::AsciiUpper(platform::TrimBlanks(s)); }


// One line per open work area: number, alias, record number, filter,
// relation, controlling index and its key expression. This program sets no
// filters and no relations.
std::vector<std::string> ErrorLogLines(WorkAreas& areas) {
  std::vector<std::string> lines;
  // Scans every possible number in order, so the report lists areas in ascending order and skips
  // free ones; "Index order" is 1 when a controlling index exists and 0 otherwise, with its key
  // expression after it.
  for (int n = 1; n <= WorkAreas::kMaxArea; ++n) {
    Table* t = areas.At(n);
    if (!t) continue;
    NtxIndex* order = t->controlling_order();
    lines.push_back(std::to_string(n) + ": " + (n == areas.current() ? "Current " : "") +
                    "Alias: " + t->alias() + "  File: " + t->name() +
                    "  Record: " + std::to_string(t->RecNo()) + "  Filter: \"\"  Relation: \"\"" +
                    "  Index order: " + std::to_string(order ? 1 : 0) +
                    "  Key: " + (order ? order->header().key_expr : std::string()));
  }
  if (lines.empty()) lines.push_back("(none open)");
  return lines;
}

}  // namespace

// There is one WorkAreas per runtime root, created and kept by core::rt().Get.
WorkAreas& Areas() { return core::rt().Get<WorkAreas>(); }

WorkAreas::WorkAreas() {
  // Looked up through the root when the report is written: this object may
  // be gone by then, the root's areas never are while it runs.
  core::AddErrorLogSection("Work areas", [] { return ErrorLogLines(Areas()); });
  core::AddErrorLogSetting("Deleted", [] { return Areas().hide_deleted() ? "On" : "Off"; });
}

WorkAreas::~WorkAreas() {
  // Tables close without raising here: the program is already ending.
  areas_.clear();
}

bool WorkAreas::Select(int area) {
  if (area < 0 || area > kMaxArea) return false;
  // Area 0 only picks the lowest number with no table and makes it current; Use fills it later, so
  // two Select(0) calls without a Use in between return the same area.
  if (area == 0) {
    for (int a = 1; a <= kMaxArea; ++a) {
      if (!areas_.count(a)) {
        current_ = a;
        return true;
      }
    }
    return false;
  }
  // A nonzero number is made current even when it already holds a table.
  current_ = area;
  return true;
}

bool WorkAreas::Select(std::string_view alias) {
  int area = AreaOf(alias);
  if (area == 0) return false;
  current_ = area;
  return true;
}

Table* WorkAreas::At(int area) {
  auto it = areas_.find(area);
  return it == areas_.end() ? nullptr : it->second.get();
}

Table* WorkAreas::Current() { return At(current_); }

int WorkAreas::AreaOf(std::string_view alias) const {
  std::string wanted = Upper(alias);
  // A blank or all-spaces alias trims to empty and matches no area, so it can never select or find
  // a table.
  if (wanted.empty()) return 0;
  for (const auto& [area, table] : areas_) {
    if (table->alias() == wanted) return area;
  }
  return 0;
}

Table* WorkAreas::Find(std::string_view alias) { return At(AreaOf(alias)); }

bool WorkAreas::Use(std::string_view name, std::string_view alias, bool shared, bool read_only) {
  // Closing first takes the old table out of this area before the clash check, so reopening a
  // table under its own alias in the same area is not refused.
  Close();
  flags_.net_error = false;
  std::string wanted = Upper(alias);
  // An explicit alias can be checked before any file opens; the default alias is only known once
  // Table::Open has chosen it, at the second check below.
  if (!wanted.empty() && AreaOf(wanted) != 0) {
    core::ErrorRecord e = MakeTableError(TableError::kTableOpen, ProgramFileName(name, ".dbf"));
    e.description = "Alias already in use";
    e.operation = wanted;
    e.can_retry = false;
    RaiseFromEngine(flags_, e);
    flags_.net_error = true;
    return false;
  }
  auto table = Table::Open(core::rt().env(), flags_, name, wanted, shared, read_only);
  if (!table) return false;
  if (wanted.empty() && AreaOf(table->alias()) != 0) {  // the default alias clashes
    core::ErrorRecord e = MakeTableError(TableError::kTableOpen, table->name());
    e.description = "Alias already in use";
    e.operation = table->alias();
    e.can_retry = false;
    // The new table is dropped before raising, so its file is already closed when the error
    // handler runs.
    table.reset();
    RaiseFromEngine(flags_, e);
    flags_.net_error = true;
    return false;
  }
  areas_[current_] = std::move(table);
  return true;
}

void WorkAreas::Close() {
  auto it = areas_.find(current_);
  if (it == areas_.end()) return;
  // The area is erased before Table::Close runs, so anything that reads the areas while it closes,
  // such as the error-log section, no longer lists it.
  std::unique_ptr<Table> table = std::move(it->second);
  areas_.erase(it);
  table->Close();
}

void WorkAreas::CloseAll() {
  while (!areas_.empty()) {
    std::unique_ptr<Table> table = std::move(areas_.begin()->second);
    areas_.erase(areas_.begin());
    table->Close();
  }
}

void WorkAreas::CommitAll() {
  // Commits in ascending area order; the tables stay open and the current area is unchanged.
  for (auto& [area, table] : areas_) table->Commit();
}

core::Value WorkAreas::FieldGet(std::string_view alias, std::string_view field) {
  Table* t = Find(alias);
  if (!t) return core::Value();
  return t->FieldGet(t->FieldPos(field));
}

}  // namespace skelbo2::tables
