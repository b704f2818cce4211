#include "app/scale_record.h"

#include <array>

#include "core/number_format.h"
#include "platform/cp852.h"

namespace skelbo2::app {
namespace {

constexpr std::string_view kStandardLead = "02L200M00";
constexpr std::string_view kOldLead = "02X100M00";
constexpr std::string_view kItemFill = "000";
constexpr size_t kNameWidth = 24;
constexpr size_t kStandardGap = 48;
constexpr size_t kOldGap = 24;
constexpr std::string_view kStandardPricePrefix = "00";
constexpr std::string_view kStandardTail = "00000000000000000000000000000000";
constexpr std::string_view kOldTail = "000000000000000000000000000000010000000000000000000000";
constexpr size_t kOldTrailingBlanks = 6;
constexpr std::string_view kDibal500Suffix = "00";
constexpr std::string_view kCrLf = "\r\n";
constexpr size_t kPriceWidth = 6;

// Code page 852 byte -> plain capital, 0 where the byte stays as it is.
constexpr std::array<char, 256> MakeReplacements() {
  std::array<char, 256> t{};
  for (const platform::PolishLetter& letter : platform::kPolishLetters) {
    t[letter.capital] = letter.plain;
    t[letter.small] = letter.plain;
  }
  return t;
}
constexpr std::array<char, 256> kReplacements = MakeReplacements();

// The same, and a blank for every control byte: text that goes into a record
// must not carry a CR, LF, NUL or end-of-file byte, or the scale program reads
// one record as two, or the file as ending early.
constexpr std::array<char, 256> MakeRecordText() {
  std::array<char, 256> t = MakeReplacements();
  for (int b = 0; b < 0x20; ++b) t[b] = ' ';
  return t;
}
constexpr std::array<char, 256> kRecordText = MakeRecordText();

void AppendMapped(std::string& out, std::string_view text, const std::array<char, 256>& table) {
  const size_t at = out.size();
  out.resize(at + text.size());
  char* p = out.data() + at;
  for (char c : text) {
    const char plain = table[static_cast<unsigned char>(c)];
    *p++ = plain != 0 ? plain : c;
  }
}

}  // namespace

std::string ZeroPadPrice(std::string_view six) {
  std::string out(six.substr(0, kPriceWidth));
  if (out.size() < kPriceWidth) out.insert(0, kPriceWidth - out.size(), '0');
  for (char& c : out)
    if (c == ' ') c = '0';
  return out;
}

std::string PlainCapitals(std::string_view text) {
  std::string out;
  AppendMapped(out, text, kReplacements);
  return out;
}

std::string PriceField(double price) {
  return ZeroPadPrice(core::FormatNumber(price * 100, static_cast<int>(kPriceWidth), 0));
}

bool HasScaleCode(std::string_view code) {
  if (!code.starts_with("28")) return false;
  size_t end = code.find_last_not_of(' ');
  size_t trimmed = end == std::string_view::npos ? 0 : end + 1;
  return trimmed == 7;
}

bool IsExported(std::string_view code, double price) { return HasScaleCode(code) && price > 0; }

bool PriceFits(double price) {
  // Well below six digits no formatting is needed to know; near the edge the
  // field itself decides, rounding and all.
  constexpr double kSurelyFits = 9999.0;
  return price < kSurelyFits || PriceField(price).find('*') == std::string::npos;
}

std::string LookupNumber(std::string_view code) {
  std::string out = code.size() > 3 ? std::string(code.substr(3, 4)) : std::string();
  out.resize(4, ' ');
  return out;
}

std::string ScaleRecordBody(ScaleLayout layout, bool dibal500, std::string_view code,
                            std::string_view name, double price) {
  std::string r;
  r.reserve(136);
  AppendScaleRecordBody(r, layout, dibal500, code, name, price);
  return r;
}

void AppendScaleRecordBody(std::string& r, ScaleLayout layout, bool dibal500, std::string_view code,
                           std::string_view name, double price) {
  const bool old = layout == ScaleLayout::kOld;
  r += old ? kOldLead : kStandardLead;
  // The look-up number: KOD13 characters 4 to 7, blanks where it is shorter.
  const std::string_view lookup = code.size() > 3 ? code.substr(3, 4) : std::string_view();
  AppendMapped(r, lookup, kRecordText);
  r.append(4 - lookup.size(), ' ');
  r += kItemFill;
  AppendMapped(r, name.substr(0, kNameWidth), kRecordText);
  r.append(old ? kOldGap : kStandardGap, ' ');
  if (old) {
    r += PriceField(price);
    r += kOldTail;
    r.append(kOldTrailingBlanks, ' ');
  } else {
    r += kStandardPricePrefix;
    r += PriceField(price);
    r += kStandardTail;
    if (dibal500) r += kDibal500Suffix;
  }
}

std::string ScaleRecord(ScaleLayout layout, bool dibal500, std::string_view code,
                        std::string_view name, double price) {
  return ScaleRecordBody(layout, dibal500, code, name, price) + std::string(kCrLf);
}

}  // namespace skelbo2::app
