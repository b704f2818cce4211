#include "console/memo_lines.h"

#include <algorithm>
#include <utility>

namespace skelbo2::console {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
// A soft break as a saved text holds it: this byte followed by LF.
constexpr char kSoftBreak = static_cast<char>(0x8D);

// Step 1: every soft break (with a space before it) becomes one space.
std::string RemoveSoftBreaks(std::string_view text) {
  std::string out;
  if (text.find(std::string_view("\x8D\n", 2)) == std::string_view::npos) return std::string(text);
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kSoftBreak && i + 1 < text.size() && text[i + 1] == kLf) {
      // The text's own space in front goes with the break (it was copied
      // just before); a space an earlier break became does not.
      if (i > 0 && text[i - 1] == ' ') out.pop_back();
      out.push_back(' ');
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string_view LineEnd(std::string_view text) {
  bool cr = text.find(kCr) != std::string_view::npos;
  bool lf = text.find(kLf) != std::string_view::npos;
  if (cr && !lf) return "\r";
  if (lf && !cr) return "\n";
  return "\r\n";
}

}  // namespace

std::vector<std::string> MemoLines::Break(std::string_view text, int wrap_column) {
  std::vector<std::string> pieces;
  const size_t wrap = static_cast<size_t>(std::max(wrap_column, 1));
  while (text.size() > wrap) {
    // The last space among the first wrap + 1 characters, not the first one.
    std::string_view window = text.substr(0, wrap + 1);
    size_t space = window.find_last_of(' ');
    size_t cut = (space != std::string_view::npos && space >= 1) ? space + 1 : wrap;
    pieces.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  pieces.emplace_back(text);
  return pieces;
}

MemoLines MemoLines::FromText(std::string_view input, int wrap_column) {
  const std::string text = RemoveSoftBreaks(input);
  const std::string_view end = LineEnd(text);
  const bool crlf = end.size() == 2;
  MemoLines lines;
  lines.before_.clear();
  auto add = [&](std::string_view line) {
    std::string clean;
    if (crlf && line.find(kLf) != std::string_view::npos) {
      clean.reserve(line.size());
      for (char c : line)
        if (c != kLf) clean.push_back(c);
      line = clean;
    }
    if (line.size() <= static_cast<size_t>(wrap_column)) {
      lines.before_.push_back({std::string(line), false});
      return;
    }
    auto pieces = Break(line, wrap_column);
    for (size_t p = 0; p < pieces.size(); ++p)
      lines.before_.push_back({std::move(pieces[p]), p + 1 < pieces.size()});
  };
  std::string_view rest = text;
  for (;;) {
    size_t at = rest.find(end);
    if (at == std::string_view::npos) {
      add(rest);
      break;
    }
    add(rest.substr(0, at));
    rest.remove_prefix(at + end.size());
  }
  return lines;
}

std::string MemoLines::ToText() const {
  size_t total = 0;
  const size_t n = size();
  for (size_t i = 0; i < n; ++i) total += (*this)[i].text.size() + 2;
  std::string out;
  out.reserve(total);
  for (size_t i = 0; i < n; ++i) {
    const MemoLine& line = (*this)[i];
    out += line.text;
    if (!line.soft && i + 1 < n) out += "\r\n";
  }
  return out;
}

void MemoLines::MoveGap(size_t i) {
  while (before_.size() > i) {
    after_.push_back(std::move(before_.back()));
    before_.pop_back();
  }
  while (before_.size() < i && !after_.empty()) {
    before_.push_back(std::move(after_.back()));
    after_.pop_back();
  }
}

void MemoLines::Insert(size_t i, MemoLine line) {
  MoveGap(std::min(i, size()));
  before_.push_back(std::move(line));
}

void MemoLines::Erase(size_t i) {
  if (i >= size()) return;
  if (size() == 1) {
    (*this)[0] = MemoLine{};
    return;
  }
  MoveGap(i + 1);
  before_.pop_back();
}

void MemoLines::Rewrap(size_t i, int wrap_column, size_t& line, size_t& offset) {
  // The paragraph: line i and the lines its soft breaks run into.
  size_t last = i;
  while ((*this)[last].soft && last + 1 < size()) ++last;
  std::string joined;
  for (size_t k = i; k <= last; ++k) joined += (*this)[k].text;
  const bool ends_soft = (*this)[last].soft;  // only a soft last line of the text

  auto pieces = Break(joined, wrap_column);
  std::string& tail = pieces.back();
  tail.erase(tail.find_last_not_of(' ') + 1);

  // Replace lines i..last by the pieces, reusing the places that exist.
  const size_t old_count = last - i + 1;
  for (size_t k = 0; k < pieces.size(); ++k) {
    MemoLine piece{std::move(pieces[k]), k + 1 < pieces.size() || ends_soft};
    if (k < old_count)
      (*this)[i + k] = std::move(piece);
    else
      Insert(i + k, std::move(piece));
  }
  for (size_t k = old_count; k > pieces.size(); --k) Erase(i + k - 1);

  // The cursor stays with its character: a position at the very end of a
  // soft piece belongs to the start of the next one.
  const size_t count = std::max(pieces.size(), size_t{1});
  line = i;
  for (size_t k = 0; k < count; ++k) {
    const size_t len = (*this)[i + k].text.size();
    if (offset < len || k + 1 == count) {
      line = i + k;
      return;
    }
    offset -= len;
  }
}

}  // namespace skelbo2::console
