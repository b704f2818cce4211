/*
 * Asks the user to ready the printer before printing and, when LPT.TXT exists, lets Tab pick LPT1
 * or LPT2. PromptForPrinter checks the active spooler, draws the prompt, reads one key, then calls
 * UseChosenPort and judges readiness; both share the suite's printer port string held by the
 * runtime.
 */
#include "print/printer_prompt.h"

#include <string>

#include "console/console.h"
#include "console/error_report.h"
#include "console/field_entry.h"
#include "console/menu.h"
#include "console/message_window.h"
#include "core/runtime.h"
#include "platform/file_presence.h"
#include "print/output.h"
#include "print/printer_destination.h"

namespace skelbo2::print {
namespace {

namespace key = platform::key;

std::string& PrinterPort() { return core::rt().suite().printer_port; }
// A prefix test, so a port value of "LPT2:" still counts as LPT2.
bool Holds(std::string_view port) { return PrinterPort().starts_with(port); }

void DrawPrompt() {
  console::SetColour("0/7");
  console::DrawMessageFrame();
  console::SetColour("7+/0");
  console::WriteAt(17, 37, "    PRZYGOTUJ  DRUKARKE");
  console::SetColour("");
  console::ClearRect(18, 37, 20, 65);
  console::DrawBox(18, 37, 20, 65, console::kSingleFrame);
  console::WriteAt(19, 38, "  Wcisnij dowolny klawisz");
}

void ChoosePort() {
  console::SetColour("");
  console::WriteAt(17, 37, std::string(23, ' '));
  console::AddPrompt(16, 48, "1. LPT1");
  console::AddPrompt(17, 48, "2. LPT2");
  // Item 2 is preselected only when the port begins with LPT2; an empty or other value preselects
  // item 1.
  core::Value choice = core::Value::Num(Holds("LPT2") ? 2 : 1);
  switch (console::MenuTo(console::VarHandle::Of(choice))) {
    case 1: PrinterPort() = "LPT1"; break;
    case 2: PrinterPort() = "LPT2"; break;
    default: break;  // Esc: M_LPT as it was
  }
}

}  // namespace

bool PromptForPrinter() {
  console::CallPlace place("DRUKOWAC");
  if (!ActiveSpooler().PrintingAvailable()) {
    // Nothing could reach a printer: say so plainly instead of asking for one.
    console::ShowWarning(kNoPrintingMessage, 0);
    return false;
  }
  const std::string colour = console::GetColour();
  console::SetCursorShape(0);
  DrawPrompt();
  // When the last key was Space no key is read at all; otherwise a Space waiting in the buffer
  // also skips the read.
  if (console::LastKey() != key::kSpace && console::NextKey() != key::kSpace) console::ReadKey(0);
  console::SetColour(colour);
  if (console::LastKey() == key::kEsc) return false;
  if (console::LastKey() == key::kTab && platform::FileExistsTolerant(core::rt().env(), "LPT.TXT")) ChoosePort();
  UseChosenPort();
  platform::Spooler& spooler = ActiveSpooler();
  // The spooler is asked first; LPT2 or DRUKUJ.TXT let printing go on even when the default
  // printer is not ready.
  if (spooler.DefaultPrinterReady() || Holds("LPT2") || platform::FileExistsTolerant(core::rt().env(), "DRUKUJ.TXT")) return true;

  console::SetColour("7+/0");
  console::WriteAt(17, 39, "DRUKARKA NIE JEST GOTOWA ");
  console::LineOut("\x07");
  console::SetColour(colour);
  console::ReadKey(0);
  if (console::LastKey() == key::kEsc) return false;
  // Only the default printer is tested again here; the LPT2 and DRUKUJ.TXT conditions are not
  // rechecked.
  return spooler.DefaultPrinterReady();
}

bool UseChosenPort() {
  // Without LPT.TXT the destination is left untouched; with it, a port matching neither prefix
  // also leaves it.
  if (!platform::FileExistsTolerant(core::rt().env(), "LPT.TXT")) return true;
  if (Holds("LPT1")) print::SetPrinterFile("LPT1", false);
  else if (Holds("LPT2")) print::SetPrinterFile("LPT2", false);
  return true;
}

}  // namespace skelbo2::print
