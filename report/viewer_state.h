// The text viewer's state, and what its key commands need of the viewer.
//
// Apart from viewer.h so that the commands (viewer_print, viewer_copy,
// viewer_mail) depend on the state they work on, not on the viewer whose key
// table holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"

namespace skelbo2::report {

inline constexpr size_t kViewerReadBlock = 1000;  // ReadRow's read buffer (print::kLineWindow)
inline constexpr size_t kViewerMaxRow = 998;      // bytes of text in one window row (print::kLinePiece)
inline constexpr size_t kViewerScanBlock = 800;   // Rewind's backward scan buffer
inline constexpr int kViewerMaxOffset = 800;      // the largest horizontal offset

// An open file read through a position of its own, like a DOS file handle.
struct TextHandle {
  std::unique_ptr<platform::File> file;
  uint64_t pos = 0;
};

// The viewer's values, alive while ViewTextFile runs.
struct ViewerState {
  std::string file;       // the file shown, as the program names it
  std::string copied;     // the file Alt-P, Alt-W and Alt-T copy (ViewTextFile says which)
  std::string generator;  // the report's generator, "" for a file only shown (F5 prints "WIERSZ..." twice)
  bool help = false;  // "POMOC.TXT": help layout
  int top = 0, left = 0, bottom = 23, right = 79;
  int first_line = 1;
  int rows = 24;  // rows in the window: 24, or 23 in the help layout
  int columns = 80;
  std::vector<uint64_t> row_offsets;   // offset at which each row begins
  std::vector<std::string> row_texts;  // text of each row, without its line end
  TextHandle handle;
  uint64_t file_size = 0;      // file size, taken once at opening
  int first_column = 1;        // 1-based position in each line of the first column shown
  int painted_column = 1;      // first_column at the last paint
  int64_t painted_offset = 0;  // row_offsets[0] at the last paint; -1 forces a repaint
  bool painted = false;        // painted at least once
  int keypress = 0;
  int paint_row = 0;
};

// The key loop's values, alive while RunKeyLoop runs.
struct KeyLoopState {
  // The target of the copy commands, kept for the next one.
  std::string copy_target = std::string(50, ' ');
  std::string print_file;  // the print file of Alt-F5 and Ctrl-F5
  int blank_lines = 0;     // blank lines before a Ctrl-F5 print
};

// What the key loop does after a command.
enum class AfterCommand {
  kGoOn,       // asks PaintWindow for the next key
  kEndViewer,  // the command has ended the viewer (Alt-P, Alt-E)
};

// A command of the key loop. It runs with the viewer and key-loop state
// installed.
using ViewerCommand = AfterCommand (*)(ViewerState&, KeyLoopState&);

// Fills the rows' offsets and texts from the file position; rows past the end
// of the file get the file size and empty text. The position afterwards is past
// the last row read. Works on the ViewerState installed by ViewTextFile.
int FillWindow();

}  // namespace skelbo2::report
