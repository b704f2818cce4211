// The records of the scale import file TX.TXT, as pure functions over bytes.
//
// DibalCOM reads one fixed-layout record per price look-up item. Two layouts
// exist; the byte positions below are what the scale program expects and must
// never move. All text is code page 852; every record ends in CR LF.
//
// Standard layout (128 characters, 130 with the "DIBAL.500" marker):
//   0   9  "02L200M00"
//   9   4  look-up number (KOD13 characters 4 to 7)
//   13  3  "000"
//   16 24  name field (see below)
//   40 48  blanks
//   88  2  "00"
//   90  6  price field
//   96 32  "0" x 32
//   128 2  "00" (only with DIBAL.500)
// Old layout ("DIBAL.OLD", 130 characters; DIBAL.500 has no effect on it):
//   0   9  "02X100M00"
//   9   4  look-up number
//   13  3  "000"
//   16 24  name field
//   40 24  blanks
//   64  6  price field
//   70 54  "0" x 31, "1", "0" x 22 (the "1" at offset 101)
//   124 6  blanks
//
// Name field: the first 24 characters of NAZWA with the Polish letters
// replaced by plain capitals. A NAZWA narrower than 24 characters gives a
// narrower field, and everything after it moves left by the difference.
//
// Control bytes (below 0x20) of the name and the look-up number are written as
// blanks: a CR or LF inside a record would split it in two for the scale
// program. The record keeps its length.
//
// Price field: CENA2 x 100 rounded half up (decided on 16 significant digits,
// so 12.345 gives 1235), right-aligned in six places with leading zeros; six
// asterisks when it needs more than six digits (CENA2 of 10000.00 and above).
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::app {

enum class ScaleLayout { kStandard, kOld };

// The system's CENA2ZERA: the first six characters with every blank turned into
// "0"; asterisks and digits stay. A shorter text is padded with "0" on the left
// so the field keeps its six places.
std::string ZeroPadPrice(std::string_view six);

// The system's USUN_PL_PZ: each Polish letter (upper or lower case, code page
// 852) replaced by its plain capital; every other byte unchanged. Same length.
std::string PlainCapitals(std::string_view text);

// The six-character price field for a CENA2 value.
std::string PriceField(double price);

// An article has a scale code when KOD13 begins with "28" and is exactly 7
// characters long without its trailing blanks.
bool HasScaleCode(std::string_view code);

// An article is exported when it has a scale code and CENA2 is above zero.
bool IsExported(std::string_view code, double price);

// The price field of an exported article holds its price (false: six
// asterisks, CENA2 too large for six digits).
bool PriceFits(double price);

// The look-up number: characters 4 to 7 of KOD13 (blanks where it is shorter).
std::string LookupNumber(std::string_view code);

// One record without its line end (the generator ends it with a new line).
std::string ScaleRecordBody(ScaleLayout layout, bool dibal500, std::string_view code,
                            std::string_view name, double price);
// The same record appended to out: the generator reuses one buffer for every
// record, so the export allocates nothing per record.
void AppendScaleRecordBody(std::string& out, ScaleLayout layout, bool dibal500,
                           std::string_view code, std::string_view name, double price);
// One whole record, CR LF included.
std::string ScaleRecord(ScaleLayout layout, bool dibal500, std::string_view code,
                        std::string_view name, double price);

}  // namespace skelbo2::app
