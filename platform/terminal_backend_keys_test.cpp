#include "platform/terminal_backend_keys.h"

#include <gtest/gtest.h>

namespace skelbo2::platform {
namespace {

std::string Show(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) out += "ESC ";
    else if (c < 32 || c >= 127) out += "\\x" + std::to_string(c) + " ";
    else out += static_cast<char>(c);
  }
  return out;
}

TEST(KeyDecoder, SequencesOfCommonTerminals) {
  KeyDecoder d;
  struct Case {
    const char* bytes;
    int code;
  } cases[] = {
      // plain special keys, in the families xterm, tmux, screen, rxvt and the Linux console use
      {"\x1b[A", 5}, {"\x1bOA", 5}, {"\x1b[B", 24}, {"\x1b[D", 19}, {"\x1b[C", 4},
      {"\x1b[H", 1}, {"\x1bOH", 1}, {"\x1b[1~", 1}, {"\x1b[7~", 1},
      {"\x1b[F", 6}, {"\x1bOF", 6}, {"\x1b[4~", 6}, {"\x1b[8~", 6},
      {"\x1b[5~", 18}, {"\x1b[6~", 3}, {"\x1b[2~", 22}, {"\x1b[3~", 7},
      {"\x1bOP", 28}, {"\x1bOQ", -1}, {"\x1bOR", -2}, {"\x1bOS", -3},
      {"\x1b[11~", 28}, {"\x1b[15~", -4}, {"\x1b[17~", -5}, {"\x1b[21~", -9},
      {"\x1b[23~", -40}, {"\x1b[24~", -41},
      {"\x1b[[A", 28}, {"\x1b[[E", -4},                    // Linux console F1, F5
      {"\x1bOM", 13}, {"\x1bOj", 42}, {"\x1bOk", 43}, {"\x1bOm", 45}, {"\x1bOo", 47},
      {"\x1bOp", '0'}, {"\x1bOn", '.'},                    // keypad in application mode
      // Shift column
      {"\x1b[1;2A", 425}, {"\x1b[1;2H", 430}, {"\x1b[5;2~", 432}, {"\x1b[3;2~", 429},
      {"\x1b[1;2P", -10}, {"\x1b[15;2~", -14}, {"\x1b[24;2~", -43}, {"\x1b[Z", 271},
      {"\x1b[a", 425}, {"\x1b[5$", 432},                   // rxvt
      // Ctrl column
      {"\x1b[1;5A", 397}, {"\x1b[1;5B", 401}, {"\x1b[1;5D", 26}, {"\x1b[1;5C", 2},
      {"\x1b[1;5H", 29}, {"\x1b[1;5F", 23}, {"\x1b[5;5~", 31}, {"\x1b[6;5~", 30},
      {"\x1b[2;5~", 402}, {"\x1b[3;5~", 403}, {"\x1b[15;5~", -24}, {"\x1b[1;5P", -20},
      {"\x1bO5P", -20}, {"\x1b[6^", 30}, {"\x1bOa", 397},  // old xterm, rxvt
      {"\x1b[27;5;13~", 10}, {"\x1b[13;5u", 10}, {"\x1b[9;5u", 404}, {"\x1b[127;5u", 127},
      // Alt column, as a modifier parameter and as an ESC prefix
      {"\x1b[1;3A", 408}, {"\x1b[1;3H", 407}, {"\x1b[6;3~", 417}, {"\x1b[15;3~", -34},
      {"\x1b[1;3P", -30}, {"\x1b[24;3~", -47}, {"\x1b[1;9A", 408},
      {"\x1b\x1b[15~", -34}, {"\x1b\x1b[A", 408}, {"\x1b\x1bOP", -30},
      {"\x1b" "a", 286}, {"\x1b" "A", 286}, {"\x1bk", 293}, {"\x1bp", 281}, {"\x1b" "e", 274},
      {"\x1bw", 273}, {"\x1bt", 276}, {"\x1b" "b", 304}, {"\x1b" "1", 376}, {"\x1b" "0", 385},
      {"\x1b,", 307}, {"\x1b.", 308}, {"\x1b-", '-'}, {"\x1b\x7f", 270}, {"\x1b\r", 284},
      {"\x1b\t", 421}, {"\x1b\x1b", 257}, {"\x1b[27;3;107~", 293}, {"\x1b[107;3u", 293},
      // Ctrl-Shift: the plain code, except Ctrl-Shift-Tab
      {"\x1b[1;6A", 5}, {"\x1b[6;6~", 3}, {"\x1b[1;5Z", 423}, {"\x1b[27;6;9~", 423},
      // single bytes: characters, Ctrl-letters (sharing codes with keys), Enter, Tab, Backspace
      {"a", 'a'}, {"Z", 'Z'}, {" ", 32}, {"~", '~'}, {";", ';'},
      {"\r", 13}, {"\n", 10}, {"\t", 9}, {"\x7f", 8}, {"\x08", 8},
      {"\x01", 1}, {"\x02", 2}, {"\x03", 3}, {"\x12", 18}, {"\x17", 23}, {"\x1a", 26},
      {"\x1b", 27},  // alone, after the escape delay
      // UTF-8 letters as their code page 852 bytes, with Alt too
      {"\xc5\xbc", 0xBE}, {"\xc4\x85", 0xA5}, {"\xc4\x84", 0xA4}, {"\xc5\x81", 0x9D},
      {"\xc3\xb3", 0xA2}, {"\x1b\xc5\xbc", 0xBE},
  };
  for (const auto& c : cases) {
    auto events = d.DecodeAll(c.bytes);
    ASSERT_EQ(events.size(), 1u) << Show(c.bytes);
    EXPECT_EQ(events[0], InputEvent::Key(c.code)) << Show(c.bytes);
  }
}

