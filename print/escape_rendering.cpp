#include "print/escape_rendering.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/alert.h"
#include "console/error_report.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "platform/env.h"
#include "platform/page_bitmap.h"
#include "print/print_file.h"

namespace skelbo2::print {
namespace {

constexpr size_t kBlockSize = 20000;
// A block ends once the next byte to examine is this close to its end, so
// that a sequence starting before that point is whole inside the block.
constexpr size_t kReserve = 10;
// A FF followed by no more than this many bytes of its block starts no page.
constexpr size_t kFfTail = 7;
constexpr int kMarginColumnPixels = 12;
constexpr int kRangeCpi = 20;
constexpr int kLowTopMargin = 100;
constexpr long kMaxParameter = 1000000;

constexpr char kCr = 0x0D, kLf = 0x0A, kFf = 0x0C, kEsc = 0x1B, kBs = 0x08;

struct DevicesChoice {
  platform::PageDevices* devices = nullptr;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The code page 852 letter of an overstrike, or nothing when the letter has
// none (the letter and the accent then print as they are).
std::optional<char> OverstrikeLetter(char letter, char accent) {
  const char plain = platform::AsciiUpper(letter);
  const bool small = plain != letter;
  // Z has two Polish letters. On a small z a "." gives the dot above and any
  // other accent the acute; on a capital Z the other way round, as the suite's
  // reports write them.
  const bool dot_above = (accent == '.') == small;
  const platform::PolishLetter* found = nullptr;
  for (const platform::PolishLetter& candidate : platform::kPolishLetters) {
    if (candidate.plain != plain) continue;
    if (!found || (candidate.accent == platform::PolishAccent::kDotAbove) == dot_above) found = &candidate;
  }
  if (!found) return std::nullopt;
  return static_cast<char>(small ? found->small : found->capital);
}

// A decimal field of the bitmap escape: leading blanks, a sign, digits (a
// fraction is dropped); anything else reads as 0.
int FieldNumber(const std::string& field) {
  double v = std::strtod(field.c_str(), nullptr);
  if (!(v > -1e9 && v < 1e9)) return 0;
  return static_cast<int>(v);
}

class Renderer {
 public:
  Renderer(platform::PagePrinter& printer, platform::File& file, long first, long last)
      : printer_(printer), file_(file), first_(first), last_(last) {}

  void Run() {
    bottom_limit_ = printer_.page_height() - 2 * printer_.top_margin();
    uint64_t offset = 0;
    block_.resize(kBlockSize);
    while (!done_) {
      block_.resize(kBlockSize);
      auto got = file_.ReadAt(offset, block_);
      if (!got.ok() || *got == 0) break;
      block_.resize(*got);
      offset += RenderBlock();
    }
  }

 private:
  // Renders the block; returns where the next block starts, from the block's start.
  size_t RenderBlock() {
    const size_t n = block_.size();
    size_t pending = 0, scan = 0;
    if (first_ >= 1) printer_.SetFont({}, {}, kRangeCpi, 0);

    while (line_ < first_) {  // lines before the range: only line ends count
      if (scan >= n) return n;
      if (block_[scan] == kCr) {
        ++line_;
        scan += 2;  // the byte after the CR goes with it
        pending = scan;
      } else {
        ++scan;
      }
      if (BlockEndsAt(scan)) return std::min(scan, n);
    }

    bool plain = false;  // the byte just passed was ordinary text
    while (scan < n) {
      plain = false;
      switch (block_[scan]) {
        case kCr:
          Draw(pending, scan);
          if (++line_ > last_) {
            done_ = true;
            return n;
          }
          if (bottom_limit_ - (printer_.pos_y() + printer_.line_height()) < printer_.line_height()) {
            NewPage();
          } else {
            printer_.NewLine();
          }
          ++scan;
          if (scan < n && block_[scan] == kLf) ++scan;
          pending = scan;
          break;
        case kFf:
          Draw(pending, scan);
          if (n - scan - 1 > kFfTail) NewPage();
          pending = scan + 1;  // the byte after the FF is text, whatever it is
          scan += 2;
          break;
        case kEsc: {
          Draw(pending, scan);
          if (auto end = Escape(scan)) {
            pending = scan = *end;
          } else {
            pending = scan;  // not ours: the ESC prints as a space, the rest as text
            ++scan;
          }
          break;
        }
        case kBs: {
          if (scan >= 1) Draw(pending, scan - 1);
          std::string letters;
          const bool has_letter = scan >= 1;
          const bool has_accent = scan + 1 < n;
          const char letter = has_letter ? block_[scan - 1] : '\0';
          const char accent = has_accent ? block_[scan + 1] : '\0';
          auto polish = has_letter && has_accent ? OverstrikeLetter(letter, accent) : std::nullopt;
          if (polish) {
            letters += *polish;
          } else {
            if (has_letter) letters += letter;
            if (has_accent) letters += accent;
          }
          DrawBytes(letters);
          pending = scan = std::min(scan + 2, n);
          break;
        }
        default:
          ++scan;
          plain = true;
          break;
      }
      if (BlockEndsAt(scan)) {
        size_t next = std::min(scan, n);
        // A letter whose BS begins the next block goes with it, so the
        // overstrike is made whole there instead of printing apart.
        if (plain && next < n && block_[next] == kBs && pending < next) --next;
        Draw(pending, next);
        return next;
      }
    }
    Draw(pending, n);
    return n;
  }

  static bool BlockEndsAt(size_t scan) { return scan + 1 + kReserve >= kBlockSize; }

