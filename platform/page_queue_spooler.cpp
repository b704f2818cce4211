// Page jobs through the platform's spooler: the queue a printer name stands
// for, and the finished PDF handed to it as one job.
#include "platform/page_queue.h"
#include "platform/spooler.h"

namespace skelbo2::platform {

std::optional<std::string> FindPageQueue(std::string_view printer) {
  Spooler& spooler = Spooler::Default();
  if (printer.empty()) {
    std::string name = spooler.DefaultPrinterName();
    if (name.empty()) return std::nullopt;
    return name;
  }
  if (!spooler.PrinterExists(printer)) return std::nullopt;
  return std::string(printer);
}

bool SubmitPdfJob(const std::string& queue, const std::string& host_path, std::string_view title, int) {
  // Documents are printed once (one copy is all the rendering asks for).
  return Spooler::Default().SubmitFile(queue, host_path, kPdfFormat, title) == spool::kDone;
}

}  // namespace skelbo2::platform
