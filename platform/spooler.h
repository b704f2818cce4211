// The printer spooler: the system's printer queues, as the printing code sees
// them.
//
// One small interface with one implementation per OS chosen by the build
// (spooler_cups.cpp on Linux: libcups; spooler_win32.cpp on Windows: winspool;
// spooler_none.cpp for a build without either). Above platform/ only the
// printer destination (print/printer_destination.h) uses this interface;
// no file outside platform/ includes a spooler library's own headers.
//
// Printer names are compared without regard to letter case, as on Windows.
// The names of ports ("LPT1".."LPT6", "COM1".."COM4", and anything beginning
// with them) and names holding ";" are never printers.
//
// On Linux the queues are those of the CUPS server libcups connects to: the
// one in $CUPS_SERVER (a host or the path of a local socket), else the
// system's. The variable is read again at every call, so a test can point the
// process at a private server.
//
// On Windows the printers are the system's installed and connected printers
// (under Wine: the queues of the CUPS server in $CUPS_SERVER when Wine
// started). Jobs are RAW documents whatever the format: the bytes go to the
// printer as they are.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace skelbo2::platform {

// Document formats a queue is handed.
inline constexpr std::string_view kRawFormat = "application/vnd.cups-raw";  // bytes for the printer as they are
inline constexpr std::string_view kPdfFormat = "application/pdf";

// Results of SubmitFile / RawFilePrint: the codes the printing code reports.
namespace spool {
inline constexpr int kDone = 1;
inline constexpr int kPrinterNotOpened = -2;  // no such printer, or the spooler cannot be reached
inline constexpr int kDocNotStarted = -3;     // the spooler refused the job (queue stopped, rejecting, ...)
inline constexpr int kPageNotStarted = -4;    // the job's data could not be handed over
inline constexpr int kFileNotOpened = -6;     // the file to print cannot be read
}  // namespace spool

// A document collected in a temporary file of the system's temporary folder,
// to be handed to a queue as a whole. The file is deleted when this object
// goes away.
class SpoolFile {
 public:
  virtual ~SpoolFile() = default;
  // Appends data; a failure is a DOS error (disk full, ...).
  virtual Status Write(std::string_view data) = 0;
  // Puts the written bytes on disk, so that the file can be submitted.
  virtual Status Finish() = 0;
  // The file's host path (what SubmitFile takes; also the document's name).
  virtual const std::string& path() const = 0;
};

class Spooler {
 public:
  virtual ~Spooler() = default;

  // The process-wide implementation for this OS.
  static Spooler& Default();

  // False when this build has no printing at all (no spooler was built in):
  // printer choice then says so in a message window instead of pretending to
  // print.
  virtual bool PrintingAvailable() { return true; }

  // The system's default printer; "" when there is none (or no spooler).
  virtual std::string DefaultPrinterName() = 0;
  // True when the default printer exists, accepts jobs, is not stopped and
  // reports no error condition.
  virtual bool DefaultPrinterReady() = 0;
  // True when an installed printer has that name (letter case ignored); false
  // for port names and names with ";", without asking the spooler.
  virtual bool PrinterExists(std::string_view name) = 0;
  // False for a name no printer of this spooler can have, so that names that
  // can only be files (a folder or a drive in them) cost no question to the
  // spooler. By default (CUPS queue names): a name with a blank, "/", "\" or
  // ":".
  virtual bool CouldBePrinterName(std::string_view name);

  // Hands the file at host_path to the printer as one job of one document in
  // the given format, named title. With drop_eof_marker the file is sent in
  // 32768-byte blocks and a 0x1A (the DOS end-of-file byte) that ends a block
  // is left out, as the raw print of report files does. One of spool::k*.
  virtual int SubmitFile(std::string_view printer, const std::string& host_path,
                         std::string_view format, std::string_view title,
                         bool drop_eof_marker = false) = 0;

  // A new empty temporary file for a document to be collected.
  virtual Result<std::unique_ptr<SpoolFile>> CreateSpoolFile() = 0;

  // The raw file print of the printing code: the file's bytes unchanged, one
  // RAW document, 32768-byte blocks, a 0x1A that ends a block not sent. The
  // title defaults to the path.
  int RawFilePrint(std::string_view printer, const std::string& host_path, std::string_view title = {}) {
    return SubmitFile(printer, host_path, kRawFormat, title.empty() ? std::string_view(host_path) : title, true);
  }
};

// True for the names the spooler never takes as printers: those beginning
// with LPT1..LPT6 or COM1..COM4 (any case), and those holding ";".
bool IsPortOrReservedName(std::string_view name);

}  // namespace skelbo2::platform
