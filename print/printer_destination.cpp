#include "print/printer_destination.h"

#include <exception>
#include <memory>
#include <utility>

#include "console/message_window.h"
#include "core/asking_again.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "platform/env.h"
#include "platform/port_device.h"
#include "print/output.h"
#include "print/term_errors.h"

namespace skelbo2::print {
namespace {

constexpr double kNotPrintedSeconds = 10;
constexpr std::string_view kDefaultPrinterName = "PRN";
constexpr std::string_view kFallbackPort = "LPT1";

// A destination that could not be opened: its output goes nowhere.
class ClosedSink final : public print::OutputSink {
 public:
  bool Write(std::string_view) override { return true; }
};

// A port's device, written straight through.
class PortSink final : public print::OutputSink {
 public:
  PortSink(std::string port, std::unique_ptr<platform::File> file) : port_(std::move(port)), file_(std::move(file)) {}
  bool Write(std::string_view data) override {
    if (!core::AskingAgain([&] { return file_->WriteAt(offset_, data); }, TermErrorRaiser(TermError::kWrite, port_)))
      return false;
    offset_ += data.size();
    return true;
  }

 private:
  std::string port_;
  std::unique_ptr<platform::File> file_;
  uint64_t offset_ = 0;  // a device ignores it; a file standing in for a port grows
};

// An installed printer: the output is collected in a temporary file and
// handed to the spooler as one raw job when the destination closes.
class PrinterSink final : public print::OutputSink {
 public:
  PrinterSink(platform::Spooler& spooler, std::string printer, std::unique_ptr<platform::SpoolFile> file)
      : spooler_(spooler), printer_(std::move(printer)), file_(std::move(file)) {}
  bool Write(std::string_view data) override {
    if (data.empty()) return true;
    if (!core::AskingAgain([&] { return file_->Write(data); }, TermErrorRaiser(TermError::kWrite, printer_))) return false;
    written_ = true;
    return true;
  }
  // Nothing written, no job: the default printer opened by switching printer
  // output on after the destination was closed, and closed again by the next
  // destination, would otherwise print an empty page.
  void Close() override {
    if (!file_) return;
    if (!written_) {
      file_.reset();
      return;
    }
    int result = file_->Finish().ok() ? spooler_.RawFilePrint(printer_, file_->path(), file_->path())
                                      : platform::spool::kFileNotOpened;
    file_.reset();  // deletes the temporary file
    if (result != platform::spool::kDone && std::uncaught_exceptions() == 0)
      console::ShowWarning(std::string(kNotPrintedMessage) + printer_, kNotPrintedSeconds);
  }

 private:
  platform::Spooler& spooler_;
  std::string printer_;
  std::unique_ptr<platform::SpoolFile> file_;
  bool written_ = false;
};

std::unique_ptr<print::OutputSink> OpenPort(const std::string& port, bool quiet) {
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;
  opts.share = platform::Share::kNone;  // a device takes no part in file sharing
  opts.disposition = platform::Disposition::kOpenAlways;
  opts.target = platform::Target::kDevice;  // the administrator's device, or a link to it
  const std::string device = PortDevice(port);
  const core::ErrorRaiser ask = TermErrorRaiser(TermError::kCreate, port);
  auto file = core::AskingAgain([&] { return core::rt().env().Open(device, opts); },
                                [&](int os_code) { return quiet ? core::ErrorAnswer::kDefault : ask(os_code); });
  if (!file) return std::make_unique<ClosedSink>();
  // Opened anew: a file standing in for the port starts empty; a device
  // cannot be cut and does not need to be (its refusal is no error).
  (void)(*file)->Truncate(0);
  return std::make_unique<PortSink>(port, std::move(*file));
}

std::unique_ptr<print::OutputSink> Open(platform::Spooler& spooler, std::string_view given) {
  std::string name(given);
  bool quiet = false;
  if (platform::AsciiUpper(name) == kDefaultPrinterName) {
    name = spooler.DefaultPrinterName();
    if (name.empty()) {
      name = std::string(kFallbackPort);
      quiet = true;
    }
  }
  if (std::string port = PortOf(name); !port.empty()) return OpenPort(port, quiet);
  // Names that can only be files cost no question to the spooler, so
  // capturing a report into a file costs no round trip to the print server.
  if (!spooler.CouldBePrinterName(name) || !spooler.PrinterExists(name)) return nullptr;
  auto file = core::AskingAgain([&] { return spooler.CreateSpoolFile(); }, TermErrorRaiser(TermError::kCreate, name));
  if (!file) return std::make_unique<ClosedSink>();
  return std::make_unique<PrinterSink>(spooler, name, std::move(*file));
}

struct SpoolerChoice {
  platform::Spooler* spooler = nullptr;
};

}  // namespace

platform::Spooler& ActiveSpooler() {
  platform::Spooler* s = core::rt().Get<SpoolerChoice>().spooler;
  return s ? *s : platform::Spooler::Default();
}

void InstallPrinterDestination(platform::Spooler& spooler) {
  core::rt().Get<SpoolerChoice>().spooler = &spooler;
  print::SetDeviceOpener([&spooler](std::string_view name) { return Open(spooler, name); });
}

std::string PortOf(std::string_view name) {
  if (name.size() < 4) return {};
  std::string head = platform::AsciiUpper(name.substr(0, 4));
  bool lpt = head.starts_with("LPT") && head[3] >= '1' && head[3] <= '6';
  bool com = head.starts_with("COM") && head[3] >= '1' && head[3] <= '4';
  return lpt || com ? head : std::string();
}

std::string PortDevice(std::string_view port) {
  std::string p = PortOf(port);
  if (p.empty()) return {};
  return platform::PortDevicePath(p, core::rt().env());
}

}  // namespace skelbo2::print
