// Running as one workstation of the suite: claiming a station slot in the
// shared company table, opening the company and assortment tables and freeing
// the slot again.
//
// The company table "firma.dbf" (alias FIRMA, work area 1) carries the station
// slots in the ST field of its first record (slots.h) and the working period
// in BMR; the assortment table of the period, "<period>\as.dbf" with its index
// "<period>\as.ntx", opens in work area 2 under the alias "as".
//
// Log-in first probes for sole use of the company table: when no other program
// has it open every mark in ST is stale, and ST becomes "1000000000". Else it
// opens the table shared and claims the first free slot under the record lock.
// Our stations pass log-in one after the other (login_gate.h) from before the
// probe until OpenTables' shared reopen has succeeded or failed.
//
// Messages (code page 852) in the message window (console/message_window.h):
//   "Mam problemy z wejsciem"   the table cannot be opened or its record locked,
//                               or another station stayed inside the log-in
//                               gate for 20 seconds; left on the screen
//   "Wszystkie stacje zajete"   no free slot among the nine; left on the screen
//   "Musisz zaczekac"           the table cannot be reopened shared; shown for
//                               a second, then the screen under it is put back
//   "Plik 22\03\as niedostepny" the assortment table is missing or busy; a
//                               pause of a second (a key ends it early and is
//                               consumed), and left on the screen, so that the
//                               terminal keeps it after the end
// The program's ends on these paths throw core::ProgramExit{0}.
#pragma once

namespace skelbo2::app {

// Why the run's ClaimStation returned 0, for a caller that reports it
// (rt().Get<StationClaim>()): all nine slots taken; another station kept the
// log-in gate or the slot lock for their 20 seconds; the company table could
// not be opened.
struct StationClaim {
  enum class Refusal { kNone, kAllTaken, kBusy, kCompanyTableUnusable };
  Refusal refusal = Refusal::kNone;
};

// The system's IN_NET: the claimed station number 1..9, or 0 after showing why
// not. FIRMA stays open in work area 1 when it returns a number.
int ClaimStation();

// The system's INIT_DBF: true with FIRMA open shared in area 1 and "as" open
// shared with its index in area 2 (the current area). False, with its message
// left standing, when the company table cannot be reopened in 15 tries
// ("Musisz zaczekac"), the assortment table's file does not exist or it could
// not be opened in 20 tries ("Plik ... niedostepny"); the caller then frees the
// station and ends.
bool OpenTables();

// The system's OUT_NET: frees this run's station slot when FIRMA is open (under
// its record lock; when the lock is not obtained in 20 seconds nothing is
// written). The current work area is kept.
void FreeStation();

}  // namespace skelbo2::app
