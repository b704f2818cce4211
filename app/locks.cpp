#include "app/locks.h"

#include <functional>
#include <string>

#include "console/console.h"
#include "console/message_window.h"
#include "platform/cp852.h"
#include "tables/work_areas.h"

namespace skelbo2::app {
namespace {

// Work files of the suite ("ROB\...", "STRUKT...") open without a message.
bool ShowsOpeningMessage(std::string_view file) {
  return !platform::StartsWithNoCase(file, "ROB\\") && !platform::StartsWithNoCase(file, "STRUKT");
}

// The loop the three lock helpers share: tries `attempt` until it succeeds or
// the time runs out, pausing kLockPause between tries. pause_first puts the
// pause before each retry instead of after it.
bool Retry(double seconds, bool pause_first, const std::function<bool()>& attempt) {
  if (attempt()) return true;
  const bool unlimited = seconds == 0;
  while (unlimited || seconds > 0) {
    if (pause_first) {
      console::Pause(kLockPause);
      seconds -= kLockPause;
      if (attempt()) return true;
    } else {
      if (attempt()) return true;
      console::Pause(kLockPause);
      seconds -= kLockPause;
    }
  }
  return false;
}

}  // namespace

bool OpenTableRetrying(std::string_view file, std::string_view alias, bool exclusive, int tries) {
  const std::string saved = console::SaveUnderMessageWindow();
  if (exclusive && ShowsOpeningMessage(file))
    console::ShowMessageStaying("Otwieram plik " + std::string(file) + ".dbf");
  // The message must be seen while the tries run, which may block for a while.
  console::Refresh();

  tables::WorkAreas& areas = tables::Areas();
  const bool unlimited = tries == 0;
  int tries_left = tries;
  bool opened = false;
  while (unlimited || tries_left > 0) {
    areas.Use(file, alias, /*shared=*/!exclusive, /*read_only=*/false);
    if (!areas.net_error() && areas.InUse()) {
      opened = true;
      break;
    }
    // A damaged table stays damaged: its alert was answered once, and every
    // further try would only raise it again.
    if (areas.damaged()) break;
    console::Pause(kOpenPause);
    if (!unlimited) --tries_left;
  }
  console::RestoreUnderMessageWindow(saved);
  return opened;
}

bool RetryFor(double seconds, const std::function<bool()>& attempt) {
  return Retry(seconds, /*pause_first=*/false, attempt);
}

bool LockRecordRetrying(double seconds) {
  tables::Table* t = tables::Areas().Current();
  if (!t) return false;
  return Retry(seconds, /*pause_first=*/false, [t] { return t->LockRecord(); });
}

bool LockTableRetrying(double seconds) {
  tables::Table* t = tables::Areas().Current();
  if (!t) return false;
  return Retry(seconds, /*pause_first=*/true, [t] { return t->LockFile(); });
}

bool AppendRecordRetrying(double seconds) {
  tables::WorkAreas& areas = tables::Areas();
  tables::Table* t = areas.Current();
  if (!t) return false;
  return Retry(seconds, /*pause_first=*/false, [&areas, t] {
    t->Append();
    return !areas.net_error();
  });
}

}  // namespace skelbo2::app
