// The printer destination: what a printer name opens.
//
// The output layer (print capture) opens every name it is given through the
// device opener installed here; names this module does not claim are files,
// which the output layer opens itself (".prn" added to a name without an
// extension, created anew or appended to, the create error when that fails).
//
//   name                          destination
//   "PRN" (any case)              the system's default printer, or the port
//                                 LPT1 when there is none
//   beginning with LPT1..LPT6 or  that port's device, opened anew: bytes go
//   COM1..COM4 (any case)         straight to it
//   an installed printer's name   a temporary file; when the destination is
//   (case ignored)                closed it is sent to that printer as one raw
//                                 job named after the temporary file, then
//                                 deleted
//   anything else                 not claimed: a file
//
// Ports are devices of the host (platform/port_device.h): on Linux LPTn is
// $SKELBO2_LPTn (default /dev/lp0 .. /dev/lp5), COMn is $SKELBO2_COMn (default
// /dev/ttyS0 .. /dev/ttyS3); on Windows the devices LPTn and COMn themselves.
//
// A port that cannot be opened raises the create error (subsystem "TERM",
// 2014, "Create error", the port's name) with "Retry" and "Default"; after
// "Default" the destination stands closed and its output goes nowhere. The
// port LPT1 that "PRN" falls back to on a system without a default printer is
// opened quietly: when it cannot be opened, output goes nowhere without a
// message (that is what happens to printer output after the destination was
// closed with an empty name).
//
// A write that fails on a port or on the temporary file of a printer raises
// the output layer's write error (subsystem "TERM", 2015, "Write error") with
// "Retry" (write again) and "Default" (drop those bytes).
//
// A printer's job that the spooler does not take is not lost silently: the
// warning message window "Nie wydrukowano na " + the printer's name is shown
// for 10 seconds or until a key is pressed.
#pragma once

#include <string>
#include <string_view>

#include "platform/spooler.h"

namespace skelbo2::print {

// Installs the device opener in the output layer of the current runtime and
// makes the spooler the one the printing code of this runtime asks (printer
// choice, the dispatcher). The spooler must outlive the runtime.
void InstallPrinterDestination(platform::Spooler& spooler = platform::Spooler::Default());

// The spooler of the current runtime: the installed one, else the system's.
platform::Spooler& ActiveSpooler();

// The port a destination name begins with, upper-cased ("LPT1".."LPT6",
// "COM1".."COM4"); "" when the name is no port.
std::string PortOf(std::string_view name);

// The host device of a port ("LPT2" gives $SKELBO2_LPT2 or /dev/lp1 on Linux,
// "LPT2" on Windows); "" for other names.
std::string PortDevice(std::string_view port);

// The message shown when a printer's job could not be handed to the spooler.
inline constexpr std::string_view kNotPrintedMessage = "Nie wydrukowano na ";

}  // namespace skelbo2::print
