// Whether a Windows printer counts as ready, from the status and attribute
// bits the spooler reports for it (GetPrinterW, level 2).
//
// Plain code with the bits by value, so that the decision is checked on every
// OS; the Windows spooler (spooler_win32.cpp) checks that the values are the
// system's. Wine reports no CUPS state in these bits (a stopped queue shows
// status 0), so this table is the only place the decision can be seen whole.
//
// Not ready: a printer that cannot print now or without someone's help:
// paused, in error, offline or switched to work offline, being deleted, out
// of paper, jammed or with another paper problem, output bin full, door
// open, out of toner, out of memory, waiting for the user, not available, or
// its server unknown. Ready: one that is only busy (printing, processing,
// waiting, warming up, initializing, in power save, with its input or output
// active, toner low, a page punted, manual feed): as on Linux, where a queue
// that is processing jobs is ready and only a stopped one or an error is not.
#pragma once

#include <cstdint>

namespace skelbo2::platform::winspool_bits {

inline constexpr uint32_t kStatusPaused = 0x00000001;
inline constexpr uint32_t kStatusError = 0x00000002;
inline constexpr uint32_t kStatusPendingDeletion = 0x00000004;
inline constexpr uint32_t kStatusPaperJam = 0x00000008;
inline constexpr uint32_t kStatusPaperOut = 0x00000010;
inline constexpr uint32_t kStatusManualFeed = 0x00000020;
inline constexpr uint32_t kStatusPaperProblem = 0x00000040;
inline constexpr uint32_t kStatusOffline = 0x00000080;
inline constexpr uint32_t kStatusIoActive = 0x00000100;
inline constexpr uint32_t kStatusBusy = 0x00000200;
inline constexpr uint32_t kStatusPrinting = 0x00000400;
inline constexpr uint32_t kStatusOutputBinFull = 0x00000800;
inline constexpr uint32_t kStatusNotAvailable = 0x00001000;
inline constexpr uint32_t kStatusWaiting = 0x00002000;
inline constexpr uint32_t kStatusProcessing = 0x00004000;
inline constexpr uint32_t kStatusInitializing = 0x00008000;
inline constexpr uint32_t kStatusWarmingUp = 0x00010000;
inline constexpr uint32_t kStatusTonerLow = 0x00020000;
inline constexpr uint32_t kStatusNoToner = 0x00040000;
inline constexpr uint32_t kStatusPagePunt = 0x00080000;
inline constexpr uint32_t kStatusUserIntervention = 0x00100000;
inline constexpr uint32_t kStatusOutOfMemory = 0x00200000;
inline constexpr uint32_t kStatusDoorOpen = 0x00400000;
inline constexpr uint32_t kStatusServerUnknown = 0x00800000;
inline constexpr uint32_t kStatusPowerSave = 0x01000000;

inline constexpr uint32_t kAttributeWorkOffline = 0x00000400;

inline constexpr uint32_t kNotReadyStatus =
    kStatusPaused | kStatusError | kStatusPendingDeletion | kStatusPaperJam | kStatusPaperOut |
    kStatusPaperProblem | kStatusOffline | kStatusOutputBinFull | kStatusNotAvailable | kStatusNoToner |
    kStatusUserIntervention | kStatusOutOfMemory | kStatusDoorOpen | kStatusServerUnknown;

}  // namespace skelbo2::platform::winspool_bits

namespace skelbo2::platform {

// True when a printer with these status and attribute bits can take a job now.
constexpr bool PrinterReadyFromStatus(uint32_t status, uint32_t attributes) {
  return (status & winspool_bits::kNotReadyStatus) == 0 &&
         (attributes & winspool_bits::kAttributeWorkOffline) == 0;
}

}  // namespace skelbo2::platform
