#include "report/viewer_copy.h"

#include "console/console.h"
#include "console/field_entry.h"
#include "console/message_window.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "platform/cp852.h"
#include "print/report_lines.h"
#include "report/editor.h"
#include "report/viewer_prompt.h"
#include "tables/work_areas.h"

namespace skelbo2::report {
namespace {

constexpr size_t kAnswerWidth = 50;
constexpr std::string_view kTextFolder = "TXT";

enum class Copy { kEdit, kText, kTable };

std::string TrimRight(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : TrimRight(s.substr(b));
}

// Alt-W's name: the report's name less its first and last four characters
// (ROB\WYDRUK01.PRN gives WYDRUK01).
std::string EditCopyAnswer(std::string_view report_file) {
  return report_file.size() > 8 ? std::string(report_file.substr(4, report_file.size() - 8))
                                : std::string();
}

// Makes "TXT" and every folder the target's name needs inside it, so that a
// name such as LRMS\TX, taken from the report's own name, can be written.
void MakeFoldersFor(std::string_view target) {
  platform::Env& env = core::rt().env();
  constexpr std::string_view kSeparators = "\\/";  // both name folders on the host
  for (size_t slash = target.find_first_of(kSeparators); slash != std::string_view::npos;
       slash = target.find_first_of(kSeparators, slash + 1)) {
    (void)env.MakeDir(target.substr(0, slash));  // one that exists is fine
  }
}

// Alt-W and Alt-T: the report copied line by line into "TXT".
void CopyReportText(KeyLoopState& k, Copy kind) {
  const std::string target = TextCopyName(k.copy_target);
  k.copy_target = target;
  MakeFoldersFor(target);
  (void)core::rt().env().Delete(target);
  const bool written =
      print::CopyTextFile(core::rt().Get<core::ProgramValues>().report_file, target);
  if (kind == Copy::kEdit) {
    EditTextFile(target);
  } else {
    console::ShowWarning((written ? "Skopiowano do " : "Nie skopiowano do ") + target, 10);
  }
}

// Alt-B: the current work area's table into a new table file.
void CopyCurrentTable(const KeyLoopState& k) {
  tables::Table* table = tables::Areas().Current();
  if (!table) {
    console::ShowMessageStaying("Brak bazy");
    return;
  }
  const uint32_t recno = table->RecNo();
  const bool copied = table->CopyTo(k.copy_target);
  table->GoTo(recno);
  if (copied) {
    console::ShowMessage("Skopiowano do " + k.copy_target);
  } else {
    // The engine has reported why; a copy that failed is not called a copy.
    console::ShowWarning("Nie skopiowano do " + k.copy_target, 10);
  }
}

void RunCopy(KeyLoopState& k, Copy kind) {
  // Padded to the field, and cut to it: Alt-T's target is longer than the
  // answer ("TXT\" and ".TXT" around it), and characters the field held
  // beyond its width could be neither seen nor deleted, yet would be copied to.
  k.copy_target.resize(kAnswerWidth, ' ');
  int last = 0;
  if (kind == Copy::kEdit) {
    k.copy_target = EditCopyAnswer(core::rt().Get<core::ProgramValues>().report_file);
    last = platform::key::kAltW;
  } else {
    core::Value answer = k.copy_target;
    last = BottomRowPrompt([&] {
      const bool text = kind == Copy::kText;
      std::string_view prompt = text ? "Skopiowac do pliku TXT:" : "Kopiowac do pliku DBF:";
      console::WriteAt(console::kLastRow, 0, prompt);
      console::Get(console::kLastRow, static_cast<int>(prompt.size()) + 1, console::VarHandle::Of(answer),
                   std::string(kAnswerWidth, '!'), "PLIK_WYN");
    });
    k.copy_target = answer.text();
  }
  k.copy_target = TrimRight(k.copy_target);
  if (last != platform::key::kEnter && k.copy_target.empty()) {
    console::ShowMessage("Nie kopiuje (brak Enter)");
    return;
  }
  if (k.copy_target.empty()) {
    // Nothing to copy to: no file named ".TXT" in "TXT", no nameless table.
    console::ShowMessage("Nie kopiuje (nie podano pliku)");
  } else if (kind == Copy::kTable) {
    CopyCurrentTable(k);
  } else {
    CopyReportText(k, kind);
  }
  tables::Areas().CommitAll();
}

}  // namespace

std::string TextCopyName(std::string_view answer) {
  const std::string prefix = std::string(kTextFolder) + "\\";
  if (platform::AsciiUpper(answer).find(".TXT") != std::string::npos) return prefix + Trim(answer);
  return prefix + std::string(answer) + ".TXT";
}

void CopyAndEdit(ViewerState&, KeyLoopState& k) { RunCopy(k, Copy::kEdit); }
void CopyToText(ViewerState&, KeyLoopState& k) { RunCopy(k, Copy::kText); }
void CopyTable(ViewerState&, KeyLoopState& k) { RunCopy(k, Copy::kTable); }

}  // namespace skelbo2::report