  void Draw(size_t from, size_t to) {
    if (to <= from || from >= block_.size()) return;
    DrawBytes(std::string_view(block_).substr(from, to - from));
  }

  void DrawBytes(std::string_view bytes) {
    if (bytes.empty()) return;
    text_.assign(bytes);
    for (char& c : text_)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    printer_.TextOut(text_);
  }

  void NewPage() {
    const std::string face = printer_.font_name();
    const int points = printer_.font_point_size();
    const int cpi = printer_.font_cpi();
    printer_.NewPage();
    printer_.SetFont(face, points, cpi, weight_, underline_, italic_);
  }

  // Reads the escape sequence at p; applies it and returns the position after
  // it when it is one that is rendered.
  std::optional<size_t> Escape(size_t p) {
    const size_t n = block_.size();
    if (p + 1 >= n) return std::nullopt;
    const size_t group_len = p + 2 < n && IsDigit(block_[p + 2]) ? 1 : 2;
    if (p + group_len >= n) return std::nullopt;
    const std::string_view group = std::string_view(block_).substr(p + 1, group_len);
    const size_t after = p + 1 + group_len;
    if (group[0] == 'I') return Picture(p + 1, after);

    long param = 0;
    size_t t = after;
    for (; t < n && IsDigit(block_[t]); ++t) param = std::min(kMaxParameter, param * 10 + (block_[t] - '0'));
    if (t >= n) return std::nullopt;
    const char term = block_[t];
    const size_t end = t + 1;
    if (group == "&l") return term == 'O' ? std::optional(end) : std::nullopt;  // orientation is fixed
    if (group == "&d") {
      if (term != 'D' && term != '@') return std::nullopt;
      underline_ = term == 'D' && param == 1;
      printer_.UnderLine(underline_);
      return end;
    }
    if (group == "&k") return end;
    if (group == "(") return term == 'U' ? std::optional(end) : std::nullopt;
    if (group != "(s") return std::nullopt;
    switch (term) {
      case 'P': case 'T': case 'Q':
        return end;
      case 'H':
        printer_.SetFont({}, {}, static_cast<int>(param));
        return end;
      case 'V':
        printer_.SetFont({}, static_cast<int>(param));
        return end;
      case 'S':
        italic_ = param == 1;
        printer_.Italic(italic_);
        return end;
      case 'B':
        printer_.Bold(static_cast<int>(std::min(param, 5L) * 200));
        weight_ = printer_.weight();
        return end;
      default:
        return std::nullopt;
    }
  }

  // The bitmap escape: its group starts at i, the group ends before after.
  size_t Picture(size_t i, size_t after) {
    const size_t n = block_.size();
    size_t cr = n;
    for (size_t k = after + 1; k < n; ++k) {
      if (block_[k] == kCr) {
        cr = k;
        break;
      }
    }
    std::vector<std::string> fields(1);
    for (size_t k = i; k < cr; ++k) {
      if (block_[k] == ';') fields.emplace_back();
      else fields.back() += block_[k];
    }
    size_t end = cr < n ? cr + 1 : n;
    if (end < n && block_[end] == kLf) ++end;
    if (fields.size() >= 6) {
      platform::Bitmap bitmap;
      if (bitmap.LoadFile(core::rt().env(), fields[1]))
        printer_.DrawBitmap(bitmap, FieldNumber(fields[2]), FieldNumber(fields[3]), FieldNumber(fields[4]),
                            FieldNumber(fields[5]));
    }
    return end;
  }

  platform::PagePrinter& printer_;
  platform::File& file_;
  const long first_, last_;
  long line_ = 1;
  bool done_ = false;
  int bottom_limit_ = 0;
  // The attributes a page break selects again, as the escapes last set them.
  int weight_ = 0;
  bool italic_ = false, underline_ = false;
  std::string block_;
  std::string text_;
};

}  // namespace

void UsePageDevices(platform::PageDevices* devices) { core::rt().Get<DevicesChoice>().devices = devices; }

void RenderTextFile(std::string_view file, std::string_view printer, int margin, long first,
                    long last) {
  platform::PageDevices* devices = core::rt().Get<DevicesChoice>().devices;
  RenderTextFile(file, printer, margin, first, last,
                 devices ? *devices : platform::PageDevices::Default());
}

void RenderTextFile(std::string_view file, std::string_view printer_name, int margin, long first,
                    long last, platform::PageDevices& devices) {
  console::CallPlace place("W32TYPEFILE");
  auto report = OpenFileToPrint(file);
  if (!report) return;

  platform::PagePrinter printer(devices);
  platform::PageSetup setup;
  setup.form = 9;
  setup.landscape = false;
  setup.copies = 1;
  if (!printer.Create(printer_name, setup)) {
    console::Alert("Cannot Create Printer");
    return;
  }
  if (printer.top_margin() < kLowTopMargin) printer.set_top_margin(printer.top_margin() + printer.char_height());
  if (!printer.StartDoc(kRenderedDocumentName)) {
    console::Alert("StartDoc() failed");
    printer.Destroy();
    return;
  }
  printer.set_left_margin(printer.left_margin() + kMarginColumnPixels * margin);
  printer.set_pos_x(printer.left_margin());

  Renderer(printer, *report, first, last).Run();
  // A document the spooler would not take is lost: say so rather than let
  // the user wait for pages that never come.
  if (!printer.EndDoc()) console::Alert("EndDoc() failed");
  printer.Destroy();
}

}  // namespace skelbo2::print
