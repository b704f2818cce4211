/*
 * Runs the program from start to end: global settings, the printer destination and a waiting
 * screen, then log-in, table opening, the scale export and log-out, each step relying on the one
 * before. A station of 0, or tables that fail to open, end the run through core::ProgramExit. In
 * the second case the claimed station is freed first so that its slot is not left taken.
 */
#include "app/startup.h"

#include <string>

#include "app/login.h"
#include "app/scale_export.h"
#include "console/console.h"
#include "console/error_report.h"
#include "console/field_entry.h"
#include "console/message_window.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "print/output.h"
#include "print/printer_destination.h"
#include "tables/work_areas.h"

namespace skelbo2::app {
namespace {

constexpr int kCursorHidden = 0;
constexpr int kCursorNormal = 1;

// Colours, cursor, a cleared screen with the cursor home, no pending fields.
void FreshScreen() {
  console::SetColour("");
  console::SetCursorShape(kCursorNormal);
  console::ClearScreen();
  console::SetPos(0, 0);
  console::ClearGets();
}

}  // namespace

void ApplyStartupSettings() {
  tables::Areas().set_hide_deleted(true);

  console::EntrySettings& entry = console::Entry();
  entry.scoreboard = false;
  entry.wrap = true;
  entry.confirm = true;
  entry.insert = true;

  // An error report lists the capture switches too, whenever it comes.
  print::AddCaptureToErrorLog();
}

void Main(const RunOptions& options) {
  console::CallPlace place("MAIN");
  ApplyStartupSettings();
  print::InstallPrinterDestination();
  console::SetCursorShape(kCursorHidden);

  // The exit code starts at 0; a later error report may change it.
  core::rt().set_exit_code(0);
  console::StuffKeys();
  console::ClearScreen();
  console::SetPos(0, 0);
  console::ClearGets();
  console::SetColour("");
  console::SetCursorShape(kCursorNormal);

  console::ShowMessageStaying("PROSZE CZEKAC");

  core::ProgramValues& values = core::rt().Get<core::ProgramValues>();
  values.station = ClaimStation();
  if (values.station == 0) throw core::ProgramExit{0};
  if (!OpenTables()) {
    FreeStation();
    throw core::ProgramExit{0};
  }
  ExportToScales({.station = values.station, .watched = options.watched});
  FreeStation();

  // FreshScreen puts the cursor at home, so NewLineOut places the closing line at the start of the
  // second row.
  FreshScreen();
  console::NewLineOut(kClosingLine);
  console::Refresh();
}

}  // namespace skelbo2::app
