/*
 * A ring of kPlaces entries holds typed input events, with one place kept free so that head equal
 * to tail means empty. Stuff replaces the whole queue with a text that a single marker entry
 * stands for; Take and PeekKey hand that text out byte by byte as key events, with ";" read as
 * Enter.
 */
#include "console/typeahead.h"

namespace skelbo2::console {

using platform::InputEvent;

bool Typeahead::Push(const InputEvent& event) {
  // The queue is full when one more entry would make tail meet head; the event is then refused.
  int next = (tail_ + 1) % kPlaces;
  if (next == head_) return false;
  ring_[tail_] = Entry{false, event};
  tail_ = next;
  return true;
}

void Typeahead::Clear() {
  head_ = tail_ = 0;
  stuffed_.clear();
  stuffed_pos_ = 0;
}

void Typeahead::Stuff(std::string_view text) {
  Clear();
  if (text.empty()) return;
  for (char c : text) {
    if (c != '\0') stuffed_ += c;  // a zero byte would read as "no key"
  }
  if (stuffed_.empty()) return;
  // After Clear the marker takes place 0 and tail moves to 1.
  ring_[tail_] = Entry{true, {}};
  tail_ = (tail_ + 1) % kPlaces;
}

void Typeahead::DropStuffedMark() {
  stuffed_.clear();
  stuffed_pos_ = 0;
  head_ = (head_ + 1) % kPlaces;
}

std::optional<InputEvent> Typeahead::Take(bool keys_only) {
  while (head_ != tail_) {
    Entry& e = ring_[head_];
    if (e.stuffed_mark) {
      if (stuffed_pos_ < stuffed_.size()) {
        auto byte = static_cast<unsigned char>(stuffed_[stuffed_pos_++]);
        // The marker gives its place back with the last stuffed byte, so the
        // ring holds 49 typed keys again at once.
        if (stuffed_pos_ == stuffed_.size()) DropStuffedMark();
        return InputEvent::Key(byte == ';' ? platform::key::kEnter : byte);
      }
      DropStuffedMark();
      continue;
    }
    InputEvent event = e.event;
    head_ = (head_ + 1) % kPlaces;
    // With keys_only, non-key events at the head are consumed and skipped.
    if (keys_only && event.kind != InputEvent::Kind::kKey) continue;
    return event;
  }
  return std::nullopt;
}

int Typeahead::PeekKey() const {
  for (int i = head_; i != tail_; i = (i + 1) % kPlaces) {
    const Entry& e = ring_[i];
    if (e.stuffed_mark) {
      if (stuffed_pos_ < stuffed_.size()) {
        auto byte = static_cast<unsigned char>(stuffed_[stuffed_pos_]);
        return byte == ';' ? platform::key::kEnter : byte;
      }
      continue;
    }
    if (e.event.kind == InputEvent::Kind::kKey) return e.event.code;
  }
  // 0 means no key is waiting.
  return 0;
}

}  // namespace skelbo2::console
