// The print dispatcher and its margin prompt.
//
// PrintTextFile prints one text file, whole or lines first .. last - 1, after
// PromptForPrinter has said to go on. The way is chosen in this order:
//   the last key is Esc                         nothing; false
//   first not below last                        nothing; false
//   the file name holds "ELTRON" or "eltron",   raw file print of the file to
//   or "ZEBRA" in any case                      the queue "ELTRON", document
//                                               named after the file; the
//                                               spooler's result code
//   "PrinterType" exactly "WIN32"               rendered with fonts on the
//                                               printer "PrinterName"
//                                               (RenderTextFile); true
//   any other type, absent included             raw to the printer destination
//                                               "PrinterName" (PrintFileRaw),
//                                               then the destination closed; true
// "PrinterName" and "PrinterType" come from "vat.ini" (print/config.h), read
// anew at every call. A name that is absent or blank means "LPT1"; one whose
// first seven characters after trimming are "DEFAULT" means the system's
// default printer ("" when there is none); any other name is used as it is.
//
// The margin: when the last key is F5 and "QLG.EXE" or "QSW.EXE" exists,
// AskLeftMargin asks for it; otherwise 0.
//
// The raw way switches printer output on and console output off for the
// print, and puts both switches back as they were afterwards, so that line
// output after a print reaches the screen again (and not the default printer).
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace skelbo2::print {

// The queue label files are sent to.
inline constexpr std::string_view kLabelQueue = "ELTRON";

// The system's FILETOPRINTER. first and last are texts holding numbers (by
// their leading digits); a first that is no text is 0, a last that is no text
// 999999. Returns false, the label printer's result code, or true.
core::Value PrintTextFile(std::string_view file, const core::Value& first = {},
                          const core::Value& last = {});

// The system's MARGINES: asks for a left margin of 0 to 99 columns in the
// message-window area (restored afterwards); as many spaces as entered, ""
// for 0 or after Esc.
std::string AskLeftMargin();

// True for the names of label files: "ELTRON" or "eltron" in them, or "ZEBRA"
// in any letter case.
bool IsLabelFile(std::string_view file);

}  // namespace skelbo2::print
