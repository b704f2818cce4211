// The calculator's numbers as exact decimals (units / 10^scale in 128 bits).
//
// Bounds that keep every step inside 128 bits (about 1.7e38): an operand has
// at most 19 digits, or 18 when it has a point (it is a text of 19
// characters), so its units stay below 10^19 and its scale at most 18.
// Aligning two operands for + and - gives units below 10^37, a product below
// 10^38; division runs as long division with a remainder below the divisor
// (below 10^37) and stops as soon as the quotient is far beyond every limit.
#include "console/calculator_arithmetic.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/cp852.h"

namespace skelbo2::console::calculator {
namespace {

__extension__ typedef __int128 Int;

struct Decimal {
  Int units = 0;  // the value times 10^scale
  int scale = 0;
};

constexpr int kMaxDigits = 19;
constexpr int kResultDecimals = 6;
const std::string kStars(kWidth, '*');

Int Pow10(int n) {
  Int p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

Int Abs(Int v) { return v < 0 ? -v : v; }

std::string ToText(Int v) {  // v >= 0
  std::string s;
  do {
    s.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v > 0);
  std::reverse(s.begin(), s.end());
  return s;
}

// The operand's exact value; nullopt for a text that is not an operand
// (asterisks, other characters, too many digits), which counts as 0.
std::optional<Decimal> Parse(std::string_view text) {
  Decimal d;
  bool negative = false, point = false, digit_seen = false;
  int digits = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (c == '-' && !negative && !point && !digit_seen) {
      negative = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (++digits > kMaxDigits) return std::nullopt;
      d.units = d.units * 10 + (c - '0');
      if (point) ++d.scale;
      digit_seen = true;
    } else {
      return std::nullopt;
    }
  }
  if (point && digits > kMaxDigits - 1) return std::nullopt;
  if (negative) d.units = -d.units;
  return d;
}

Decimal ValueOf(std::string_view operand) { return Parse(operand).value_or(Decimal{}); }

// units / 10^scale rounded to 6 decimals (halves away from zero), as units
// of 10^-6; nullopt when the value is 10^15 or more in size (beyond every limit).
std::optional<Int> RoundTo6(Int units, int scale) {
  if (scale > kResultDecimals) {
    Int d = Pow10(scale - kResultDecimals);
    Int q = units / d;
    if (2 * Abs(units % d) >= d) q += units < 0 ? -1 : 1;
    return q;
  }
  if (Abs(units) >= Pow10(scale + 15)) return std::nullopt;
  return units * Pow10(kResultDecimals - scale);
}

// a / b rounded to 6 decimals, by long division; b is not zero.
std::optional<Int> Divide(const Decimal& a, const Decimal& b) {
  const Int limit = Pow10(15 + kResultDecimals);
  Int den = Abs(b.units) * Pow10(a.scale);
  Int q = Abs(a.units) / den;
  Int r = Abs(a.units) % den;
  for (int i = 0; i < b.scale + kResultDecimals; ++i) {
    if (q >= limit) return std::nullopt;
    r *= 10;
    q = q * 10 + r / den;
    r %= den;
  }
  if (2 * r >= den) ++q;
  return (a.units < 0) != (b.units < 0) ? -q : q;
}

// The arithmetic of Compute: a op b in units of 10^-6; nullopt when far too
// large.
std::optional<Int> Apply(const Decimal& a, char op, const Decimal& b) {
  switch (op) {
    case '+': case '-': {
      int s = std::max(a.scale, b.scale);
      Int x = a.units * Pow10(s - a.scale);
      Int y = b.units * Pow10(s - b.scale);
      return RoundTo6(op == '+' ? x + y : x - y, s);
    }
    case '*': return RoundTo6(a.units * b.units, a.scale + b.scale);
    case '/':
      if (b.units == 0) return 0;
      return Divide(a, b);
    default: return std::nullopt;
  }
}

// A result in units of 10^-6 as the calculator keeps it, written
// with 6 decimals in 19 characters, trailing decimal zeros dropped.
std::string ResultText(Int q) {
  const Int upper = 999999999999999 * Pow10(kResultDecimals);
  const Int lower = -99999999999999 * Pow10(kResultDecimals);
  if (q > upper || q < lower) return kStars;
  std::string digits = ToText(Abs(q));
  if (digits.size() <= kResultDecimals) digits.insert(0, kResultDecimals + 1 - digits.size(), '0');
  std::string text = (q < 0 ? "-" : "") + digits.substr(0, digits.size() - kResultDecimals) + "." +
                     digits.substr(digits.size() - kResultDecimals);
  if (text.size() > static_cast<size_t>(kWidth)) return kStars;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return Operand(text);
}

// Digits grouped in threes by blanks: from the right for an integer part,
// from the left for decimals.
std::string GroupFromRight(std::string_view digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
    out.push_back(digits[i]);
  }
  return out;
}
std::string GroupFromLeft(std::string_view digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % 3 == 0) out.push_back(' ');
    out.push_back(digits[i]);
  }
  return out;
}

std::string PadLeft(std::string text) {
  if (text.size() < static_cast<size_t>(kWidth)) text.insert(0, kWidth - text.size(), ' ');
  return text;
}

}  // namespace

std::string Zero() { return PadLeft("0"); }

std::string Operand(std::string_view text) { return PadLeft(platform::RemoveBlanks(text)); }

bool IsZero(std::string_view operand) { return ValueOf(operand).units == 0; }

double Value(std::string_view operand) {
  if (IsZero(operand)) return 0;
  return std::strtod(platform::RemoveBlanks(operand).c_str(), nullptr);
}

bool IsOverflow(std::string_view operand) { return operand.find('*') != std::string_view::npos; }

std::string DisplayForm(std::string_view operand) {
  static const std::string kStarGroups = "*** *** *** *** ***";
  if (IsOverflow(operand)) return kStarGroups;
  std::string t = platform::RemoveBlanks(operand);
  bool negative = !t.empty() && t[0] == '-';
  if (negative) t.erase(0, 1);
  size_t point = t.find('.');
  bool has_point = point != std::string::npos;
  std::string whole = has_point ? t.substr(0, point) : t;
  std::string decimals = has_point ? t.substr(point + 1) : std::string();
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  if (IsZero(operand)) negative = false;  // no "-0"

  // The mask: 15 integer positions before a point, 18 without one; the sign
  // takes a position too.
  const size_t positions = has_point ? 15 : 18;
  if (whole.size() + (negative ? 1 : 0) > positions) {
    if (!has_point) return kStarGroups + " ***";
    std::string form = kStarGroups + ".";
    size_t d = decimals.size();
    if (d > 0) form += kStarGroups.substr(0, std::min(d + (d - 1) / 3, kStarGroups.size()));
    return form;
  }
  std::string form = (negative ? "-" : "") + GroupFromRight(whole);
  if (has_point) form += "." + GroupFromLeft(decimals);
  return PadLeft(form);
}

std::string DisplayCut(std::string_view operand) {
  std::string form = DisplayForm(operand);
  if (form.size() > static_cast<size_t>(kWidth)) form.resize(kWidth);
  return form;
}

std::string Compute(std::string_view a, char op, std::string_view b) {
  std::optional<Int> q = Apply(ValueOf(a), op, ValueOf(b));
  return q ? ResultText(*q) : kStars;
}

}  // namespace skelbo2::console::calculator
