#include "app/export_log.h"

#include <array>
#include <cstdio>
#include <memory>

#include "app/scale_export.h"
#include "app/temporary_file.h"
#include "console/console.h"
#include "core/number_format.h"
#include "core/runtime.h"
#include "core/settings.h"

namespace skelbo2::app {
namespace {

constexpr int kLockTries = 10;
constexpr double kLockPause = 0.5;
constexpr std::string_view kCrLf = "\r\n";
constexpr size_t kReadBlock = 65536;

std::string PriceText(double price) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", price);
  return buf;
}

std::string DosText(const platform::Status& status) {
  return "(DOS Error " + std::to_string(status.error()) + ")";
}

// The first position at or after from where an entry begins: the start of a
// line whose first byte is not a blank or a line end. npos when none.
size_t EntryStartFrom(std::string_view log, size_t from, bool zero_is_line_start) {
  for (size_t p = from; p < log.size(); ++p) {
    const bool line_start = p == 0 ? zero_is_line_start : log[p - 1] == '\n';
    if (line_start && log[p] != ' ' && log[p] != '\r' && log[p] != '\n') return p;
  }
  return std::string_view::npos;
}

// The last limit bytes of the log (all of it when smaller), and whether that
// is the whole file; a missing log is empty.
platform::Result<std::string> ReadLogTail(platform::Env& env, uint64_t limit, bool* whole) {
  *whole = true;
  auto opened = env.Open(kExportLogFile, {platform::Access::kRead, platform::Share::kShared,
                                          platform::Disposition::kOpenExisting});
  if (!opened.ok()) {
    if (opened.error() == platform::dos::kFileNotFound || opened.error() == platform::dos::kPathNotFound)
      return std::string();
    return platform::Status::Error(opened.error());
  }
  platform::File& file = *opened.value();
  auto size = file.Size();
  if (!size.ok()) return platform::Status::Error(size.error());
  const uint64_t from = *size > limit ? *size - limit : 0;
  *whole = from == 0;
  std::string tail;
  std::array<char, kReadBlock> block;
  for (uint64_t at = from;;) {
    auto got = file.ReadAt(at, block);
    if (!got.ok()) return platform::Status::Error(got.error());
    if (*got == 0) break;
    tail.append(block.data(), *got);
    at += *got;
  }
  return tail;
}

}  // namespace

std::string FormatExportLogEntry(const ExportSummary& s) {
  const platform::LocalTime& t = s.when;
  using core::TwoDigitNumber;
  std::string e = TwoDigitNumber(t.day) + "." + TwoDigitNumber(t.month) + "." + std::to_string(t.year) + " " +
                  TwoDigitNumber(t.hour) + ":" + TwoDigitNumber(t.minute) + ":" + TwoDigitNumber(t.second) +
                  " stacja " + std::to_string(s.station) +
                  ", zapisano artykulow: " + std::to_string(s.tally.written) + ", TX.TXT dla DibalCOM: ";
  if (s.scale_file_replaced) {
    e += "zastapiony";
  } else {
    e += !s.report_complete      ? "nie zastapiony (raport niekompletny)"
         : s.tally.written == 0 ? "nie zastapiony (raport pusty)"
                                : "nie zastapiony (kopia nieudana)";
  }
  e += kCrLf;
  if (s.report_file != kReportFile) {
    e += "  raport w " + s.report_file;
    e += kCrLf;
  }
  for (const MissedArticle& m : s.tally.missed) {
    e += "  " + m.code + " " + m.name + ": cena " + PriceText(m.price);
    e += m.reason == MissedArticle::Reason::kPriceTooLarge ? ", na wadze \"******\" (cena za duza)"
                                                           : ", pominiety (cena zero lub ujemna)";
    e += kCrLf;
  }
  if (s.tally.unlisted > 0) {
    e += "  ... i jeszcze " + std::to_string(s.tally.unlisted) + " takich artykulow";
    e += kCrLf;
  }
  return e;
}

