#include "app/skelbo2.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/scale_record.h"
#include "console/_fun1.h"
#include "console/_fun3.h"
#include "console/console.h"
#include "console/errorsys.h"
#include "core/base_errors.h"
#include "core/error.h"
#include "core/open_asking.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "platform/console_backend.h"
#include "platform/env.h"
#include "print/output.h"
#include "report/view_druk.h"
#include "tables/work_areas.h"

namespace skelbo2::app {
namespace {

constexpr int kAssortmentArea = 2;
constexpr size_t kCopyBlock = 8192;
constexpr const char* kIncompleteMessage = "Plik TX.TXT niekompletny - nie skopiowano";
constexpr int kIncompleteSeconds = 10;

// Opens name for the copy, asking the error report again while it fails;
// nullptr after "Default". prepare (when given) runs before every attempt.
std::unique_ptr<platform::File> OpenForCopy(std::string_view name, const platform::OpenOptions& opts,
                                            core::BaseError kind, std::string_view reported_name,
                                            const std::function<void()>& prepare = {}) {
  if (prepare) prepare();
  return core::OpenAskingAgain(core::rt().env(), name, opts, [&](int os_code) {
    core::ErrorAnswer answer = core::RaiseBaseError(kind, reported_name, os_code);
    if (answer == core::ErrorAnswer::kRetry && prepare) prepare();
    return answer;
  });
}

// Makes every missing folder on the way to the file name (not the drive's own
// folder): a folder that was missing at start, or whose parent was, can have
// been made since by the administrator, and "Retry" must then succeed.
void MakeFoldersFor(std::string_view name) {
  platform::Env& env = core::rt().env();
  for (size_t i = name.find('\\'); i != std::string_view::npos; i = name.find('\\', i + 1)) {
    std::string_view folder = name.substr(0, i);
    if (folder.empty() || folder.back() == ':') continue;
    (void)env.MakeDir(folder);
  }
}

// Deletes the copy's temporary file unless it was renamed into place: a copy
// given up with "Default" or left through "Quit" leaves nothing behind.
class TempCopy {
 public:
  explicit TempCopy(std::string name) : name_(std::move(name)) {}
  ~TempCopy() {
    file.reset();  // closed first: an open file of ours would refuse the delete
    if (!done_) (void)core::rt().env().Delete(name_);
  }
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  const std::string& name() const { return name_; }
  void Done() { done_ = true; }
  std::unique_ptr<platform::File> file;

 private:
  std::string name_;
  bool done_ = false;
};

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

 private:
  tables::Table& table_;
  const char* name_;
  int pos_;
  bool reported_ = false;
  core::Value held_;
};

}  // namespace

void RegisterReportFunctions() {
  report::RegisterReportGenerator(kGeneratorName, [](std::span<core::Value* const>) { Skelbo2Txt(); });
}

void Skelbo2Txt() {
  console::CallPlace place("SKELBO2_TXT");
  tables::Table* table = tables::Areas().Current();
  if (!table) return;
  table->GoTop();
  const ScaleLayout layout = console::FileX("DIBAL.OLD") ? ScaleLayout::kOld : ScaleLayout::kStandard;
  // Looked up once: a marker appearing halfway through the run must not give
  // a file whose records differ in length.
  const bool dibal500 = layout == ScaleLayout::kStandard && console::FileX("DIBAL.500");
  Field kod13(*table, "KOD13"), cena2(*table, "CENA2"), nazwa(*table, "NAZWA");
  std::string record;  // one buffer for every record
  while (!table->Eof()) {
    const std::string_view code = kod13.Text();
    if (code.starts_with("28")) {
      const double price = cena2.Get().number();
      if (IsExported(code, price)) {
        record.clear();
        AppendScaleRecordBody(record, layout, dibal500, code, nazwa.Text(), price);
        record += "\r\n";  // the record and its new line go out as one piece
        print::Print(record);
      }
    }
    table->Skip();
  }
  // A walk cut at a key pointing past the table (a damaged table or index)
  // gives a file that looks whole but lacks articles: not one for the scales.
  if (table->walk_cut()) print::MarkPrinterFileIncomplete();
}

