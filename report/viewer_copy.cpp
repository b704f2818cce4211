#include "report/viewer_copy.h"

#include "console/console.h"
#include "console/field_entry.h"
#include "console/message_window.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "pdf/pdf.h"
#include "platform/cp852.h"
#include "platform/make_folders.h"
#include "print/report_lines.h"
#include "report/editor.h"
#include "report/viewer_prompt.h"
#include "tables/work_areas.h"

namespace skelbo2::report {
namespace {

constexpr size_t kAnswerWidth = 50;
constexpr std::string_view kTextFolder = "TXT";

enum class Copy { kEdit, kText, kTable };

// Alt-W and Alt-T: the report copied line by line into "TXT".
void CopyReportText(const ViewerState& v, KeyLoopState& k, Copy kind) {
  const std::string target = TextCopyName(k.copy_target);
  k.copy_target = target;
  // "TXT" and the folders inside it that a name such as LRMS\TX, taken from
  // the report's own name, needs.
  platform::MakeFoldersFor(core::rt().env(), target);
  (void)core::rt().env().Delete(target);
  const bool written =
      print::CopyTextFile(v.copied, target);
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

void RunCopy(const ViewerState& v, KeyLoopState& k, Copy kind) {
  // Padded to the field, and cut to it: Alt-T's target is longer than the
  // answer ("TXT\" and ".TXT" around it), and characters the field held
  // beyond its width could be neither seen nor deleted, yet would be copied to.
  k.copy_target.resize(kAnswerWidth, ' ');
  int last = 0;
  if (kind == Copy::kEdit) {
    // Alt-W's name is the one a PDF of the report gets (ROB\WYDRUK01.PRN gives WYDRUK01).
    k.copy_target = pdf::DefaultPdfName(v.copied);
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
  k.copy_target = std::string(platform::TrimTrailingBlanks(k.copy_target));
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
    CopyReportText(v, k, kind);
  }
  tables::Areas().CommitAll();
}

}  // namespace

std::string TextCopyName(std::string_view answer) {
  const std::string prefix = std::string(kTextFolder) + "\\";
  if (platform::AsciiUpper(answer).find(".TXT") != std::string::npos) return prefix + std::string(platform::TrimBlanks(answer));
  return prefix + std::string(answer) + ".TXT";
}

AfterCommand CopyAndEdit(ViewerState& v, KeyLoopState& k) {
  RunCopy(v, k, Copy::kEdit);
  return AfterCommand::kGoOn;
}
AfterCommand CopyToText(ViewerState& v, KeyLoopState& k) {
  RunCopy(v, k, Copy::kText);
  return AfterCommand::kGoOn;
}
AfterCommand CopyTable(ViewerState& v, KeyLoopState& k) {
  RunCopy(v, k, Copy::kTable);
  return AfterCommand::kGoOn;
}

}  // namespace skelbo2::report