std::string BoundedExportLog(std::string_view old_log, bool old_log_is_whole, std::string_view entry,
                             uint64_t limit) {
  if (entry.size() >= limit) return std::string(entry);
  const uint64_t room = limit - entry.size();
  size_t keep_from = old_log.size() > room ? old_log.size() - room : 0;
  if (keep_from > 0 || !old_log_is_whole) keep_from = EntryStartFrom(old_log, keep_from, old_log_is_whole);
  if (keep_from == std::string_view::npos) keep_from = old_log.size();
  std::string log(old_log.substr(keep_from));
  // An old log whose last line lacks its end (a hand edit) keeps the new
  // entry on a line of its own.
  if (!log.empty() && log.back() != '\n') log += kCrLf;
  if (log.size() + entry.size() > limit) log.clear();
  log += entry;
  return log;
}

std::string AppendToExportLog(platform::Env& env, std::string_view entry, int station, uint64_t limit) {
  using platform::Access, platform::Disposition, platform::Share;
  (void)env.MakeDir(kReportFolder);  // usually there already: the report is in it

  // Sole use of the lock file for the whole rewrite: two stations never
  // rewrite the log from the same old one.
  auto lock = env.Open(kExportLogLock, {Access::kReadWrite, Share::kExclusive, Disposition::kOpenAlways});
  for (int tries = 1; !lock.ok() && lock.error() == platform::dos::kSharingViolation && tries < kLockTries;
       ++tries) {
    console::Pause(kLockPause);
    lock = env.Open(kExportLogLock, {Access::kReadWrite, Share::kExclusive, Disposition::kOpenAlways});
  }
  if (!lock.ok()) {
    if (lock.error() == platform::dos::kSharingViolation) return "held by another station";
    return "cannot open " + std::string(kExportLogLock) + " " + DosText(lock.status());
  }

  bool whole = true;
  auto old_log = ReadLogTail(env, limit, &whole);
  if (!old_log.ok()) {
    if (old_log.error() == platform::dos::kSharingViolation) return "held by another station";
    return "cannot read it " + DosText(old_log.status());
  }
  const std::string log = BoundedExportLog(*old_log, whole, entry, limit);

  TemporaryFile temp(env, std::string(kReportFolder) + "\\TXLOG" + core::TwoDigitNumber(station) + ".TMP");
  (void)env.Delete(temp.name());  // a file left by a run that was cut off
  auto created = env.Open(temp.name(), {Access::kReadWrite, Share::kShared, Disposition::kCreateNew});
  if (!created.ok()) return "cannot create " + temp.name() + " " + DosText(created.status());
  temp.file = std::move(created.value());
  if (auto written = temp.file->WriteAt(0, log); !written.ok()) return "not written " + DosText(written);
  if (auto synced = temp.file->Sync(); !synced.ok()) return "not written " + DosText(synced);
  temp.file.reset();
  if (auto renamed = env.Rename(temp.name(), kExportLogFile); !renamed.ok()) {
    if (renamed.error() == platform::dos::kSharingViolation) return "held by another station";
    return "not renamed " + DosText(renamed);
  }
  temp.Renamed();
  (void)env.SyncFolder(kReportFolder);  // the rename is done; its record on disk is a bonus
  return "";
}

void LogExport(int station, const ExportTally& tally, std::string_view report_file, bool report_complete,
               bool scale_file_replaced) {
  platform::Env& env = core::rt().env();
  ExportSummary summary{env.Now(), station, std::string(report_file), report_complete, scale_file_replaced,
                        tally};
  ExportRecord& record = core::rt().Get<ExportRecord>();
  record.done = true;
  // A report with no record that was not copied was held back as empty: not
  // exported, like a cut one.
  record.report_complete = report_complete && (scale_file_replaced || tally.written > 0);
  record.scale_file_replaced = scale_file_replaced;
  record.entry = FormatExportLogEntry(summary);
  record.log_problem = AppendToExportLog(env, record.entry, station);
}

}  // namespace skelbo2::app
