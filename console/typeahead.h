// The typeahead buffer: keys typed but not yet read, and text stuffed by the program.
//
// Typed keys (and mouse clicks) go into a ring of 50 places that holds at most
// 49 pending events; an event that arrives while 49 are pending is lost.
// Stuffed text is kept apart and has no length limit; its place in the queue is
// a marker in the ring, so it is delivered in order with the typed keys (and a
// marker takes one of the 49 places). Stuffing first empties everything.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console_backend.h"

namespace skelbo2::console {

class Typeahead {
 public:
  static constexpr int kPlaces = 50;  // holds kPlaces - 1 pending entries

  // Queues a typed key or click; false when the buffer is full and it was lost.
  bool Push(const platform::InputEvent& event);
  // Empties the buffer, then queues the bytes of text as key codes (a ';' as 13).
  void Stuff(std::string_view text);
  void Clear();

  // The next pending event, taken from the buffer. With keys_only, clicks in
  // front of the next key are dropped on the way.
  std::optional<platform::InputEvent> Take(bool keys_only);
  // The next pending key code without taking it (clicks are passed over); 0 if none.
  int PeekKey() const;
  bool empty() const { return head_ == tail_; }
  // Ring places in use (a stuffed-text marker counts as one).
  int size() const { return (tail_ - head_ + kPlaces) % kPlaces; }

 private:
  struct Entry {
    bool stuffed_mark = false;
    platform::InputEvent event;
  };
  // Removes the stuffed-text marker at the head of the ring.
  void DropStuffedMark();

  std::array<Entry, kPlaces> ring_{};
  int head_ = 0;  // next to take
  int tail_ = 0;  // next free place
  std::string stuffed_;
  size_t stuffed_pos_ = 0;
};

}  // namespace skelbo2::console
