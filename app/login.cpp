#include "app/login.h"

#include <string>

#include "app/locks.h"
#include "app/login_gate.h"
#include "app/slots.h"
#include "console/console.h"
#include "console/error_report.h"
#include "console/field_entry.h"
#include "console/message_window.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "platform/file_presence.h"
#include "tables/suite_areas.h"
#include "tables/work_areas.h"

namespace skelbo2::app {
namespace {

constexpr const char* kCompanyTable = "firma";
constexpr const char* kCompanyFile = "firma.dbf";
constexpr int kSharedTries = 15;
constexpr int kAssortmentTries = 20;
constexpr double kSlotLockSeconds = 20;
// A station held inside the log-in gate (at an error alert, say) keeps the
// others out no longer than a slot lock would.
constexpr double kGateSeconds = kSlotLockSeconds;
constexpr double kUnavailableSeconds = 1;

// Held from before the probe until OpenTables' shared reopen is decided.
struct LoginState {
  LoginGate gate;
};

LoginGate& Gate() { return core::rt().Get<LoginState>().gate; }
core::ProgramValues& Values() { return core::rt().Get<core::ProgramValues>(); }

std::string SlotsOf(tables::Table& company) {
  return company.FieldGet(company.FieldPos("ST")).text();
}

void WriteSlots(tables::Table& company, const std::string& st) {
  company.FieldPut(company.FieldPos("ST"), core::Value(st));
  company.Commit();
}

int TurnedAway(const char* message, StationClaim::Refusal why) {
  core::rt().Get<StationClaim>().refusal = why;
  Gate().Leave();
  console::ShowMessageStaying(message);
  return 0;
}


// The run ends without an export, so the scales keep their old prices: the
// message has its second (a key cuts it short) and then stays, so that it is
// still on the terminal after the end.
void SayUnavailable(const std::string& message) {
  console::ShowMessageStaying(message);
  (void)console::Pause(kUnavailableSeconds);
}

}  // namespace

int ClaimStation() {
  console::CallPlace place("IN_NET");
  tables::WorkAreas& areas = tables::Areas();
  areas.Select(tables::kCompanyArea);
  areas.Close();

  console::Refresh();  // "PROSZE CZEKAC" is seen while the gate is waited for
  if (Gate().Enter(core::rt().env(), kCompanyFile, kGateSeconds) == LoginGate::Entry::kTimedOut)
    return TurnedAway("Mam problemy z wejsciem", StationClaim::Refusal::kBusy);

  if (OpenTableRetrying(kCompanyTable, kCompanyTable, /*exclusive=*/true, 1)) {
    // Nobody else has the table open: every mark is stale.
    WriteSlots(*areas.Current(), std::string(kFreshSlots));
    return 1;
  }
  if (!OpenTableRetrying(kCompanyTable, kCompanyTable, /*exclusive=*/false, 1))
    return TurnedAway("Mam problemy z wejsciem", StationClaim::Refusal::kCompanyTableUnusable);
  if (!LockRecordRetrying(kSlotLockSeconds))
    return TurnedAway("Mam problemy z wejsciem", StationClaim::Refusal::kBusy);

  tables::Table& company = *areas.Current();
  const std::string st = SlotsOf(company);
  const int slot = FirstFreeSlot(st);
  if (slot == 0) {
    company.Unlock();
    return TurnedAway("Wszystkie stacje zajete", StationClaim::Refusal::kAllTaken);
  }
  WriteSlots(company, WithSlot(st, slot, '1'));
  company.Unlock();
  return slot;
}

bool OpenTables() {
  console::CallPlace place("INIT_DBF");
  tables::WorkAreas& areas = tables::Areas();
  areas.Select(tables::kCompanyArea);
  areas.Close();
  const bool reopened =
      OpenTableRetrying(kCompanyTable, kCompanyTable, /*exclusive=*/false, kSharedTries);
  Gate().Leave();
  if (!reopened) {
    // Left standing: it is the last screen the terminal keeps after the end.
    SayUnavailable("Musisz zaczekac");
    return false;
  }

  const std::string period_dir = PeriodDir(areas.Current()->FieldGet(areas.Current()->FieldPos("BMR")).text());

  areas.Select(tables::kAssortmentArea);
  const std::string table = period_dir + "\\as";
  const std::string unavailable = "Plik " + table + " niedostepny";
  if (!platform::FileExistsTolerant(core::rt().env(), table + ".dbf")) {
    console::ClearScreen();
    console::SetPos(0, 0);
    console::ClearGets();
    SayUnavailable(unavailable);
    return false;
  }
  if (!OpenTableRetrying(table, "as", /*exclusive=*/false, kAssortmentTries)) {
    SayUnavailable(unavailable);
    return false;
  }
  tables::Table& as = *areas.Current();
  as.OrderListClear();
  as.OrderListAdd(table);
  return true;
}

void FreeStation() {
  console::CallPlace place("OUT_NET");
  tables::WorkAreas& areas = tables::Areas();
  const int previous = areas.current();
  areas.Select(tables::kCompanyArea);
  if (tables::Table* company = areas.Current()) {
    if (LockRecordRetrying(kSlotLockSeconds)) {
      WriteSlots(*company, WithSlot(SlotsOf(*company), Values().station, '0'));
      company->Unlock();
    }
  }
  areas.Select(previous);
}

}  // namespace skelbo2::app
