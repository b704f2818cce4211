#include "print/output.h"

#include <exception>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/error_report.h"
#include "core/asking_again.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "platform/env.h"
#include "platform/name_mapping.h"
#include "print/term_errors.h"

namespace skelbo2::print {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
// The left margin before captured lines; this system never changes it.
constexpr int kMargin = 0;
// Where printer output goes after the printer file was closed by an empty name.
constexpr std::string_view kDefaultPrinter = "PRN";

// The printer destination: a file written through a buffer, or a device.
struct Destination {
  std::string name;  // as the program named it
  std::unique_ptr<platform::File> file;
  std::unique_ptr<OutputSink> device;
  uint64_t position = 0;  // where the buffer goes in the file
  std::string buffer;
  bool complete = true;   // false once bytes were given up
  std::string set_aside;  // the name an incomplete file is given before it is let go
};

// Print-capture state, one per runtime root.
struct OutputState {
  bool printer = false;
  // Set after an empty SetPrinterFile: the default printer is opened the next
  // time printer output is switched on.
  bool default_printer_pending = false;
  std::unique_ptr<Destination> dest;
  DeviceOpener device_opener;
  bool last_closed_complete = true;
  std::string last_closed_name;  // where the file closed last stands now

  ~OutputState() {
    // The program may end (Quit) while a capture is running: keep what was
    // written. No error can be reported any more at this point.
    if (dest && dest->file && !dest->buffer.empty())
      (void)dest->file->WriteAt(dest->position, dest->buffer);
    if (dest && dest->device) dest->device->Close();
  }
};

OutputState& State() { return core::rt().Get<OutputState>(); }

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Writes the buffer out; a failure goes to the error handler, whose "Retry"
// writes again and "Default" drops the unwritten bytes. While the program
// ends ("Quit") nobody is asked and the bytes are dropped.
void WriteBuffer(Destination& d) {
  if (d.buffer.empty()) return;
  const bool written = core::AskingAgain([&] { return d.file->WriteAt(d.position, d.buffer); },
                                         TermErrorRaiser(TermError::kWrite, d.name));
  if (written)
    d.position += d.buffer.size();
  else
    d.complete = false;
  d.buffer.clear();
}

// Gives a sole-use file that closes cut its set-aside name while it is still
// held: no other station can take it under its own name, not even between the
// rename and the close. Also when the program ends inside the last write.
class SetAsideWhenCut {
 public:
  SetAsideWhenCut(OutputState& s, Destination& d) : s_(s), d_(d), exceptions_(std::uncaught_exceptions()) {}
  ~SetAsideWhenCut() {
    const bool cut = !d_.complete || std::uncaught_exceptions() > exceptions_;
    if (cut && !d_.set_aside.empty() && d_.file->Rename(d_.set_aside).ok()) s_.last_closed_name = d_.set_aside;
  }
  SetAsideWhenCut(const SetAsideWhenCut&) = delete;
  SetAsideWhenCut& operator=(const SetAsideWhenCut&) = delete;

 private:
  OutputState& s_;
  Destination& d_;
  int exceptions_;
};

void CloseDestination(OutputState& s) {
  if (!s.dest) return;
  // Taken out first: the destination is closed also when the program ends
  // ("Quit") at a failed last write.
  std::unique_ptr<Destination> d = std::move(s.dest);
  if (d->file) {
    s.last_closed_complete = false;
    s.last_closed_name = d->name;
    SetAsideWhenCut set_aside(s, *d);
    WriteBuffer(*d);
    s.last_closed_complete = d->complete;
  }
  if (d->device) d->device->Close();
}

// Opens name as a file, asking the error handler when it cannot be created.
std::unique_ptr<Destination> OpenFile(const std::string& name, bool additive, bool sole_use) {
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;
  opts.share = sole_use ? platform::Share::kExclusive : platform::Share::kShared;
  opts.disposition = additive ? platform::Disposition::kOpenAlways : platform::Disposition::kCreateAlways;
  auto file = core::OpenAskingAgain(core::rt().env(), name, opts, TermErrorRaiser(TermError::kCreate, name));
  if (!file) return nullptr;
  auto d = std::make_unique<Destination>();
  d->name = name;
  d->file = std::move(file);
  if (additive) {
    auto size = d->file->Size();
    d->position = size.ok() ? *size : 0;
  }
  d->buffer.reserve(kBufferSize);
  return d;
}

std::unique_ptr<Destination> OpenDevice(OutputState& s, std::string_view name) {
  if (!s.device_opener) return nullptr;
  auto sink = s.device_opener(name);
  if (!sink) return nullptr;
  auto d = std::make_unique<Destination>();
  d->name = std::string(name);
  d->device = std::move(sink);
  return d;
}

void WriteToPrinter(OutputState& s, std::string_view bytes) {
  Destination& d = *s.dest;
  if (d.device) {
    (void)d.device->Write(bytes);
    return;
  }
  if (d.buffer.size() + bytes.size() > kBufferSize) {
    WriteBuffer(d);
    if (bytes.size() >= kBufferSize) {
      d.buffer.assign(bytes);
      WriteBuffer(d);
      return;
    }
  }
  d.buffer.append(bytes);
}

void Emit(std::string_view bytes) {
  OutputState& s = State();
  // The console's line output honours the console output switch itself.
  console::LineOut(bytes);
  if (s.printer && s.dest) WriteToPrinter(s, bytes);
}

std::string JoinItems(std::span<const core::Value> items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out += items[i].is_text() ? items[i].text() : items[i].ToDisplay();
  }
  return out;
}

