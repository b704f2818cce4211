// Opening shared tables and locking records with retries.
//
// The suite's programs never give up on a busy table or record at the first
// refusal. These four helpers repeat the engine's single attempts (table.h,
// work_areas.h) for a number of tries or seconds, pausing between tries. Every
// pause waits for a key on the console clock: a key ends it early and is
// consumed, and in tests the headless backend's virtual clock makes the pauses
// cost nothing. They report nothing themselves: the caller shows its message.
//
//   OpenTableRetrying(file, alias, exclusive, tries): the system's NET_USE.
//     Opens file in the current work area. An exclusive open shows the staying
//     message "Otwieram plik <file>.dbf" (not for names beginning with "ROB\"
//     or "STRUKT", any case); the message-window area (rows 15..20, columns
//     30..72) is put back on both outcomes. tries = n makes n tries, each
//     failed one followed by a pause of up to 1 second; 0 means no limit.
//     An open that fails for another reason than a sharing conflict first goes
//     through the run-time error report; its "Default" counts as a failed try.
//   LockRecordRetrying(seconds): the system's REC_LOCK.
//     Locks the current record. One try, then tries with pauses of 0.5 s:
//     seconds = 20 makes 41 tries and 40 pauses. 0 means no limit. A failed
//     call leaves the area without record locks.
//   LockTableRetrying(seconds): the system's FIL_LOCK.
//     Locks the whole table; pauses before each retry.
//   AppendRecordRetrying(seconds): the system's ADD_REC.
//     Appends a blank record; success when the network-error flag is clear
//     afterwards.
//   RetryFor(seconds, attempt): LockRecordRetrying's loop for any lock of our
//     own (the log-in gate): one try, then tries after pauses of 0.5 s until
//     the seconds are spent; 0 means no limit.
#pragma once

#include <functional>
#include <string_view>

namespace skelbo2::app {

inline constexpr double kOpenPause = 1.0;  // seconds between open tries
inline constexpr double kLockPause = 0.5;  // seconds between lock tries

bool OpenTableRetrying(std::string_view file, std::string_view alias, bool exclusive, int tries);
bool LockRecordRetrying(double seconds);
bool LockTableRetrying(double seconds);
bool AppendRecordRetrying(double seconds);
bool RetryFor(double seconds, const std::function<bool()>& attempt);

}  // namespace skelbo2::app
