#include "app/scale_export.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/export_log.h"
#include "app/export_tally.h"
#include "app/scale_record.h"
#include "app/temporary_file.h"
#include "console/console.h"
#include "console/error_report.h"
#include "console/message_window.h"
#include "core/base_errors.h"
#include "core/error.h"
#include "core/number_format.h"
#include "core/asking_again.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "platform/console_backend.h"
#include "platform/env.h"
#include "platform/file_presence.h"
#include "platform/make_folders.h"
#include "print/output.h"
#include "report/report_capture.h"
#include "tables/suite_areas.h"
#include "tables/work_areas.h"

namespace skelbo2::app {
namespace {

constexpr size_t kCopyBlock = 8192;
constexpr const char* kIncompleteMessage = "Plik TX.TXT niekompletny - nie skopiowano";
constexpr int kIncompleteSeconds = 10;
// How often a report file another station is writing is tried, a second
// apart, before the copy reports it as an open error: a large shop's report
// takes some seconds to write.
constexpr int kBusyReportTries = 20;

// Opens name for the copy, asking the error report again while it fails;
// nullptr after "Default". prepare (when given) runs before every attempt.
std::unique_ptr<platform::File> OpenForCopy(std::string_view name, const platform::OpenOptions& opts,
                                            core::BaseError kind, std::string_view reported_name,
                                            const std::function<void()>& prepare = {}) {
  auto file = core::AskingAgain(
      [&] {
        if (prepare) prepare();
        return core::rt().env().Open(name, opts);
      },
      core::BaseErrorRaiser(kind, reported_name));
  return file ? std::move(*file) : nullptr;
}

// A field of the exported table that must exist. A missing one is reported
// once per run; "Default" goes on with an empty value (no article qualifies).
class Field {
 public:
  Field(tables::Table& table, const char* name) : table_(table), name_(name), pos_(table.FieldPos(name)) {}
  core::Value Get() {
    if (pos_ == 0) {
      if (!reported_) {
        reported_ = true;
        (void)core::RaiseBaseError(core::BaseError::kNoVariable, name_);
      }
      return core::Value();
    }
    return table_.FieldGet(pos_);
  }
  // The text of a character field without a copy (valid until the record
  // changes); other fields through Get.
  std::string_view Text() {
    if (pos_ != 0 && table_.fields()[pos_ - 1].type == 'C') return table_.FieldText(pos_);
    held_ = Get();
    return held_.text();
  }
  // The same for what only the export's log needs: a missing field is empty
  // and raises nothing the export itself would not.
  std::string_view TextForLog() { return pos_ == 0 ? std::string_view() : Text(); }

 private:
  tables::Table& table_;
  const char* name_;
  int pos_;
  bool reported_ = false;
  core::Value held_;
};

}  // namespace

void WriteScaleRecords(tables::Table& table, ExportTally& tally) {
  console::CallPlace place("SKELBO2_TXT");
  table.GoTop();
  const ScaleLayout layout = platform::FileExistsTolerant(core::rt().env(), "DIBAL.OLD") ? ScaleLayout::kOld : ScaleLayout::kStandard;
  // Looked up once: a marker appearing halfway through the run must not give
  // a file whose records differ in length.
  const bool dibal500 = layout == ScaleLayout::kStandard && platform::FileExistsTolerant(core::rt().env(), "DIBAL.500");
  Field code_field(table, "KOD13"), price_field(table, "CENA2"), name_field(table, "NAZWA");
  std::string record;  // one buffer for every record
  while (!table.Eof()) {
    const std::string_view code = code_field.Text();
    if (code.starts_with("28")) {
      const double price = price_field.Get().number();
      if (IsExported(code, price)) {
        record.clear();
        AppendScaleRecordBody(record, layout, dibal500, code, name_field.Text(), price);
        record += "\r\n";  // the record and its new line go out as one piece
        print::Print(record);
        tally.Written(code, name_field.TextForLog(), price);
      } else if (HasScaleCode(code)) {
        tally.LeftOut(code, name_field.TextForLog(), price);
      }
    }
    table.Skip();
  }
  // A walk cut at a key pointing past the table (a damaged table or index)
  // gives a file that looks whole but lacks articles: not one for the scales.
  if (table.walk_cut()) print::MarkPrinterFileIncomplete();
}

namespace {

// The folder part of a name, its last backslash included ("" for none).
std::string_view FolderPart(std::string_view name) {
  const size_t cut = name.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1);
}

// The report file, taken only while no station writes it: a station that
// writes its report holds it for sole use, so the open is a sharing conflict
// until the report is whole. Such a conflict is tried again, a second apart
// (a key shortens the pause), before the error report is asked; any other
// failure asks at once. nullptr after "Default".
std::unique_ptr<platform::File> OpenWholeReport(std::string_view from) {
  using platform::Access, platform::Disposition, platform::Share;
  const platform::OpenOptions opts{Access::kRead, Share::kShared, Disposition::kOpenExisting};
  platform::Env& env = core::rt().env();
  auto file = core::AskingAgain(
      [&] {
        auto opened = env.Open(from, opts);
        for (int tries = 1; !opened.ok() && opened.error() == platform::dos::kSharingViolation &&
                            tries < kBusyReportTries;
             ++tries) {
          console::Pause(1);
          opened = env.Open(from, opts);
        }
        return opened;
      },
      core::BaseErrorRaiser(core::BaseError::kCopyOpen, from));
  return file ? std::move(*file) : nullptr;
}

// Writes the whole source into the temporary file and puts it on disk; false
// when a failure was given up with "Default". "Retry" reads or writes the
// whole block again, at the same place.
bool WriteCopy(platform::File& in, platform::File& out, std::string_view from, std::string_view to) {
  const core::ErrorRaiser read_error = core::BaseErrorRaiser(core::BaseError::kCopyRead, from);
  const core::ErrorRaiser write_error = core::BaseErrorRaiser(core::BaseError::kCopyWrite, to);
  std::array<char, kCopyBlock> block;
  for (uint64_t offset = 0;;) {
    auto got = core::AskingAgain([&] { return in.ReadAt(offset, block); }, read_error);
    if (!got) return false;
    if (*got == 0) break;
    const std::string_view data(block.data(), *got);
    if (!core::AskingAgain([&] { return out.WriteAt(offset, data); }, write_error)) return false;
    offset += data.size();
  }
  // On disk before it gets its name: after a power cut the scales' folder
  // holds the old state or the whole new file, never an empty or cut one.
  return core::AskingAgain([&] { return out.Sync(); }, write_error);
}

}  // namespace

