// The spooler on Linux: CUPS queues through libcups.
//
// Each call opens its own connection to the server and closes it again, so
// the server named by $CUPS_SERVER at the moment of the call is the one asked
// (libcups would otherwise keep the first server it saw for the whole
// process). A server that cannot be reached is a system without printers:
// no default printer, nothing exists, nothing is ready, jobs are refused.
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/cp852.h"
#include "platform/spooler.h"

namespace skelbo2::platform {
namespace {

// The block size of raw printing; the 0x1A rule in Send applies to the last byte of each block
// this long.
constexpr size_t kRawBlock = 32768;
// Given to httpConnect2, so a server that does not answer makes the call give up after five
// seconds instead of blocking.
constexpr int kConnectTimeoutMs = 5000;
constexpr char kEofMarker = 0x1A;

// The lengths are compared first, then each character through AsciiLower, so "Laser" and "LASER"
// match but "Laser1" and "Laser" do not.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// One connection to the current server; closed with the object.
class Connection {
 public:
  // If httpConnect2 fails, http_ stays null and operator bool is false; every caller checks that
  // before using get().
  Connection() {
    cupsSetServer(nullptr);  // read $CUPS_SERVER (and client.conf) afresh
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         kConnectTimeoutMs, nullptr);
  }
  ~Connection() {
    if (http_) httpClose(http_);
  }
  // Not copyable, so two objects can never close the same connection.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }
  explicit operator bool() const { return http_ != nullptr; }

 private:
  http_t* http_ = nullptr;
};

// The names of every printer and class of the server.
std::vector<std::string> PrinterNames(http_t* http) {
  // Only printer-name is requested, and the whole attribute list is walked because the response
  // repeats that attribute once per printer. With no response the list is empty, which callers
  // treat as a server without printers.
  std::vector<std::string> names;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (!response) return names;
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const char* n = ippGetName(a);
    if (n && std::string_view(n) == "printer-name") {
      if (const char* v = ippGetString(a, 0, nullptr)) names.emplace_back(v);
    }
  }
  ippDelete(response);
  return names;
}

// The server's own spelling of a printer name; "" when there is none.
std::string FindPrinter(http_t* http, std::string_view name) {
  // Returns the first case-insensitive match in the server's own spelling, so later requests use
  // the exact queue name: "laser" finds "Laser".
  for (const std::string& n : PrinterNames(http)) {
    if (EqualNoCase(n, name)) return n;
  }
  return {};
}

std::string DefaultName(http_t* http) {
  // A null answer (no default printer) becomes "", which the callers take as none.
  const char* d = cupsGetDefault2(http);
  return d ? std::string(d) : std::string();
}

bool Ready(http_t* http, const std::string& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", name.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs", "printer-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (!response) return false;
  // Any IPP status above successful-ok-conflicting means the server refused the query, and the
  // printer then counts as not ready.
  bool ok = cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
  if (ok) {
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t* reasons = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
    // Not ready when the state is missing or stopped, when jobs are not accepted, or when a reason
    // ends in "-error" or is "paused"; "media-empty-error" makes it not ready, while
    // "media-low-warning" leaves it ready.
    if (!state || ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) ok = false;
    if (!accepting || !ippGetBoolean(accepting, 0)) ok = false;
    for (int i = 0; ok && reasons && i < ippGetCount(reasons); ++i) {
      std::string_view r = ippGetString(reasons, i, nullptr);
      if (r.ends_with("-error") || r == "paused") ok = false;
    }
  }
  ippDelete(response);
  return ok;
}

// Owns the descriptor and the path: the destructor closes the one and unlinks the other, so the
// temporary file lasts only as long as this object.
class PosixSpoolFile final : public SpoolFile {
 public:
  PosixSpoolFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixSpoolFile() override {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  Status Write(std::string_view data) override {
    // A short write continues with the remaining bytes, an interrupted one is retried, and any
    // other failure is turned into a DOS error.
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return Status::Error(DosErrorFromOsError(errno));
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
    return Status::Ok();
  }
  Status Finish() override {
    // EINVAL means the file cannot be synced at all; that is taken as success rather than as a
    // failure to finish.
    if (::fsync(fd_) != 0 && errno != EINVAL) return Status::Error(DosErrorFromOsError(errno));
    return Status::Ok();
  }
  const std::string& path() const override { return path_; }

 private:
  int fd_;
  std::string path_;
};

class CupsSpooler final : public Spooler {
 public:
  std::string DefaultPrinterName() override {
    Connection c;
    if (!c) return {};
    return DefaultName(c.get());
  }

