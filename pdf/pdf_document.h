// Writing a report file as a PDF document.
//
// The document is plain PDF 1.4 text written through print capture into
// "PDF\<name>.PDF": an information dictionary, one page of 60 lines (A4,
// baselines from y = 820 down by 13) and its content stream for every 60
// lines of the report, two fonts over one monospaced base font, the page
// tree, the catalogue, the viewer preferences, the cross-reference part and
// the trailer. When "LOGO.data" exists in the current folder its samples
// (659 x 144 RGB) are drawn at the top of page 1.
//
// Object numbers: 1 information, 2 catalogue, 3 page tree, 5 an integer,
// 6 the logo, 7 and 9 the fonts, 8 the font descriptor, 301 the viewer
// preferences. Page n of the first 100 is object 100 + n with its content
// stream 200 + n; page n beyond 100 is object 2n + 100 with its content
// 2n + 101, numbers above every other object's.
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::pdf {

// The object numbers of page n (counting from 1) and of its content stream.
int PageObject(int n);
int ContentObject(int n);

// The system's TWORZ_PDF: writes the document for the report file input and
// returns the output name "PDF\" + name + ".PDF". The folder "PDF" is created
// when missing. A report named inside a "ROB\" folder is first copied with its
// Epson-style size codes rewritten into "ROB\PDFnn.TXT" (nn: station) and that
// copy is converted, unless the printer kind begins with "PACKARD". An input
// that cannot be opened gives a document without pages. An output that cannot
// be created raises the output layer's create error; with "Default" nothing is
// written and the name is still returned.
std::string WritePdfDocument(std::string_view input, std::string_view name, int station);

}  // namespace skelbo2::pdf