std::string CopyTempName(std::string_view to, int station) {
  const std::string folder(FolderPart(to));
  std::string base(to.substr(folder.size()));
  base = base.substr(0, base.find('.'));
  return folder + base + core::TwoDigitNumber(station) + ".TMP";
}

bool CopyReportFile(std::string_view from, std::string_view to, int station) {
  using platform::Access, platform::Disposition, platform::Share;
  platform::Env& env = core::rt().env();
  auto in = OpenWholeReport(from);
  if (!in) return false;
  TemporaryFile temp(env, CopyTempName(to, station));
  // Always a new file: whatever already has the name (a file left by a run
  // that was cut off, or a link someone put there) is removed, never written
  // through.
  temp.file = OpenForCopy(temp.name(), {Access::kReadWrite, Share::kShared, Disposition::kCreateNew},
                          core::BaseError::kCopyCreate, to, [&] {
                            platform::MakeFoldersFor(env, to);
                            (void)env.Delete(temp.name());
                          });
  if (!temp.file || !WriteCopy(*in, *temp.file, from, to)) return false;
  in.reset();
  temp.file.reset();
  if (!core::AskingAgain([&] { return env.Rename(temp.name(), to); }, core::BaseErrorRaiser(core::BaseError::kCopyCreate, to)))
    return false;
  temp.Renamed();
  // The new name on disk too. Given up, the copy is in place all the same.
  const std::string_view folder = FolderPart(to);
  (void)core::AskingAgain([&] { return env.SyncFolder(folder.empty() ? "." : folder); },
                          core::BaseErrorRaiser(core::BaseError::kCopyWrite, to));
  return true;
}

bool ExportToScales(const ExportRun& run) {
  console::CallPlace place("SKELBO2_");
  tables::WorkAreas& areas = tables::Areas();
  areas.Select(tables::kAssortmentArea);
  tables::Table* table = areas.Current();
  if (!table || table->FieldPos("KOD13") == 0) return false;
  table->GoTop();

  platform::Env& env = core::rt().env();
  // A drive mapped to a fresh folder has no "Program Files" yet: make it too.
  (void)env.MakeDir(kScaleFolderParent);
  (void)env.MakeDir(kScaleFolder);
  (void)env.Delete(kScaleFile);
  (void)env.MakeDir(kReportFolder);

  // The generator is found by name, as every report's is; it gets the table
  // and the tally of this run, and is gone again with the run.
  ExportTally tally;
  const report::ScopedReportGenerator generator(
      kGeneratorName, [&](std::span<core::Value* const>) { WriteScaleRecords(*table, tally); });
  const report::ReportOutcome outcome =
      report::CaptureReport("Skelbo2_txt", kReportFile, {.params = {}, .show = run.watched});
  bool replaced = false;

  if (!outcome.complete && outcome.file == kReportFile) {
    // A cut file would give the scales a cut last record and no article after
    // it; without a TX.TXT they keep the data they have.
    (void)env.Delete(kScaleFile);
    console::ShowWarning(kIncompleteMessage, kIncompleteSeconds);
  } else if (!run.watched && tally.written == 0 && outcome.file == kReportFile) {
    // Nobody is there to see that the report holds no article: an empty list
    // would clear the scales. DibalCOM's folder keeps no list; the scales
    // keep their data.
  } else {
    replaced = CopyReportFile(kReportFile, kScaleFile, run.station);
  }
  // Never holds the export up: what goes wrong with the log is only noted.
  LogExport(run.station, tally, outcome.file, outcome.complete, replaced);
  areas.Select(tables::kAssortmentArea);
  areas.Close();
  return true;
}

}  // namespace skelbo2::app
