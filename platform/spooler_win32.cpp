// The spooler on Windows: the system's printers through winspool.
//
// Names are code page 852 inside the program and UTF-16 here, through the
// screen's table. A printer exists when OpenPrinterW opens it; the spooler
// answers ERROR_INVALID_PRINTER_NAME for one it does not know. Readiness is
// GetPrinterW's level 2 status and attributes, decided by
// PrinterReadyFromStatus (printer_readiness.h).
//
// A raw file print is one job of one document of datatype "RAW" with one
// page (StartDocPrinterW, StartPagePrinter, WritePrinter, EndPagePrinter,
// EndDocPrinter), the file sent in 32768-byte blocks. The results are the
// CUPS implementation's, each for the step that failed: the printer not
// opened -2, the document not started -3, the page not started or its data
// not taken (StartPagePrinter, WritePrinter, EndPagePrinter, EndDocPrinter)
// -4, the file not read -6. Where the spooler hands a job on to another
// system (a print server, Wine's CUPS), EndDocPrinter is where a refusal
// shows; a failed write drops the job (AbortPrinter), so no half document
// is printed.
//
// Spool files are made in the system's temporary folder (GetTempPathW), with
// a name GetTempFileNameW chose, and deleted when the object goes away.
#include <windows.h>
#include <winspool.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/dos_error.h"
#include "platform/printer_readiness.h"
#include "platform/spooler.h"

namespace skelbo2::platform {

namespace bits = winspool_bits;
static_assert(bits::kStatusPaused == PRINTER_STATUS_PAUSED && bits::kStatusError == PRINTER_STATUS_ERROR &&
              bits::kStatusPendingDeletion == PRINTER_STATUS_PENDING_DELETION &&
              bits::kStatusPaperJam == PRINTER_STATUS_PAPER_JAM && bits::kStatusPaperOut == PRINTER_STATUS_PAPER_OUT &&
              bits::kStatusManualFeed == PRINTER_STATUS_MANUAL_FEED &&
              bits::kStatusPaperProblem == PRINTER_STATUS_PAPER_PROBLEM &&
              bits::kStatusOffline == PRINTER_STATUS_OFFLINE && bits::kStatusIoActive == PRINTER_STATUS_IO_ACTIVE &&
              bits::kStatusBusy == PRINTER_STATUS_BUSY && bits::kStatusPrinting == PRINTER_STATUS_PRINTING &&
              bits::kStatusOutputBinFull == PRINTER_STATUS_OUTPUT_BIN_FULL &&
              bits::kStatusNotAvailable == PRINTER_STATUS_NOT_AVAILABLE &&
              bits::kStatusWaiting == PRINTER_STATUS_WAITING && bits::kStatusProcessing == PRINTER_STATUS_PROCESSING &&
              bits::kStatusInitializing == PRINTER_STATUS_INITIALIZING &&
              bits::kStatusWarmingUp == PRINTER_STATUS_WARMING_UP && bits::kStatusTonerLow == PRINTER_STATUS_TONER_LOW &&
              bits::kStatusNoToner == PRINTER_STATUS_NO_TONER && bits::kStatusPagePunt == PRINTER_STATUS_PAGE_PUNT &&
              bits::kStatusUserIntervention == PRINTER_STATUS_USER_INTERVENTION &&
              bits::kStatusOutOfMemory == PRINTER_STATUS_OUT_OF_MEMORY &&
              bits::kStatusDoorOpen == PRINTER_STATUS_DOOR_OPEN &&
              bits::kStatusServerUnknown == PRINTER_STATUS_SERVER_UNKNOWN &&
              bits::kStatusPowerSave == PRINTER_STATUS_POWER_SAVE &&
              bits::kAttributeWorkOffline == PRINTER_ATTRIBUTE_WORK_OFFLINE,
              "printer_readiness.h holds the system's values");

namespace {

constexpr DWORD kRawBlock = 32768;
constexpr char kEofMarker = 0x1A;

// An open printer; closed with the object.
class Printer {
 public:
  explicit Printer(std::string_view name) : Printer(Cp852ToWide(name)) {}
  explicit Printer(std::wstring name) {
    if (!::OpenPrinterW(name.data(), &h_, nullptr)) h_ = nullptr;
  }
  ~Printer() {
    if (h_) ::ClosePrinter(h_);
  }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_ = nullptr;
};

class Win32SpoolFile final : public SpoolFile {
 public:
  Win32SpoolFile(HANDLE h, std::wstring wide_path, std::string path)
      : h_(h), wide_path_(std::move(wide_path)), path_(std::move(path)) {}
  ~Win32SpoolFile() override {
    ::CloseHandle(h_);
    ::DeleteFileW(wide_path_.c_str());
  }
  Status Write(std::string_view data) override {
    while (!data.empty()) {
      DWORD put = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
      if (!::WriteFile(h_, data.data(), want, &put, nullptr)) return LastOsError();
      if (put == 0) return Status::Error(dos::kDiskFull);
      data.remove_prefix(put);
    }
    return Status::Ok();
  }
  Status Finish() override {
    if (!::FlushFileBuffers(h_)) return LastOsError();
    return Status::Ok();
  }
  const std::string& path() const override { return path_; }

