// The spooler side of page printing: which queue a printer name stands for
// (the page devices of every OS ask), and handing a finished PDF document to
// it as one job (the Cairo devices; the GDI devices' jobs are the spooler's
// own).
//
// Kept to these two calls so that the page devices do not care how the
// spooler is reached: they go through the platform's Spooler (spooler.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skelbo2::platform {

// The queue for a printer name in code page 852 (case ignored; "" the
// system's default printer), or nothing when there is no such printer.
std::optional<std::string> FindPageQueue(std::string_view printer);

// Sends the PDF file at host_path to the queue as one job with that title
// (code page 852) and number of copies. False when the spooler refused it.
bool SubmitPdfJob(const std::string& queue, const std::string& host_path, std::string_view title, int copies);

}  // namespace skelbo2::platform
