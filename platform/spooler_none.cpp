// The spooler of a build without one (Linux built without CUPS): no default
// printer, no installed printers, every job refused, and
// PrintingAvailable() false, so that printer choice says so instead of
// pretending to print.
#include "platform/spooler.h"

namespace skelbo2::platform {
namespace {

class NoSpooler final : public Spooler {
 public:
  bool PrintingAvailable() override { return false; }
  std::string DefaultPrinterName() override { return {}; }
  bool DefaultPrinterReady() override { return false; }
  bool PrinterExists(std::string_view) override { return false; }
  int SubmitFile(std::string_view, const std::string&, std::string_view, std::string_view, bool) override {
    return spool::kPrinterNotOpened;
  }
  Result<std::unique_ptr<SpoolFile>> CreateSpoolFile() override { return Status::Error(dos::kFileNotFound); }
};

}  // namespace

Spooler& Spooler::Default() {
  static NoSpooler spooler;
  return spooler;
}

}  // namespace skelbo2::platform