TEST(KeyDecoder, AltFromAnEscapeBeforeASequenceAppliesToTheWholePress) {
  // ESC before a sequence that turns out to be a character with Ctrl is Alt
  // with that character, not the special key that shares the Ctrl code
  // (Ctrl-A is also Home).
  KeyDecoder d;
  struct Case {
    const char* bytes;
    int code;
  } cases[] = {
      {"\x1b\x1b[27;5;97~", 286},  // Alt-Ctrl-a: Alt-A, not Alt-Home
      {"\x1b\x1b[107;5u", 293},    // Alt-Ctrl-k: Alt-K
      {"\x1b\x1b[1;5A", 408},      // Alt-Ctrl-Up: Alt-Up
      {"\x1b\x1b[Z", 421},         // Alt-Shift-Tab: Alt-Tab
      {"\x1b\x1bOp", '0'},         // the keypad's digits take no modifier
  };
  for (const auto& c : cases) EXPECT_EQ(d.DecodeAll(c.bytes), std::vector<InputEvent>{InputEvent::Key(c.code)})
      << Show(c.bytes);
}

TEST(KeyDecoder, NothingForKeysWithoutACode) {
  KeyDecoder d;
  for (const char* bytes : {"\x1c", "\x1f", "\xe2\x86\x92" /* → is not typed text */,
                            "\x1b[?1;2c" /* a reply, not a key */, "\x1b[99~", "\x1b[<0;5;3m",
                            "\x1b[<64;5;3M" /* wheel */, "\xff"}) {
    EXPECT_TRUE(d.DecodeAll(bytes).empty()) << Show(bytes);
  }
  EXPECT_EQ(d.DecodeAll(std::string_view("\0a", 2)), std::vector<InputEvent>{InputEvent::Key('a')});
  // A long unknown sequence is dropped whole: none of its digits or ';' become typed keys.
  std::string long_sequence = "\x1b[1";
  for (int i = 2; i < 40; ++i) long_sequence += ";" + std::to_string(i);
  EXPECT_EQ(d.DecodeAll(long_sequence + "zx"), std::vector<InputEvent>{InputEvent::Key('x')});
  EXPECT_EQ(d.Decode(long_sequence, false).status, KeyDecoder::Status::kNeedMore);
}

TEST(KeyDecoder, MouseClicks) {
  KeyDecoder d;
  EXPECT_EQ(d.DecodeAll("\x1b[<0;11;4M"), std::vector<InputEvent>{InputEvent::Click(3, 10)});
  EXPECT_EQ(d.DecodeAll("\x1b[M !#"), std::vector<InputEvent>{InputEvent::Click(2, 0)});
  EXPECT_TRUE(d.DecodeAll("\x1b[<2;11;4M").empty());  // right button
}

