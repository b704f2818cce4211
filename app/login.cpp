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
#include "tables/work_areas.h"

namespace skelbo2::app {
namespace {

constexpr int kFirmaArea = 1;
constexpr int kAssortmentArea = 2;
constexpr const char* kFirma = "firma";
constexpr const char* kFirmaFile = "firma.dbf";
constexpr int kSharedTries = 15;
constexpr int kAssortmentTries = 20;
constexpr double kSlotLockSeconds = 20;
// A station held inside the log-in gate (at an error alert, say) keeps the
// others out no longer than a slot lock would.
constexpr double kGateSeconds = kSlotLockSeconds;
constexpr double kUnavailableSeconds = 1;

// Held from before the probe until INIT_DBF's shared reopen is decided.
struct LoginState {
  LoginGate gate;
};

LoginGate& Gate() { return core::rt().Get<LoginState>().gate; }
core::ProgramValues& Values() { return core::rt().Get<core::ProgramValues>(); }

std::string SlotsOf(tables::Table& firma) {
  return firma.FieldGet(firma.FieldPos("ST")).text();
}

void WriteSlots(tables::Table& firma, const std::string& st) {
  firma.FieldPut(firma.FieldPos("ST"), core::Value(st));
  firma.Commit();
}

int TurnedAway(const char* message) {
  Gate().Leave();
  console::ShowMessageStaying(message);
  return 0;
}

[[noreturn]] void EndProgram() { throw core::ProgramExit{0}; }

// The run ends without an export, so the scales keep their old prices: the
// message has its second (a key cuts it short) and then stays, so that it is
// still on the terminal after the end.
void SayUnavailable(const std::string& message) {
  console::ShowMessageStaying(message);
  (void)console::Pause(kUnavailableSeconds);
}

}  // namespace

int InNet() {
  console::CallPlace place("IN_NET");
  tables::WorkAreas& areas = tables::Areas();
  areas.Select(kFirmaArea);
  areas.Close();

  console::Refresh();  // "PROSZE CZEKAC" is seen while the gate is waited for
  if (Gate().Enter(core::rt().env(), kFirmaFile, kGateSeconds) == LoginGate::Entry::kTimedOut)
    return TurnedAway("Mam problemy z wejsciem");

  if (NetUse(kFirma, kFirma, /*exclusive=*/true, 1)) {
    // Nobody else has the table open: every mark is stale.
    WriteSlots(*areas.Current(), std::string(kFreshSlots));
    return 1;
  }
  if (!NetUse(kFirma, kFirma, /*exclusive=*/false, 1)) return TurnedAway("Mam problemy z wejsciem");
  if (!RecLock(kSlotLockSeconds)) return TurnedAway("Mam problemy z wejsciem");

  tables::Table& firma = *areas.Current();
  const std::string st = SlotsOf(firma);
  const int slot = FirstFreeSlot(st);
  if (slot == 0) {
    firma.Unlock();
    return TurnedAway("Wszystkie stacje zajete");
  }
  WriteSlots(firma, WithSlot(st, slot, '1'));
  firma.Unlock();
  return slot;
}

bool InitDbf() {
  console::CallPlace place("INIT_DBF");
  tables::WorkAreas& areas = tables::Areas();
  areas.Select(kFirmaArea);
  areas.Close();
  const bool reopened = NetUse(kFirma, kFirma, /*exclusive=*/false, kSharedTries);
  Gate().Leave();
  if (!reopened) {
    console::ShowMessage("Musisz zaczekac");
    OutNet();
    EndProgram();
  }

  core::ProgramValues& values = Values();
  values.period_dir = PeriodDir(areas.Current()->FieldGet(areas.Current()->FieldPos("BMR")).text());

  areas.Select(kAssortmentArea);
  const std::string table = values.period_dir + "\\as";
  const std::string unavailable = "Plik " + table + " niedostepny";
  if (!platform::FileExistsTolerant(core::rt().env(), table + ".dbf")) {
    console::ClearScreen();
    console::SetPos(0, 0);
    console::ClearGets();
    SayUnavailable(unavailable);
    OutNet();
    EndProgram();
  }
  if (!NetUse(table, "as", /*exclusive=*/false, kAssortmentTries)) {
    SayUnavailable(unavailable);
    return false;
  }
  tables::Table& as = *areas.Current();
  as.OrderListClear();
  as.OrderListAdd(table);
  return true;
}

bool OutNet() {
  console::CallPlace place("OUT_NET");
  tables::WorkAreas& areas = tables::Areas();
  const int previous = areas.current();
  areas.Select(kFirmaArea);
  if (tables::Table* firma = areas.Current()) {
    if (RecLock(kSlotLockSeconds)) {
      WriteSlots(*firma, WithSlot(SlotsOf(*firma), Values().station, '0'));
      firma->Unlock();
    }
  }
  areas.Select(previous);
  return true;
}

}  // namespace skelbo2::app
