// Rendering a report file on a page printer.
//
// Report files are text for a character printer: CR LF line ends, FF page
// breaks, printer escape sequences for pitch, height, weight, slant and
// underlining, overstruck Polish letters (letter BS accent), and an escape that
// places a bitmap. RenderTextFile draws such a file line by line with fonts on
// a page printer (platform/page_printer.h), six lines per inch, breaking pages
// itself, and can print a range of the file's lines.
//
// The escape language: ESC, a group of one byte (when the second byte after
// the ESC is a digit) or two, a run of digits (the parameter n, 0 when none)
// and one terminator byte. Rendered:
//   &l O   orientation request (no effect: a document's orientation is fixed)
//   &d D   underline on when n = 1, else off        &d @   underline off
//   &k *   ignored                                    ( U    symbol set, ignored
//   (s P T Q  ignored                                 (s H   n characters per inch (0: natural)
//   (s V   n points (0: the default height)           (s S   italic when n = 1
//   (s B   weight n x 200 (0: normal)
//   I...   bitmap: the rest of the line up to its CR, fields split at ";":
//          "I", file name, x, y, width, height in device pixels; the line
//          with its CR (and LF) is consumed and does not count as a line.
// Any other sequence is not consumed: the ESC prints as a space and what
// follows prints as text. Every other byte below 0x20 prints as a space.
//
// Overstrikes print one code page 852 letter for letter BS accent: a A c C e
// E l L n N o O s S with any accent give the Polish letter; z with "." gives
// ż, with another accent ź; Z with "." gives Ź and with another Ż (as the
// suite's reports write them). Any other letter prints as itself followed by
// the accent.
//
// Pages: the first line's bottom edge on the top margin (raised by the
// initial font's height when the printer's own is under 100 pixels), lines
// one sixth of an inch apart, a new page when the next line would come
// within one line of the bottom limit (page height minus twice the top
// margin) or at a FF followed by more than 7 bytes of its block; weight,
// italic and underline carry over a page break. The left margin moves by 12
// device pixels per margin column. Lines are never wrapped.
//
// The file is read in blocks of 20000 bytes, each scanned once; a block ends
// 10 bytes early so that an escape or overstrike that starts before that
// point ends inside it, and the next block starts at the first byte not
// examined. The line count carries over from block to block.
//
// Lines: first 0 prints the whole file in the fonts the file selects; first 1
// or more skips to that line and prints every block at 20 characters per inch
// and normal weight (set again at the start of each block). Printing stops
// after the line numbered last.
//
// Failures: a file that cannot be opened for reading and writing raises the
// open error (BASE/2011, "Open Error: " and the file name, retry or default);
// a printer that cannot be opened shows "Cannot Create Printer", a document
// that cannot be started "StartDoc() failed", and one that the spooler would
// not take at its end "EndDoc() failed". A document with nothing drawn (an
// empty file) never reaches the printer.
#pragma once

#include <string_view>

#include "platform/page_printer.h"

namespace skelbo2::print {

// The name every rendered document gets on the printer.
inline constexpr std::string_view kRenderedDocumentName =
    "Win32Prn(Doc name in Printer Properties)";

// The system's W32TYPEFILE: prints file on the page printer named printer
// ("": the default printer), margin columns from the left, lines first..last
// (see above).
void RenderTextFile(std::string_view file, std::string_view printer, int margin, long first,
                    long last);
// The same on given page devices.
void RenderTextFile(std::string_view file, std::string_view printer, int margin, long first,
                    long last, platform::PageDevices& devices);

// The page devices RenderTextFile uses in this runtime; nullptr puts back the
// platform's own (PageDevices::Default()). Tests print on recording devices.
void UsePageDevices(platform::PageDevices* devices);

}  // namespace skelbo2::print
