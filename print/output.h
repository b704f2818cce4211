// The output layer: line output and its capture into the printer file.
//
// Line output (Print, NewLine) goes to every active destination:
//   - the screen, while console output is on (initially on);
//   - the printer file, while printer output is on (initially off) and a
//     printer file is open.
// Positioned screen writes (message windows, prompts) never pass through here,
// so they are never captured.
//
// The printer file is written through a buffer: a report of a million records
// costs a few hundred writes, not a million. The buffer is written out when
// the file is closed (SetPrinterFile with another or an empty name), when
// Flush() is called, and when the runtime root goes away.
//
// Bytes are written exactly as given (code page 852): no translation, no
// end-of-file byte on close. NewLine writes CR LF first and then its text, so
// "print the fields, then a new line" gives records that each end in CR LF,
// while "a new line with the text" gives a file that begins with CR LF and
// whose last line has no line end.
//
// A printer file that cannot be created raises a create error (subsystem
// "TERM", 2014, "Create error", the file name as the program named it) with
// "Retry" (create again) and "Default" (go on without a file: printer output
// then goes nowhere). A failed write of the buffer raises a write error with
// the same choices; "Default" drops the bytes that could not be written. While
// the program is ending (an exception on its way out) a failed write is not
// reported: the bytes are dropped. A file that lost bytes either way is
// remembered as incomplete (LastPrinterFileComplete), so that a caller does
// not hand a cut file on as if it were whole; so is a file whose producer
// declared it incomplete (MarkPrinterFileIncomplete).
//
// Names that are not files (printer ports, printer queues, the default
// printer) are opened by a device opener that the printing layer installs with
// SetDeviceOpener; without one every name is a file.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/value.h"

namespace skelbo2::print {

// A place printer output can go to other than a plain file (a port, a
// printer queue). Close() is called once, when the destination is closed.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes all of data; false when the device refused it.
  virtual bool Write(std::string_view data) = 0;
  virtual void Close() {}
};

// Opens a device by the program's name ("LPT1", "PRN", a printer's name).
// Returns nullptr when the name is not a device, so that it is opened as a file.
using DeviceOpener = std::function<std::unique_ptr<OutputSink>(std::string_view name)>;

// --- Switches ---------------------------------------------------------------
// Both return the previous setting. The console output switch is the
// console's own (console::SetConsoleOutput); these are the same switch.
bool SetConsoleOutput(bool on);
bool ConsoleOutput();
// Switching printer output on while no destination is open after an empty
// SetPrinterFile opens the default printer ("PRN") through the device opener;
// when that fails, printer output goes nowhere, without a message.
bool SetPrinterOutput(bool on);
bool PrinterOutput();

// --- Printer file -----------------------------------------------------------
// Closes the open printer file (its buffered bytes are written, nothing is
// appended), then opens name. Not additive: the file is created empty or cut
// to 0 bytes. Additive: an existing file is written at its end, a missing one
// is created. A name whose last component has no "." gets ".prn" appended.
// An empty (or blank) name only closes. Sole use: no other open of the file,
// here or at another station, while it is written (a report being written is
// never read half-done); another open of it makes the create fail as a
// sharing conflict. set_aside (sole use only): a file that closes incomplete
// is given this name before it is let go (platform::File::Rename), so a cut
// file never stands under its own name, where another station would take it
// as whole; LastPrinterFileName() then says where it is.
void SetPrinterFile(std::string_view name, bool additive = false, bool sole_use = false,
                    std::string_view set_aside = {});
// The name of the open printer file as the program named it (".prn" rule
// applied); empty when no file is open.
std::string PrinterFileName();
bool PrinterFileOpen();

// Writes the buffered bytes of the printer file to it.
void Flush();

// Whether every byte written to the printer file closed last reached it:
// false when a failed write was given up or dropped, or when its producer
// declared it incomplete. True before any close.
bool LastPrinterFileComplete();
// The name the printer file closed last stands under now: its own, or its
// set-aside name when it closed incomplete and could be moved there.
std::string LastPrinterFileName();

// Declares the open printer file incomplete: a producer whose output lacks
// what it should hold (its source could not be read through) says so, and
// LastPrinterFileComplete() is false once the file closes, as after a write
// that was given up. Nothing happens when no printer file is open (printer
// output going nowhere, or to a device).
void MarkPrinterFileIncomplete();

// --- Print capture into a file ---------------------------------------------
// Captures line output into one printer file for the length of a scope:
//
//   CaptureGuard capture(file);       // file open, printer on, console off
//   ... Print / NewLine ...
//   bool complete = capture.End();    // switches back, file closed
//
// The constructor notes the two switches as it finds them, opens the file
// (SetPrinterFile with the same options; a create error is reported there,
// and after "Default" printer output goes nowhere), and only then switches
// printer output on and console output off: printer output switched on with
// no file open would open the default printer and leave an empty job on it.
//
// End() ends the capture on the ordinary path: the switches are put back as
// they were found, then the file is closed. Its last write may fail there and
// be reported and answered like any other, "Quit" included (the end of the
// program then unwinds from End()). It returns LastPrinterFileComplete(): false
// when bytes of the file were lost or its producer declared it incomplete.
// The switches go back while the file is still open, so that a printer output
// switch found on does not open the default printer on the way.
//
// The destructor ends the capture only when End() was not called, which
// happens when the program ends (an exception unwinds through the scope): it
// declares the file incomplete (its producer never finished), puts the
// switches back and closes the file, keeping what was written, and reports
// nothing.
//
// There is one printer destination: a printer file open when the guard is
// made is closed by it and not opened again afterwards.
class CaptureGuard {
 public:
  explicit CaptureGuard(std::string_view file, bool additive = false, bool sole_use = false,
                        std::string_view set_aside = {});
  ~CaptureGuard();
  CaptureGuard(const CaptureGuard&) = delete;
  CaptureGuard& operator=(const CaptureGuard&) = delete;

  // Ends the capture; whether every byte reached the file (see above).
  bool End();

 private:
  void Finish();

  bool console_was_;
  bool printer_was_;
  bool ended_ = false;
};

// --- Line output ------------------------------------------------------------
// Writes the bytes, with no line break, to every active destination.
void Print(std::string_view bytes);
// Several items: separated by one space; text byte for byte, other values in
// their display form (numbers in their width, dates "dd.mm.yyyy", ...).
void Print(std::span<const core::Value> items);
void Print(std::initializer_list<core::Value> items);

// CR LF to every active destination, then the margin (0 in this system) to the
// printer file, then the bytes or items as Print writes them.
void NewLine();
void NewLine(std::string_view bytes);
void NewLine(std::span<const core::Value> items);
void NewLine(std::initializer_list<core::Value> items);

// Lists the capture state (console and printer output, printer file, margin)
// in every error.log written from now on. Again is harmless.
void AddCaptureToErrorLog();

// Installs the opener for device names (the printing layer does this once).
void SetDeviceOpener(DeviceOpener opener);

// The printer file name for a name the program gives: blanks trimmed, ".prn"
// appended when the last component has no extension. "" for a blank name.
std::string PrinterFileNameFor(std::string_view name);

}  // namespace skelbo2::print