void EmitNewLine() {
  OutputState& s = State();
  Emit("\r\n");
  if (kMargin > 0 && s.printer && s.dest) WriteToPrinter(s, std::string(kMargin, ' '));
}

}  // namespace

std::string PrinterFileNameFor(std::string_view name) {
  std::string n(platform::TrimBlanks(name));
  if (n.empty()) return "";
  if (platform::ExtensionDot(n) == std::string::npos) n += ".prn";
  return n;
}

bool SetConsoleOutput(bool on) { return console::SetConsoleOutput(on); }
bool ConsoleOutput() { return console::ConsoleOutput(); }

bool SetPrinterOutput(bool on) {
  OutputState& s = State();
  bool previous = std::exchange(s.printer, on);
  if (on && !s.dest && s.default_printer_pending) {
    s.default_printer_pending = false;
    s.dest = OpenDevice(s, kDefaultPrinter);
  }
  return previous;
}
bool PrinterOutput() { return State().printer; }

void SetPrinterFile(std::string_view name, bool additive, bool sole_use, std::string_view set_aside) {
  OutputState& s = State();
  CloseDestination(s);
  s.default_printer_pending = false;
  if (IsBlank(name)) {
    s.default_printer_pending = true;
    return;
  }
  std::string trimmed(platform::TrimBlanks(name));
  if (auto device = OpenDevice(s, trimmed)) {
    s.dest = std::move(device);
    return;
  }
  s.dest = OpenFile(PrinterFileNameFor(trimmed), additive, sole_use);
  if (s.dest && sole_use) s.dest->set_aside = std::string(set_aside);
}

std::string PrinterFileName() {
  OutputState& s = State();
  return s.dest ? s.dest->name : std::string();
}
bool PrinterFileOpen() { return State().dest != nullptr; }

void Flush() {
  OutputState& s = State();
  if (s.dest && s.dest->file) WriteBuffer(*s.dest);
}

bool LastPrinterFileComplete() { return State().last_closed_complete; }
std::string LastPrinterFileName() { return State().last_closed_name; }

void MarkPrinterFileIncomplete() {
  OutputState& s = State();
  if (s.dest && s.dest->file) s.dest->complete = false;
}

CaptureGuard::CaptureGuard(std::string_view file, bool additive, bool sole_use, std::string_view set_aside)
    : console_was_(ConsoleOutput()), printer_was_(PrinterOutput()) {
  SetPrinterFile(file, additive, sole_use, set_aside);
  SetPrinterOutput(true);
  SetConsoleOutput(false);
}

CaptureGuard::~CaptureGuard() {
  // Only while unwinding: a failed last write is then dropped unreported.
  // The producer never finished, so the file lacks its end: incomplete.
  if (!ended_) {
    MarkPrinterFileIncomplete();
    Finish();
  }
}

bool CaptureGuard::End() {
  // Marked first: should the close end the program, the destructor has
  // nothing left to do.
  ended_ = true;
  Finish();
  return LastPrinterFileComplete();
}

void CaptureGuard::Finish() {
  SetPrinterOutput(printer_was_);
  SetConsoleOutput(console_was_);
  SetPrinterFile("");
}

void Print(std::string_view bytes) { Emit(bytes); }
void Print(std::span<const core::Value> items) { Emit(JoinItems(items)); }
void Print(std::initializer_list<core::Value> items) {
  Print(std::span<const core::Value>(items.begin(), items.size()));
}

void NewLine() { EmitNewLine(); }
void NewLine(std::string_view bytes) {
  EmitNewLine();
  Emit(bytes);
}
void NewLine(std::span<const core::Value> items) {
  EmitNewLine();
  Emit(JoinItems(items));
}
void NewLine(std::initializer_list<core::Value> items) {
  NewLine(std::span<const core::Value>(items.begin(), items.size()));
}

void AddCaptureToErrorLog() {
  console::AddErrorLogSection("Print capture", [] {
    return std::vector<std::string>{
        std::string("Console...........: ") + (ConsoleOutput() ? "On" : "Off"),
        std::string("Printer...........: ") + (PrinterOutput() ? "On" : "Off"),
        "Printer file......: " + PrinterFileName(),
        "Margin............: " + std::to_string(kMargin)};
  });
}

void SetDeviceOpener(DeviceOpener opener) { State().device_opener = std::move(opener); }

}  // namespace skelbo2::print
