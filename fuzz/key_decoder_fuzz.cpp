// The terminal key decoder over any byte stream a terminal (or a line noise)
// may send. Must hold:
//   - every step consumes at least one byte and no more than it was given;
//   - "wait for more" only while more bytes may still come;
//   - a mouse click names a cell on the screen side of the origin (row and
//     column not negative), since the alert box looks them up as cells;
//   - the events do not depend on how the stream was cut into reads: a
//     decoder that waits for more while a sequence is incomplete gives the
//     same events whether the bytes came at once or in pieces.
// The first input byte chooses where the stream is cut; the rest is the stream.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/console_backend.h"
#include "platform/terminal_backend_keys.h"

namespace {

using skelbo2::platform::InputEvent;
using skelbo2::platform::KeyDecoder;

// Decodes what is in buffer; with no_more, everything.
void Drain(const KeyDecoder& decoder, std::string& buffer, bool no_more, std::vector<InputEvent>& out) {
  while (!buffer.empty()) {
    KeyDecoder::Step step = decoder.Decode(buffer, no_more);
    if (step.status == KeyDecoder::Status::kNeedMore) {
      FUZZ_CHECK(!no_more);
      return;
    }
    FUZZ_CHECK(step.consumed >= 1);
    FUZZ_CHECK(step.consumed <= buffer.size());
    if (step.status == KeyDecoder::Status::kEvent) {
      const InputEvent& e = step.event;
      if (e.kind == InputEvent::Kind::kClick) {
        FUZZ_CHECK(e.code == skelbo2::platform::key::kMouseClick);
        FUZZ_CHECK(e.row >= 0 && e.col >= 0);
      } else {
        FUZZ_CHECK(e.code != 0);
      }
      out.push_back(e);
    }
    buffer.erase(0, step.consumed);
  }
}

std::vector<InputEvent> DecodeInPieces(const KeyDecoder& decoder, std::string_view stream, size_t piece) {
  std::vector<InputEvent> events;
  std::string buffer;
  for (size_t at = 0; at < stream.size(); at += piece) {
    buffer.append(stream.substr(at, piece));
    Drain(decoder, buffer, false, events);
  }
  Drain(decoder, buffer, true, events);
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const size_t piece = 1 + data[0] % 16;
  const std::string_view stream = skelbo2::fuzz::Bytes(data + 1, size - 1);
  KeyDecoder decoder;
  decoder.AddSequence("\x1bOw", skelbo2::platform::SpecialKey::kF5);  // as a terminfo entry would
  const std::vector<InputEvent> whole = DecodeInPieces(decoder, stream, stream.size() + 1);
  const std::vector<InputEvent> pieces = DecodeInPieces(decoder, stream, piece);
  FUZZ_CHECK(whole == pieces);
  return 0;
}
