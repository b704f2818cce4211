#include "report/report_capture.h"

#include <map>

#include "console/console.h"
#include "console/error_report.h"
#include "console/field_entry.h"
#include "console/message_window.h"
#include "core/base_errors.h"
#include "core/error.h"
#include "core/number_format.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "pdf/pdf.h"
#include "platform/cp852.h"
#include "platform/file_presence.h"
#include "print/output.h"
#include "report/viewer.h"

namespace skelbo2::report {
namespace {

constexpr int kFirstFallback = 51, kLastFallback = 99;

struct GeneratorRegistry {
  std::map<std::string, ReportGenerator> by_name;  // key upper-cased
};

// Deletes the file when it exists; true when no file of the name is left.
bool DeleteIfPresent(std::string_view name) {
  if (!platform::FileExistsTolerant(core::rt().env(), name)) return true;
  (void)core::rt().env().Delete(name);
  return !platform::FileExistsTolerant(core::rt().env(), name);
}

// The name the report goes to: file when its old file is gone, else the first
// fallback name that is free or freed, else (all held) file itself.
std::string ChooseReportFile(const std::string& file) {
  if (DeleteIfPresent(file)) return file;
  for (int n = kFirstFallback; n <= kLastFallback; ++n) {
    std::string candidate = FallbackReportName(file, n);
    if (DeleteIfPresent(candidate)) return candidate;
  }
  return file;
}

void RunGenerator(const std::string& name, std::span<core::Value* const> params) {
  const ReportGenerator* generator = FindReportGenerator(name);
  if (!generator) {
    // "Default" goes on without a report.
    (void)core::RaiseBaseError(core::BaseError::kUndefinedFunction, platform::AsciiUpper(name));
    return;
  }
  (*generator)(params);
}

}  // namespace

void RegisterReportGenerator(std::string_view name, ReportGenerator generator) {
  auto& registry = core::rt().Get<GeneratorRegistry>().by_name;
  if (generator) {
    registry[platform::AsciiUpper(name)] = std::move(generator);
  } else {
    registry.erase(platform::AsciiUpper(name));
  }
}

ScopedReportGenerator::ScopedReportGenerator(std::string_view name, ReportGenerator generator) : name_(name) {
  if (const ReportGenerator* earlier = FindReportGenerator(name)) earlier_ = *earlier;
  RegisterReportGenerator(name_, std::move(generator));
}

ScopedReportGenerator::~ScopedReportGenerator() { RegisterReportGenerator(name_, std::move(earlier_)); }

const ReportGenerator* FindReportGenerator(std::string_view name) {
  auto& registry = core::rt().Get<GeneratorRegistry>().by_name;
  auto it = registry.find(platform::AsciiUpper(name));
  return it == registry.end() ? nullptr : &it->second;
}

std::string FallbackReportName(std::string_view file, int n) {
  size_t len = file.size();
  std::string head(file.substr(0, len > 6 ? len - 6 : 0));
  std::string tail(file.substr(len > 4 ? len - 4 : 0));
  return head + core::TwoDigitNumber(n) + tail;
}

std::string SetAsideReportName(std::string_view file, int station) {
  const size_t folder_end = file.find_last_of("\\:");
  const size_t base_start = folder_end == std::string_view::npos ? 0 : folder_end + 1;
  std::string name(file.substr(0, base_start));
  const std::string_view base = file.substr(base_start);
  name += base.substr(0, base.find('.'));
  return name + core::TwoDigitNumber(station) + ".CUT";
}

ReportOutcome CaptureReport(std::string_view generator_name, std::string_view file, CaptureOptions options) {
  console::CallPlace place("VIEW_DRUK");
  // An error report made while a report runs shows where its output went.
  print::AddCaptureToErrorLog();
  const std::string generator(generator_name);
  std::vector<core::Value*>& params = options.params;
  if (params.size() > 3) params.resize(3);
  std::string written(file);  // the name the report goes to: file, or a fallback name

  bool complete = true;
  const int station = core::rt().Get<core::ProgramValues>().station;
  std::string shown;  // the file shown: the report, or its set-aside name when cut
  std::string area = console::SaveUnderMessageWindow();
  console::ClearGets();
  if (platform::FileExistsTolerant(core::rt().env(), "KOPIA.TXT")) console::ShowMessage("PRACUJESZ NA KOPII");

  if (!generator.empty()) {
    console::ShowMessageStaying("PROSZE CZEKAC ...");
    written = ChooseReportFile(written);
    // The cursor shape comes back however the capture ends, the end of the
    // program included: the last screen left on the terminal shows it.
    struct NormalCursorAfter {
      ~NormalCursorAfter() { console::SetCursorShape(1); }
    } normal_cursor_after;
    // The report is held for sole use while it is written: another station
    // that copies it to the scales must wait for it whole, not take it
    // half-done. A report that ends cut is moved to a name of this station's
    // own before it is let go, so no station ever takes it for whole.
    const std::string set_aside = SetAsideReportName(written, station);
    print::CaptureGuard capture(written, /*additive=*/false, /*sole_use=*/true, set_aside);
    if (platform::FileExistsTolerant(core::rt().env(), "AAA.111")) {
      print::Print(generator);
      print::NewLine();
    }
    RunGenerator(generator, params);
    complete = capture.End();
    if (!complete && print::LastPrinterFileName() == set_aside) shown = set_aside;
  }
  if (shown.empty()) shown = written;

  if (!options.show) {
    // Nobody to show it to.
  } else if (platform::FileExistsTolerant(core::rt().env(), shown)) {
    // Alt-P, Alt-W and Alt-T copy the name the caller asked for, also while a
    // fallback name (another station's report under the caller's name) or a
    // cut report's set-aside name is on the screen.
    ViewTextFile(shown, file, generator);
  } else {
    console::ShowMessage("Brak pliku " + shown);
  }

  console::SetColour("");
  console::SetCursorShape(0);
  console::RestoreUnderMessageWindow(area);
  if (options.show) pdf::ConvertRequested(shown, station);
  // A cut report is not left behind once its station is done with it: the
  // next station writes a whole one of its own.
  if (shown != written) (void)core::rt().env().Delete(shown);
  return ReportOutcome{written, complete};
}

}  // namespace skelbo2::report
