// The Windows printer's readiness from its status and attribute bits: every
// defined status bit alone, the bits that stop printing beside busy ones, and
// the work-offline attribute among others. Runs on every OS: under Wine the spooler
// never reports these bits for a CUPS queue, so they are checked here.
#include "platform/printer_readiness.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace skelbo2::platform {
namespace {

namespace bits = winspool_bits;

// One row of the table: what is printed beside a failing check, the status and attribute bits
// handed to PrinterReadyFromStatus, and the answer expected for them.
struct Case {
  const char* what;
  uint32_t status;
  uint32_t attributes;
  bool ready;
};

// None of these values overlaps kAttributeWorkOffline (0x400): for example kLocal | kShared is
// 0x48, and 0x48 & 0x400 is 0, so the row that carries them still expects ready.
constexpr uint32_t kLocal = 0x40, kQueued = 0x1, kShared = 0x8, kRawOnly = 0x1000;  // attributes that change nothing

// Each not-ready status bit is tried alone, then each busy bit alone, then mixtures. One not-ready
// bit beside busy bits is enough for false, because the function tests only the kNotReadyStatus
// mask. By the same mask, 0x80000000 lies outside every listed bit and counts as ready.
constexpr Case kCases[] = {
    {"idle", 0, 0, true},
    {"idle, local, shared, queued, raw only", 0, kLocal | kShared | kQueued | kRawOnly, true},
    {"paused", bits::kStatusPaused, 0, false},
    {"error", bits::kStatusError, 0, false},
    {"pending deletion", bits::kStatusPendingDeletion, 0, false},
    {"paper jam", bits::kStatusPaperJam, 0, false},
    {"paper out", bits::kStatusPaperOut, 0, false},
    {"paper problem", bits::kStatusPaperProblem, 0, false},
    {"offline", bits::kStatusOffline, 0, false},
    {"output bin full", bits::kStatusOutputBinFull, 0, false},
    {"not available", bits::kStatusNotAvailable, 0, false},
    {"no toner", bits::kStatusNoToner, 0, false},
    {"user intervention", bits::kStatusUserIntervention, 0, false},
    {"out of memory", bits::kStatusOutOfMemory, 0, false},
    {"door open", bits::kStatusDoorOpen, 0, false},
    {"server unknown", bits::kStatusServerUnknown, 0, false},
    {"work offline", 0, bits::kAttributeWorkOffline, false},
    {"work offline beside other attributes", 0, kLocal | bits::kAttributeWorkOffline, false},
    {"printing", bits::kStatusPrinting, 0, true},
    {"busy", bits::kStatusBusy, 0, true},
    {"processing", bits::kStatusProcessing, 0, true},
    {"waiting", bits::kStatusWaiting, 0, true},
    {"warming up", bits::kStatusWarmingUp, 0, true},
    {"initializing", bits::kStatusInitializing, 0, true},
    {"power save", bits::kStatusPowerSave, 0, true},
    {"io active", bits::kStatusIoActive, 0, true},
    {"toner low", bits::kStatusTonerLow, 0, true},
    {"page punt", bits::kStatusPagePunt, 0, true},
    {"manual feed", bits::kStatusManualFeed, 0, true},
    {"a status bit nobody defined", 0x80000000u, 0, true},
    {"printing, then out of paper", bits::kStatusPrinting | bits::kStatusPaperOut, 0, false},
    {"warming up while paused", bits::kStatusWarmingUp | bits::kStatusPaused, 0, false},
    {"every busy bit at once",
     bits::kStatusPrinting | bits::kStatusBusy | bits::kStatusProcessing | bits::kStatusWaiting |
         bits::kStatusWarmingUp | bits::kStatusInitializing | bits::kStatusPowerSave | bits::kStatusIoActive |
         bits::kStatusTonerLow | bits::kStatusPagePunt | bits::kStatusManualFeed,
     kLocal, true},
    {"printing on a printer set to work offline", bits::kStatusPrinting, bits::kAttributeWorkOffline, false},
};

// EXPECT_EQ rather than ASSERT_EQ, so that every row is checked in one run and each failing row is
// named by its what text.
TEST(PrinterReadiness, StatusAndAttributeBits) {
  for (const Case& c : kCases) EXPECT_EQ(PrinterReadyFromStatus(c.status, c.attributes), c.ready) << c.what;
}

}  // namespace
}  // namespace skelbo2::platform
