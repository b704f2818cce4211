// Raw printing of a report file: the file's bytes go unchanged to the printer
// destination, so that the printer itself carries out its escape sequences,
// form feeds and overstrikes.
//
// What reaches the destination: CR LF first, then for each line sent the
// margin's spaces and the line's bytes exactly as in the file, from its first
// byte through the byte that follows its CR (normally the LF; whatever it is,
// it belongs to the line). Nothing is converted.
//
// Lines are counted from 1. Lines first .. last - 1 are sent (first 0 or 1:
// from the first line; the line numbered last is not sent).
//
// The file is read in blocks of 20480 bytes, each beginning at the start of a
// line: a line that a block cuts is read again at the front of the next one.
// Two cases follow from that and are kept:
//   - a last line without CR is sent as it is (margin first) once the file has
//     no more bytes;
//   - a line that alone fills a whole block is sent as it is, without the
//     margin, and reading goes on after it; the rest of that line then counts
//     as a line of its own (margin first).
//
// The caller chooses the destination and switches printer output on and
// console output off before the call, and closes the destination after it
// (the dispatcher holds a CaptureGuard for that); the printer output switch is
// the same after the call as before.
//
// A file that cannot be opened raises the open error (subsystem "BASE", 2011,
// "Open Error: " + the name) with "Retry" and "Default"; "Default" prints
// nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace skelbo2::print {

inline constexpr size_t kTypeFileBlock = 20480;
// The last line number the dispatcher passes: "to the end of the file".
inline constexpr int64_t kToTheEnd = 999999;

// The system's PRNTYPEFILE: sends lines first .. last - 1 of file to the
// printer destination as described above.
void PrintFileRaw(std::string_view file, int margin, int64_t first, int64_t last);

}  // namespace skelbo2::print
