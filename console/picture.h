// Pictures: how an input field lays out and filters its value, and how a
// number is laid out by a numeric picture (input fields, the calculator).
//
// A picture that begins with "@" has a function part up to the first space
// and the mask after it ("@S30 XXXX..."); otherwise the whole picture is the
// mask. Function letters understood here:
//   S<digits>  the field scrolls, showing that many characters at a time
//   !          every position upper-cases a..z
// The mask has one character per position. Edit characters:
//   X  any byte                     !  any byte, a..z stored as A..Z
//   9  digits and "-"               #  digits, "-", "+" and blank
//   A  letters (a..z, A..Z, bytes 128..255)
//   N  letters and digits
// Any other mask character is a literal: it is shown as it stands and the
// cursor passes over it. Upper-casing touches only a..z; Polish letters and
// every other byte are kept as typed.
//
// A numeric picture is "9" positions, at most one ".", and literal
// characters (spaces in practice). Its integer width is the number of "9"
// before the "."; its decimals the number of "9" after it, where a "." with
// no "9" after it counts as one decimal. The number is rounded to those
// decimals and right-aligned in integer width + 1 + decimals (integer width
// alone without a "."), a leading "-" when negative, asterisks when it does
// not fit; then each "9" takes the next character of that text (a blank once
// it is used up), the "." takes the decimal point and literals are copied:
//   FormatNumberPicture(1234.96, "999 999.") == "  1 235."
//   FormatNumberPicture(0, "99")             == " 0"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skelbo2::console {

struct Picture {
  std::string functions;  // the letters after "@" up to the blank, "" when none
  std::string mask;       // "" when the picture has no mask
  int scroll_width = 0;   // from "@S<n>"; 0 when the field does not scroll
  bool upper_all = false; // "@!"

  static Picture Parse(std::string_view picture);
};

// Whether a mask character is an edit position (not a literal).
bool IsEditPosition(char mask_char);

// What a position with this mask character stores when byte c is typed, or
// nullopt when the position refuses it. In a numeric field "9" and "#" keep
// the typed digit or sign as it stands; the caller reads the sign when it
// stores the value.
std::optional<char> AcceptByMask(char mask_char, unsigned char c, bool upper_all);

// A text value as a field with this picture shows it: cut or blank-padded to
// the mask length (the value's own length without a mask), upper-cased where
// the mask or the function part says so, literals of the mask in place.
std::string FormatTextPicture(std::string_view value, const Picture& picture);

// The integer width and decimals of a numeric mask (rule above).
struct NumericLayout {
  int integer_width = 0;
  int decimals = 0;
  bool has_point = false;
  // Width of the number text laid into the mask.
  int text_width() const { return has_point ? integer_width + 1 + decimals : integer_width; }
};
NumericLayout LayoutOf(std::string_view mask);

// Lays an already formatted number text (right-aligned in
// LayoutOf(mask).text_width(), decimal point included) into the mask.
// A text that is too short supplies blanks once it is used up.
std::string PlaceInPicture(std::string_view number_text, std::string_view mask);

// value formatted by a numeric mask (rule above). An empty mask gives the
// number in its plain form without padding.
std::string FormatNumberPicture(double value, std::string_view mask);

}  // namespace skelbo2::console