  // Everything runs on one connection: the default's name, then FindPrinter to check that it
  // exists and to get its spelling, then the state query.
  bool DefaultPrinterReady() override {
    Connection c;
    if (!c) return false;
    std::string name = DefaultName(c.get());
    if (name.empty()) return false;
    std::string found = FindPrinter(c.get(), name);
    return !found.empty() && Ready(c.get(), found);
  }

  bool PrinterExists(std::string_view name) override {
    // Port names and empty names are rejected before any connection is opened, so they cost no
    // question to the server.
    if (name.empty() || IsPortOrReservedName(name)) return false;
    Connection c;
    if (!c) return false;
    return !FindPrinter(c.get(), name).empty();
  }

  int SubmitFile(std::string_view printer, const std::string& host_path, std::string_view format,
                 std::string_view title, bool drop_eof_marker) override {
    // The printer is checked before the file is opened, so a missing printer reports
    // kPrinterNotOpened even when the file is unreadable too.
    if (printer.empty() || IsPortOrReservedName(printer)) return spool::kPrinterNotOpened;
    Connection c;
    if (!c) return spool::kPrinterNotOpened;
    std::string queue = FindPrinter(c.get(), printer);
    if (queue.empty()) return spool::kPrinterNotOpened;

    // The descriptor is closed here whatever Send returns.
    int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return spool::kFileNotOpened;
    int result = Send(c.get(), queue, fd, std::string(format), std::string(title), drop_eof_marker);
    ::close(fd);
    return result;
  }

  Result<std::unique_ptr<SpoolFile>> CreateSpoolFile() override {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkostemp replaces the XXXXXX in place and
    // creates the file.
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/skelbo2-XXXXXX";
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return Status::Error(DosErrorFromOsError(errno));
    // The pointer is converted to unique_ptr<SpoolFile> first, so that Result's value constructor
    // is chosen.
    return std::unique_ptr<SpoolFile>(std::make_unique<PosixSpoolFile>(fd, std::move(path)));
  }

 private:
  static int Send(http_t* http, const std::string& queue, int fd, const std::string& format,
                  const std::string& title, bool drop_eof_marker) {
    // The order is to create the job, start its one document (last-document flag 1), stream the
    // blocks, then finish. A job number of 0 or less is kDocNotStarted; once the job exists, every
    // later failure cancels it and returns kPageNotStarted.
    int job = cupsCreateJob(http, queue.c_str(), title.c_str(), 0, nullptr);
    if (job <= 0) return spool::kDocNotStarted;
    if (cupsStartDocument(http, queue.c_str(), job, title.c_str(), format.c_str(), 1) != HTTP_STATUS_CONTINUE) {
      cupsCancelJob2(http, queue.c_str(), job, 0);
      return spool::kPageNotStarted;
    }
    std::array<char, kRawBlock> block;
    bool sent = true;
    for (;;) {
      // Blocks are filled completely (but at the end), so that "the byte that
      // ends a block" is the same whatever read() happens to return.
      size_t n = 0;
      // A read of 0 is the end of the file; a negative read that is not EINTR marks the send as
      // failed.
      while (n < block.size()) {
        ssize_t r = ::read(fd, block.data() + n, block.size() - n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
          if (r < 0) sent = false;
          break;
        }
        n += static_cast<size_t>(r);
      }
      if (n == 0 || !sent) break;
      size_t len = n;
      // A 40000-byte file ending in 0x1A: the first block sends 32768 bytes (unless its own last
      // byte is 0x1A), and the second holds 7232 bytes, of which 7231 are sent. A block that is a
      // single 0x1A leaves len 0, and nothing is written for it.
      if (drop_eof_marker && block[len - 1] == kEofMarker) --len;
      if (len > 0 && cupsWriteRequestData(http, block.data(), len) != HTTP_STATUS_CONTINUE) {
        sent = false;
        break;
      }
      // A short block means the end of the file was reached. A file whose size is an exact
      // multiple of 32768 ends instead on the next round, when n is 0.
      if (n < block.size()) break;
    }
    if (!sent) {
      (void)cupsFinishDocument(http, queue.c_str());
      cupsCancelJob2(http, queue.c_str(), job, 0);
      return spool::kPageNotStarted;
    }
    // A finish status above successful-ok-conflicting means the server did not take the data, even
    // though every block was written.
    if (cupsFinishDocument(http, queue.c_str()) > IPP_STATUS_OK_CONFLICTING) return spool::kPageNotStarted;
    return spool::kDone;
  }
};

}  // namespace

// A function-local static: built on the first call and shared by every caller in the process.
Spooler& Spooler::Default() {
  static CupsSpooler spooler;
  return spooler;
}

}  // namespace skelbo2::platform
