// Text extraction helpers: the small file operations behind the viewer's copy
// and range-print commands.
//
//   CopyTextFile   copies a text file line by line, writing the target
//                  directly;
//   WriteTextFile  writes one text as a one-line file through print capture;
//   MakePrintFile  builds a print file through print capture: a range of
//                  lines with the condensed set-up in front, or every line
//                  after a number of blank lines with the printer's set-up in
//                  front, or every line as it is;
//   FindLineRange  finds the first and last line numbers of a range, for
//                  printers that print a range of lines themselves.
//
// Lines. All four read lines the way the viewer does (ReportLineReader): a
// line is the bytes up to the next CR LF (a lone CR or LF belongs to the
// line); a line longer than 998 bytes comes out as pieces of 998 bytes from
// its start, the last piece holding the rest; a last line without CR LF is a
// line (or pieces) with all its bytes. No byte of the source is lost or made
// up; each line is written followed by CR LF.
//
// Ranges are found by texts, not numbers. A line matches a text when the line,
// its leading blanks removed (FindLineRange: leading and trailing blanks),
// upper-cased (a..z only), begins with the text; an empty text matches every
// line. Callers pass texts that are already trimmed and upper-cased. Lines are
// numbered from 1 in the order the reader delivers them.
//
// Sources are read in large blocks and targets written through a buffer, so a
// report of any size costs memory of a fixed size and one system call per
// block, not per line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace skelbo2::print {

inline constexpr size_t kLineWindow = 1000;  // bytes looked at for a line end
inline constexpr size_t kLinePiece = 998;    // the longest line delivered

// The condensed set-up (ESC/P): line spacing ESC "3" 0x20, print mode ESC "!" 5.
inline constexpr std::string_view kCondensedSetup = "\x1b\x33\x20\x1b!\x05";
// The PCL set-up: portrait, symbol set 10U, fixed spacing, 20 characters per
// inch, 10 points, upright, medium, typeface 4101, print quality 2.
inline constexpr std::string_view kPclSetup =
    "\x1b&l0O\x1b(10U\x1b(s0P\x1b(s20H\x1b(s10V\x1b(s0S\x1b(s0B\x1b(s4101T\x1b(s2Q";

// The largest line number FindLineRange counts to; also "to the end of the
// file".
inline constexpr int kLastLineNumber = 999999;

// Where the line at the front of window ends: its length without the line
// end, and how far the read position moves past it. window holds the next
// kLineWindow bytes of the file (fewer only at its end).
struct LineCut {
  size_t length;
  size_t advance;
};
LineCut CutLine(std::string_view window);

// Reads the lines of a file forward, by the rule above.
class ReportLineReader {
 public:
  // file may be null: a source that could not be opened reads as empty.
  explicit ReportLineReader(platform::File* file);

  // True once every byte of the file has been delivered (or the file could
  // no longer be read).
  bool AtEnd() const { return position_ >= size_; }
  uint64_t position() const { return position_; }

  // The next line without its CR LF; empty at the end. The view is valid
  // until the next call.
  std::string_view ReadLine();

 private:
  // Makes the next kLineWindow bytes (fewer at the end) available; returns
  // how many are.
  size_t Fill();

  platform::File* file_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  std::string block_;        // file bytes from block_start_
  size_t block_used_ = 0;    // bytes of block_ holding file data
  uint64_t block_start_ = 0;
};

// True when line, its leading blanks removed (and its trailing blanks too
// when trim_right), upper-cased, begins with text.
bool LineMatches(std::string_view line, std::string_view text, bool trim_right = false);

// Rewrites one line on its way through CopyTextFile (the PDF converter prepares
// reports this way); the result is written in the line's place.
using LineRewrite = std::function<std::string(std::string_view line)>;

// The system's KOP_TXT: creates target empty (an old file is cut) and writes
// every line of source followed by CR LF. A source that cannot be opened
// leaves the target empty. Nothing is shown and nothing raised. Returns false
// when the target could not be created or not every byte could be written.
bool CopyTextFile(std::string_view source, std::string_view target,
                  const LineRewrite& rewrite = {});

// The system's TWORZ_TXT: file := text and CR LF, through print capture (a
// file that cannot be created raises the output layer's create error).
// Afterwards printer output is off, no printer file is open, console output
// is on and the cursor is shown (normal shape).
void WriteTextFile(std::string_view text, std::string_view file);

// The system's COPY_TXT, range form: the condensed set-up and the first line
// that matches from on the first line of the print file, then every following
// line up to and including the first later one that matches to (an empty to:
// to the end of the file), then one empty line. When from matches no line
// the print file holds only CR LF.
void MakePrintFile(std::string_view source, std::string_view target, std::string_view from,
                   std::string_view to);
// Blank-line form: the set-up (PCL when M_DRUKARKA begins with "PACKARD",
// else condensed) and blank_lines line ends, then every line, then one empty
// line. An empty source gives only CR LF.
void MakePrintFile(std::string_view source, std::string_view target, int blank_lines);
// Plain form: every line, then one empty line.
void MakePrintFile(std::string_view source, std::string_view target);
// All three write through print capture, not additive (a target that cannot
// be created raises the output layer's create error), and leave printer
// output off, no printer file open and console output on. A source that
// cannot be opened gives a print file holding only CR LF.

// The system's CZYT_TXT_: the first line that matches from and the first
// line from there on (that line included) that matches to, as two numbers
// right-aligned in 6 characters each. An empty to, a to that matches nothing
// and an unreadable file run to 999999; a from that matches nothing (or an
// unreadable file) starts at 1. Counting stops after line 999999.
std::string FindLineRange(std::string_view file, std::string_view from, std::string_view to);

}  // namespace skelbo2::print
