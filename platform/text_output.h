// Text written to standard output outside the screen: the last screen the
// program leaves behind once the console is given back.
//
// The text is UTF-8. A console on Windows must get it in one piece: a C
// runtime that hands the console one byte at a time splits every character
// of more than one byte (a frame line, a Polish letter), and the console
// shows each piece as a wrong character of its own. So WriteText writes the
// whole text in one call, as the output takes it:
//   - a Windows console: the UTF-16 code units, in one WriteConsoleW;
//   - a Windows file or pipe: the bytes, line ends as CR LF as the C runtime's
//     text mode wrote them, in one WriteFile;
//   - on Linux (a terminal, a file, a pipe): the bytes unchanged.
// TextOutput is the seam: the real standard output is one, a test gives its own.
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::platform {

class TextOutput {
 public:
  enum class Kind {
    kBytes,          // takes the UTF-8 bytes as they are
    kCrLfBytes,      // takes the UTF-8 bytes, each line ending in CR LF
    kConsoleUnits,   // takes UTF-16 code units (a Windows console)
  };
  virtual ~TextOutput() = default;
  virtual Kind kind() = 0;
  // One write of all the bytes (kBytes, kCrLfBytes); false when they did not all go.
  virtual bool WriteBytes(std::string_view bytes) = 0;
  // One write of all the code units (kConsoleUnits).
  virtual bool WriteUnits(std::u16string_view units) = 0;
};

// The process's standard output, and its standard error.
TextOutput& StandardOutput();
TextOutput& StandardError();

// Writes utf8 to out in one call of the kind out takes (above). Text that is
// not valid UTF-8 reaches a console with U+FFFD for each bad byte. False when
// the write failed.
bool WriteText(TextOutput& out, std::string_view utf8);

// UTF-8 as UTF-16 code units (U+FFFD for each byte that is not UTF-8).
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace skelbo2::platform