 private:
  HANDLE h_;
  std::wstring wide_path_;
  std::string path_;
};

// Reads until the block is full or the file ends, so that "the byte that
// ends a block" is the same whatever one ReadFile returns. False on a read
// error.
bool FillBlock(HANDLE file, std::array<char, kRawBlock>& block, DWORD& n) {
  n = 0;
  while (n < block.size()) {
    DWORD got = 0;
    if (!::ReadFile(file, block.data() + n, static_cast<DWORD>(block.size()) - n, &got, nullptr)) return false;
    if (got == 0) break;
    n += got;
  }
  return true;
}

// Hands all of data to the open page; false when the spooler stops taking it.
bool WriteAll(HANDLE printer, const char* data, DWORD len) {
  while (len > 0) {
    DWORD put = 0;
    if (!::WritePrinter(printer, const_cast<char*>(data), len, &put) || put == 0) return false;
    data += put;
    len -= put;
  }
  return true;
}

class Win32Spooler final : public Spooler {
 public:
  std::string DefaultPrinterName() override { return WideToCp852(DefaultName()); }

  bool DefaultPrinterReady() override {
    std::wstring name = DefaultName();  // as Windows spells it, whatever the code page lacks
    if (name.empty()) return false;
    Printer p(std::move(name));
    if (!p) return false;
    DWORD size = 0;
    ::GetPrinterW(p.get(), 2, nullptr, 0, &size);
    if (size < sizeof(PRINTER_INFO_2W)) return false;
    std::vector<BYTE> info(size);
    if (!::GetPrinterW(p.get(), 2, info.data(), size, &size)) return false;
    const auto* level2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    return PrinterReadyFromStatus(level2->Status, level2->Attributes);
  }

  bool PrinterExists(std::string_view name) override {
    if (name.empty() || IsPortOrReservedName(name)) return false;
    return static_cast<bool>(Printer(name));
  }

  // Printer names may hold blanks ("HP LaserJet 1020"), and a connected
  // printer is "\\server\printer"; any other "\", and "/" or ":", make a file
  // name.
  bool CouldBePrinterName(std::string_view name) override {
    if (name.find_first_of("/:") != std::string_view::npos) return false;
    return name.find('\\') == std::string_view::npos || name.starts_with("\\\\");
  }

  int SubmitFile(std::string_view printer, const std::string& host_path, std::string_view format,
                 std::string_view title, bool drop_eof_marker) override {
    if (printer.empty() || IsPortOrReservedName(printer)) return spool::kPrinterNotOpened;
    Printer p(printer);
    if (!p) return spool::kPrinterNotOpened;
    const std::wstring path = Cp852ToWide(host_path);
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return spool::kFileNotOpened;
    // Windows has no document formats at this level: every file goes as
    // RAW, its bytes for the printer to read.
    (void)format;
    int result = Send(p.get(), file, Cp852ToWide(title), drop_eof_marker);
    ::CloseHandle(file);
    return result;
  }

  Result<std::unique_ptr<SpoolFile>> CreateSpoolFile() override {
    wchar_t folder[MAX_PATH + 1];
    DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH) return LastOsError();
    wchar_t name[MAX_PATH + 1];
    if (::GetTempFileNameW(folder, L"skb", 0, name) == 0) return LastOsError();
    std::wstring wide = name;
    // The file was made empty by GetTempFileNameW; opened for sole writing,
    // readable by the spooler call that sends it, and deleted when done.
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      Status s = LastOsError();
      ::DeleteFileW(wide.c_str());
      return s;
    }
    std::string path = WideToCp852(wide);
    if (Cp852ToWide(path) != wide) {
      // A temporary folder whose name the code page cannot spell (a user
      // name in another script): its short name is plain ASCII.
      wchar_t short_name[MAX_PATH + 1];
      DWORD len = ::GetShortPathNameW(wide.c_str(), short_name, MAX_PATH + 1);
      if (len == 0 || len > MAX_PATH || Cp852ToWide(WideToCp852(short_name)) != short_name) {
        ::CloseHandle(h);
        ::DeleteFileW(wide.c_str());
        return Status::Error(dos::kPathNotFound);
      }
      path = WideToCp852(short_name);
    }
    return std::unique_ptr<SpoolFile>(std::make_unique<Win32SpoolFile>(h, std::move(wide), std::move(path)));
  }

 private:
  static std::wstring DefaultName() {
    DWORD size = 0;
    ::GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return {};
    std::wstring name(size, L'\0');
    if (!::GetDefaultPrinterW(name.data(), &size)) return {};
    name.resize(wcsnlen(name.c_str(), name.size()));
    return name;
  }

  static int Send(HANDLE printer, HANDLE file, std::wstring title, bool drop_eof_marker) {
    wchar_t raw[] = L"RAW";
    DOC_INFO_1W doc{title.data(), nullptr, raw};
    if (::StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc)) == 0) return spool::kDocNotStarted;
    if (!::StartPagePrinter(printer)) {
      ::AbortPrinter(printer);
      return spool::kPageNotStarted;
    }
    std::array<char, kRawBlock> block;
    for (;;) {
      DWORD n = 0;
      if (!FillBlock(file, block, n)) {
        ::AbortPrinter(printer);
        return spool::kPageNotStarted;
      }
      if (n == 0) break;
      DWORD len = n;
      if (drop_eof_marker && block[len - 1] == kEofMarker) --len;
      if (!WriteAll(printer, block.data(), len)) {
        ::AbortPrinter(printer);
        return spool::kPageNotStarted;
      }
      if (n < block.size()) break;
    }
    const bool page_ended = ::EndPagePrinter(printer) != FALSE;
    const bool doc_ended = ::EndDocPrinter(printer) != FALSE;
    return page_ended && doc_ended ? spool::kDone : spool::kPageNotStarted;
  }
};

}  // namespace

Spooler& Spooler::Default() {
  static Win32Spooler spooler;
  return spooler;
}

}  // namespace skelbo2::platform
