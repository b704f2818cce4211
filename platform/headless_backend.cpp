/*
 * Stands in for a terminal in tests. WaitEvent hands out scripted events in time order and moves
 * the virtual clock only as far as each wait needs. The Push methods feed the script through
 * Insert, which keeps it sorted by time. The screen readers turn the attached cell model into raw
 * bytes or trimmed UTF-8 text.
 */
#include "platform/headless_backend.h"

#include "platform/cp852.h"

namespace skelbo2::platform {

// A zero time-out only polls. A positive one ends at the next due event or at now_ plus the
// time-out. A negative one jumps to the next event. For example, with now_ 0 and a key at 5, a
// 2-second wait leaves now_ at 2 and returns nothing; a following 5-second wait has deadline 7,
// moves now_ to 5 and returns the key.
std::optional<InputEvent> HeadlessBackend::WaitEvent(double timeout_seconds) {
  if (timeout_seconds != 0 && wait_hook_) wait_hook_(timeout_seconds);
  // After the first pass hook_called is true, so the idle hook runs at most once per wait before
  // the throw.
  for (bool hook_called = false;; hook_called = true) {
    if (!script_.empty() && script_.front().at <= now_) {
      InputEvent e = script_.front().event;
      script_.pop_front();
      return e;
    }
    if (timeout_seconds == 0) return std::nullopt;
    if (timeout_seconds > 0) {
      double deadline = now_ + timeout_seconds;
      // The comparison is strict, so an event scripted exactly at the deadline is still delivered.
      if (script_.empty() || script_.front().at > deadline) {
        now_ = deadline;
        return std::nullopt;
      }
      now_ = script_.front().at;
      continue;
    }
    // Without limit.
    if (!script_.empty()) {
      now_ = script_.front().at;
      continue;
    }
    if (hook_called || !idle_hook_) {
      throw HeadlessStarved("headless console: waiting for a key without limit, none scripted");
    }
    idle_hook_();
  }
}

// A past time is clamped to now_, so that event is due at once. The scan back from the end stops
// at the first event not later than t, so events with equal times keep their push order: inserting
// at 3 into 1, 3, 3 lands after both 3s.
void HeadlessBackend::Insert(double t, InputEvent event) {
  if (t < now_) t = now_;
  auto it = script_.end();
  while (it != script_.begin() && std::prev(it)->at > t) --it;
  script_.insert(it, Scripted{t, event});
}

void HeadlessBackend::PushKeys(std::initializer_list<int> codes) {
  for (int c : codes) PushKey(c);
}

void HeadlessBackend::PushText(std::string_view bytes) {
  // The unsigned char makes bytes 128..255 give codes 128..255 rather than negative ones.
  for (unsigned char b : bytes) PushKey(b);
}

void HeadlessBackend::PushKeyAt(double t, int code) { Insert(t, InputEvent::Key(code)); }

void HeadlessBackend::PushClickAt(double t, int row, int col) {
  Insert(t, InputEvent::Click(row, col));
}

uint8_t HeadlessBackend::CharAt(int row, int col) const {
  // With no screen attached, or outside the grid, a blank is returned.
  if (!screen_ || row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return ' ';
  return screen_->chars[ScreenCells::Index(row, col)];
}

uint8_t HeadlessBackend::AttrAt(int row, int col) const {
  if (!screen_ || row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return 0;
  return screen_->attrs[ScreenCells::Index(row, col)];
}

std::string HeadlessBackend::Row(int row) const {
  std::string s(kScreenCols, ' ');
  for (int c = 0; c < kScreenCols; ++c) s[c] = static_cast<char>(CharAt(row, c));
  return s;
}

std::string HeadlessBackend::Attrs(int row) const {
  std::string s(kScreenCols, '\0');
  for (int c = 0; c < kScreenCols; ++c) s[c] = static_cast<char>(AttrAt(row, c));
  return s;
}

std::string HeadlessBackend::RowUtf8(int row) const {
  std::string bytes = Row(row);
  // A row of blanks becomes the empty string. The trim happens before conversion, so only CP852
  // spaces are cut.
  size_t end = bytes.find_last_not_of(' ');
  bytes.erase(end == std::string::npos ? 0 : end + 1);
  return Cp852ToUtf8(bytes);
}

std::string HeadlessBackend::ScreenUtf8() const {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    // The newline goes before every row but the first, so there is none at the end.
    if (r) out += '\n';
    out += RowUtf8(r);
  }
  return out;
}

}  // namespace skelbo2::platform