std::string CopyTempName(std::string_view to, int station) {
  size_t cut = to.find_last_of("\\:");
  std::string folder(cut == std::string_view::npos ? "" : to.substr(0, cut + 1));
  std::string base(to.substr(folder.size()));
  base = base.substr(0, base.find('.'));
  return folder + base + console::Str2(station) + ".TMP";
}

void CopyReportFile(std::string_view from, std::string_view to, int station) {
  using platform::Access, platform::Disposition, platform::Share;
  auto in = OpenForCopy(from, {Access::kRead, Share::kShared, Disposition::kOpenExisting},
                        core::BaseError::kCopyOpen, from);
  if (!in) return;
  TempCopy temp(CopyTempName(to, station));
  temp.file = OpenForCopy(temp.name(), {Access::kReadWrite, Share::kShared, Disposition::kCreateAlways},
                          core::BaseError::kCopyCreate, to, [to] { MakeFoldersFor(to); });
  if (!temp.file) return;

  std::array<char, kCopyBlock> block;
  uint64_t offset = 0;
  for (;;) {
    auto got = in->ReadAt(offset, block);
    if (!got.ok()) {
      if (core::RaiseBaseError(core::BaseError::kCopyRead, from, got.error()) == core::ErrorAnswer::kDefault)
        return;
      continue;
    }
    if (*got == 0) break;
    std::string_view data(block.data(), *got);
    size_t done = 0;
    while (done < data.size()) {
      auto written = temp.file->WriteAt(offset + done, data.substr(done));
      if (written.ok() && *written == data.size() - done) {
        done = data.size();
        break;
      }
      if (written.ok()) done += *written;
      const int os = written.ok() ? platform::dos::kDiskFull : written.error();
      if (core::RaiseBaseError(core::BaseError::kCopyWrite, to, os) == core::ErrorAnswer::kDefault)
        return;
    }
    offset += data.size();
  }
  in.reset();
  temp.file.reset();
  for (;;) {
    platform::Status renamed = core::rt().env().Rename(temp.name(), to);
    if (renamed.ok()) {
      temp.Done();
      return;
    }
    if (core::RaiseBaseError(core::BaseError::kCopyCreate, to, renamed.error()) == core::ErrorAnswer::kDefault)
      return;
  }
}

bool ExportToScales() {
  console::CallPlace place("SKELBO2_");
  tables::WorkAreas& areas = tables::Areas();
  areas.Select(kAssortmentArea);
  tables::Table* table = areas.Current();
  if (!table || table->FieldPos("KOD13") == 0) return false;
  table->GoTop();

  platform::Env& env = core::rt().env();
  core::ProgramValues& values = core::rt().Get<core::ProgramValues>();
  // A drive mapped to a fresh folder has no "Program Files" yet: make it too.
  (void)env.MakeDir(kScaleFolderParent);
  (void)env.MakeDir(kScaleFolder);
  values.plik2 = std::string(kScaleFile);
  (void)env.Delete(values.plik2);
  (void)env.MakeDir(kReportFolder);
  values.plik = std::string(kReportFile);

  RegisterReportFunctions();
  report::ReportOutcome outcome;
  report::ViewDruk("Skelbo2_txt", values.plik, {}, &outcome);

  if (!outcome.complete && outcome.file == values.plik) {
    // A cut file would give the scales a cut last record and no article after
    // it; without a TX.TXT they keep the data they have.
    (void)env.Delete(values.plik2);
    console::ShowWarning(kIncompleteMessage, kIncompleteSeconds);
  } else {
    CopyReportFile(values.plik, values.plik2, values.stacja);
  }
  areas.Select(kAssortmentArea);
  areas.Close();
  return true;
}

}  // namespace skelbo2::app
