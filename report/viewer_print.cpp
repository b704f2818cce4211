/*
 * Prints the viewed report in three ways: the whole file, a range of lines, or after a chosen
 * count of blank lines. Each way sends the file only after print::PromptForPrinter succeeds.
 * Except when the range or count prompt is cancelled, each way then returns the window to the top
 * with BackToTop. Range and blank-line printing write a print file named by PrintFileName and
 * print it through PrintTheCopy. A printer kind starting with "PACKARD" instead prints the shown
 * file with line bounds taken from FindLineRange.
 */
#include "report/viewer_print.h"

#include "console/console.h"
#include "console/field_entry.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "platform/file_presence.h"
#include "print/dispatch.h"
#include "print/output.h"
#include "print/printer_prompt.h"
#include "print/report_lines.h"
#include "report/viewer_prompt.h"

namespace skelbo2::report {
namespace {

// Printing always leaves the window at the top of the file, painted anew.
void BackToTop(ViewerState& v) {
  // A painted offset of -1 marks nothing as painted, so FillWindow draws the window again from
  // position 0.
  v.painted_offset = -1;
  v.handle.pos = 0;
  FillWindow();
}

// Prints the print file written for it: under the name print capture gave it
// (".prn" added to a name without an extension).
void PrintTheCopy(const std::string& print_file) {
  print::PrintTextFile(print::PrinterFileNameFor(print_file));
}

}  // namespace

std::string PrintFileName(std::string_view shown) {
  // The last character is dropped, so "RAPORT.TXT" gives "RAPORT.TX", and an empty name stays
  // empty.
  return std::string(shown.substr(0, shown.empty() ? 0 : shown.size() - 1));
}

AfterCommand PrintWholeFile(ViewerState& v, KeyLoopState&) {
  if (print::PromptForPrinter()) {
    print::PrintTextFile(v.file);
    // A second copy is printed only when "NORWEGIA.TXT" exists and the generator name starts with
    // "WIERSZ" in any case.
    if (platform::FileExistsTolerant(core::rt().env(), "NORWEGIA.TXT") &&
        platform::AsciiUpper(v.generator).starts_with("WIERSZ"))
      print::PrintTextFile(v.file);
  }
  BackToTop(v);
  return AfterCommand::kGoOn;
}

AfterCommand PrintRange(ViewerState& v, KeyLoopState& k) {
  core::Value from = std::string(20, ' ');
  core::Value to = std::string(20, ' ');
  const std::string mask(20, '!');
  int last = BottomRowPrompt([&] {
    console::WriteAt(console::kLastRow, 0, "Druk od wiersza :");
    console::Get(console::kLastRow, 18, console::VarHandle::Of(from), mask, "M_OD");
    console::WriteAt(console::kLastRow, 42, "     do wiersza :");
    console::Get(console::kLastRow, 60, console::VarHandle::Of(to), mask, "M_DO");
  });
  const std::string from_text(platform::TrimBlanks(from.text()));
  const std::string to_text(platform::TrimBlanks(to.text()));
  // Returning here skips BackToTop, so the window stays where it was.
  if (last == platform::key::kEsc || (from_text.empty() && to_text.empty())) return AfterCommand::kGoOn;
  if (print::PromptForPrinter()) {
    if (core::rt().suite().printer_kind.starts_with("PACKARD")) {
      std::string lines = print::FindLineRange(v.file, from_text, to_text);
      // The first six characters of the result and the next six are passed as the start and end of
      // the range.
      print::PrintTextFile(v.file, lines.substr(0, 6), lines.substr(6, 6));
    } else {
      k.print_file = PrintFileName(v.file);
      print::MakePrintFile(v.file, k.print_file, from_text, to_text);
      PrintTheCopy(k.print_file);
    }
  }
  BackToTop(v);
  return AfterCommand::kGoOn;
}

AfterCommand PrintAfterBlankLines(ViewerState& v, KeyLoopState& k) {
  // This is a two-digit number, matching the "99" picture.
  core::Value n = core::Value::Num(0, 2);
  int last = BottomRowPrompt([&] {
    console::WriteAt(console::kLastRow, 0, "ILE zrobic pustych wierszy:");
    console::Get(console::kLastRow, 28, console::VarHandle::Of(n), "99", "M_N1");
  });
  // The count is stored before the Esc check, so a cancelled prompt still updates k.blank_lines.
  k.blank_lines = static_cast<int>(n.number());
  if (last == platform::key::kEsc) return AfterCommand::kGoOn;
  if (print::PromptForPrinter()) {
    k.print_file = PrintFileName(v.file);
    print::MakePrintFile(v.file, k.print_file, k.blank_lines);
    PrintTheCopy(k.print_file);
  }
  BackToTop(v);
  return AfterCommand::kGoOn;
}

}  // namespace skelbo2::report