// Reports whose cell lies left of or above the screen's origin are not
// clicks: they are dropped whole, and the keys after them still come.
TEST(KeyDecoder, ClicksLeftOfOrAboveTheScreenAreDropped) {
  KeyDecoder d;
  struct Case {
    const char* what;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"X10 column byte below 33", "\x1b[M  !"},
      {"X10 row byte below 33", "\x1b[M ! "},
      {"X10 both at zero", std::string_view("\x1b[M \0\0", 6)},
      {"SGR column 0", "\x1b[<0;0;5M"},
      {"SGR row 0", "\x1b[<0;5;0M"},
      {"SGR without coordinates", "\x1b[<0;;M"},
  };
  for (const Case& c : cases) {
    std::string bytes(c.bytes);
    EXPECT_EQ(d.DecodeAll(bytes + "x"), std::vector<InputEvent>{InputEvent::Key('x')}) << c.what;
  }
  EXPECT_EQ(d.DecodeAll("\x1b[<0;1;1M"), std::vector<InputEvent>{InputEvent::Click(0, 0)});  // the origin itself
}

// A sequence that runs on past the longest one we wait for is dropped the
// same whether it came in one read or in many small ones.
TEST(KeyDecoder, OverlongSequenceGivesTheSameKeysInOneReadOrInPieces) {
  KeyDecoder d;
  const std::string bytes = "\x1b[0;" + std::string(300, '&') + "zx";
  std::vector<InputEvent> pieces;
  std::string buffer;
  for (char c : bytes) {
    buffer += c;
    for (;;) {
      KeyDecoder::Step step = d.Decode(buffer, false);
      if (step.status == KeyDecoder::Status::kNeedMore) break;
      if (step.status == KeyDecoder::Status::kEvent) pieces.push_back(step.event);
      buffer.erase(0, step.consumed);
      if (buffer.empty()) break;
    }
  }
  EXPECT_EQ(d.DecodeAll(bytes), pieces);
  EXPECT_FALSE(pieces.empty());
  EXPECT_EQ(pieces.back(), InputEvent::Key('x'));
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder d;
  for (std::string_view prefix : {"\x1b", "\x1b[", "\x1b[1;", "\x1b[15;3", "\x1bO", "\x1b\x1b",
                                  "\x1b\x1b[", "\x1b[[", "\x1b[<0;1", "\xc5"}) {
    EXPECT_EQ(d.Decode(prefix, false).status, KeyDecoder::Status::kNeedMore) << Show(prefix);
  }
  // After the delay: Esc, Alt-[ / Alt-O, Alt-Esc.
  EXPECT_EQ(d.Decode("\x1b", true).event.code, 27);
  EXPECT_EQ(d.Decode("\x1bO", true).event.code, 280);
  EXPECT_EQ(d.Decode("\x1b\x1b", true).event.code, 257);
  // Several keys in one read come out one by one, in order.
  EXPECT_EQ(d.DecodeAll("x\x1b[6;5~\x1bk\r"),
            (std::vector<InputEvent>{InputEvent::Key('x'), InputEvent::Key(30),
                                     InputEvent::Key(293), InputEvent::Key(13)}));
}

TEST(KeyDecoder, TerminalDescriptionAddsSequences) {
  KeyDecoder d;
  d.AddSequence("\x1b[192z", SpecialKey::kF5);
  EXPECT_EQ(d.DecodeAll("\x1b[192z"), std::vector<InputEvent>{InputEvent::Key(-4)});
  EXPECT_EQ(d.Decode("\x1b[19", false).status, KeyDecoder::Status::kNeedMore);
}

TEST(KeyDecoder, NamesOfCodes) {
  EXPECT_EQ(KeyName(-34), "Alt-F5");
  EXPECT_EQ(KeyName(30), "Ctrl-PgDn");
  EXPECT_EQ(KeyName(293), "Alt-K");
  EXPECT_EQ(KeyName(0xBE), "ż");
  EXPECT_EQ(KeyName(2), "Ctrl-Right / Ctrl-B");
}

}  // namespace
}  // namespace skelbo2::platform
