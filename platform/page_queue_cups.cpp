// Page jobs through libcups. The server is the one libcups finds (CUPS_SERVER,
// client.conf, the local socket), so tests point it at a private cupsd.
#include <cups/cups.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/cp852.h"
#include "platform/page_queue.h"

namespace skelbo2::platform {
namespace {

// The PDF goes to the server in blocks of this size: a 150000-byte file is sent as 65536, 65536
// and 18928 bytes.
constexpr size_t kJobBlock = 65536;

// Frees the one destination that cupsGetNamedDest returned.
struct DestFree {
  void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};

}  // namespace

std::optional<std::string> FindPageQueue(std::string_view printer) {
  std::string name = Cp852ToUtf8(printer);
  if (name.find('/') != std::string::npos) return std::nullopt;  // an instance or a path, not a queue
  std::unique_ptr<cups_dest_t, DestFree> dest(
      cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(), nullptr));
  if (!dest || !dest->name) return std::nullopt;
  return std::string(dest->name);
}

bool SubmitPdfJob(const std::string& queue, const std::string& host_path, std::string_view title, int copies) {
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(host_path.c_str(), "rb"), &std::fclose);
  if (!in) return false;
  const std::string job_title = Cp852ToUtf8(title);
  cups_option_t* options = nullptr;
  int num_options = 0;
  // The copies option is sent only above one; a single copy needs none.
  if (copies > 1) num_options = cupsAddOption("copies", std::to_string(copies).c_str(), num_options, &options);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), job_title.c_str(), num_options, options);
  cupsFreeOptions(num_options, options);
  if (job <= 0) return false;
  // This is the job's only document; if the server does not take it, the job is cancelled so that
  // it is not left in the queue.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, job_title.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return false;
  }
  std::unique_ptr<char[]> buf(new char[kJobBlock]);
  bool ok = true;
  size_t n;
  // Stops at end of file or at the first block the server does not take.
  while (ok && (n = std::fread(buf.get(), 1, kJobBlock, in.get())) > 0)
    ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buf.get(), n) == HTTP_STATUS_CONTINUE;
  if (std::ferror(in.get())) ok = false;
  // The document is finished even after a failed read or write; that failure, or any status above
  // OK_CONFLICTING, cancels the job.
  const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
  if (!ok || finished > IPP_STATUS_OK_CONFLICTING) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return false;
  }
  return true;
}

}  // namespace skelbo2::platform
