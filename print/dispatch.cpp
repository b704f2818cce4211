/*
 * Chooses how a text file is printed. Label files go to the label queue as a raw job, a "WIN32"
 * printer type renders the file, and any other type is sent raw while output is captured to the
 * printer destination. The printer name and type come from GetCfgValue on every call, so edits to
 * "vat.ini" take effect at once. The margin prompt runs before the line range is checked, so a
 * range that prints nothing can still show the prompt.
 */
#include "print/dispatch.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/error_report.h"
#include "console/field_entry.h"
#include "console/message_window.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "platform/file_presence.h"
#include "platform/name_mapping.h"
#include "print/config.h"
#include "print/escape_rendering.h"
#include "print/output.h"
#include "print/printer_destination.h"
#include "print/typefile.h"

namespace skelbo2::print {
namespace {

namespace key = platform::key;

// A line number given as text: its leading digits after leading blanks (no
// digits give 0).
int64_t LineNumber(const core::Value& v, int64_t absent) {
  // A value that is not text takes the caller's default: 0 for first and kToTheEnd for last.
  if (!v.is_text()) return absent;
  const std::string& t = v.text();
  size_t i = t.find_first_not_of(' ');
  int64_t n = 0;
  // Reading stops at the first non-digit, so "     3" gives 3 and "12a" gives 12. A blank text
  // gives npos, so the loop never runs and the result is 0. Accumulation stops once n reaches
  // 100000000000, which keeps the multiplication within int64_t.
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9' && n < 100000000000LL; ++i) n = n * 10 + (t[i] - '0');
  return n;
}

bool IsBlankText(const core::Value& v) {
  return !v.is_text() || v.text().find_first_not_of(' ') == std::string::npos;
}

std::string PrinterName() {
  core::Value name = GetCfgValue("PRINTERNAME");
  if (IsBlankText(name)) return "LPT1";
  // The prefix test is case-sensitive and is made after trimming. So " DEFAULT i reszta" selects
  // the default printer, while "default" is used as an ordinary name.
  if (platform::TrimBlanks(name.text()).starts_with("DEFAULT")) return ActiveSpooler().DefaultPrinterName();
  return name.text();
}

// The raw way: the destination opened for the print and closed after it, the
// output switches as they were before.
void PrintRaw(std::string_view file, const std::string& printer, int margin, int64_t first, int64_t last) {
  // The guard switches output to the printer for the print. End closes the destination and puts
  // the switches back as they were; its result is ignored.
  print::CaptureGuard capture(printer);
  PrintFileRaw(file, margin, first, last);
  (void)capture.End();
}

}  // namespace

bool IsLabelFile(std::string_view file) {
  return file.find("ELTRON") != std::string_view::npos || file.find("eltron") != std::string_view::npos ||
         platform::AsciiUpper(file).find("ZEBRA") != std::string::npos;
}

core::Value PrintTextFile(std::string_view file, const core::Value& first_text,
                          const core::Value& last_text) {
  console::CallPlace place("FILETOPRINTER");
  // Esc is checked before anything else, so a cancelled print reads no settings.
  if (console::LastKey() == key::kEsc) return core::Value(false);
  int margin = 0;
  if (console::LastKey() == key::kF5 && (platform::FileExistsTolerant(core::rt().env(), "QLG.EXE") || platform::FileExistsTolerant(core::rt().env(), "QSW.EXE")))
    margin = static_cast<int>(AskLeftMargin().size());
  const int64_t first = LineNumber(first_text, 0);
  const int64_t last = LineNumber(last_text, kToTheEnd);
  // Equal bounds give an empty range: "     3" to "     3" prints nothing and returns false.
  if (first >= last) return core::Value(false);

  if (IsLabelFile(file)) {
    // Read for their side effect only: a missing "vat.ini" is created.
    (void)GetCfgValue("PRINTERNAME");
    (void)GetCfgValue("PRINTERTYPE");
    std::string path = core::rt().env().MapName(file);
    // The spooler's result code is returned as a number; for example, it is -2 in the tests when
    // the queue does not exist.
    return core::Value::Num(ActiveSpooler().RawFilePrint(kLabelQueue, path, file));
  }

  const std::string printer = PrinterName();
  const core::Value type = GetCfgValue("PRINTERTYPE");
  // Only the exact text "WIN32" is rendered; "win32" and "WIN32 " go the raw way.
  if (type.is_text() && type.text() == "WIN32") {
    RenderTextFile(file, printer, margin, static_cast<long>(first), static_cast<long>(last));
    return core::Value(true);
  }
  PrintRaw(file, printer, margin, first, last);
  return core::Value(true);
}

std::string AskLeftMargin() {
  console::CallPlace place("MARGINES");
  const std::string saved = console::SaveUnderMessageWindow();
  const std::string colour = console::GetColour();
  constexpr std::string_view kCaption = "Lewy margines:";
  // Centres the caption plus three columns in a 41-column span that starts at column 31: (41 - 17)
  // / 2 + 31 = 43.
  const int caption_col = (41 - (static_cast<int>(kCaption.size()) + 3)) / 2 + 31;

  console::SetColour("0/7");
  console::DrawMessageFrame();
  console::SetColour("\"W+/N\"");
  console::WriteAt(17, caption_col, kCaption);
  // Width 2 with no decimals matches the "99" picture, so the entry ranges from 0 to 99.
  core::Value margin = core::Value::Num(0, 2, 0);
  console::SetCursorShape(1);
  console::Get(17, 58, console::VarHandle::Of(margin), "99", "margines");
  console::Read();
  console::SetCursorShape(0);

  console::SetColour(colour);
  console::RestoreUnderMessageWindow(saved);
  const int columns = margin.is_number() ? static_cast<int>(margin.number()) : 0;
  // Esc discards whatever was typed, and an entry of 0 gives no margin.
  if (columns > 0 && console::LastKey() != key::kEsc) return std::string(static_cast<size_t>(columns), ' ');
  return {};
}

}  // namespace skelbo2::print
