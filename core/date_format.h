// Dates as the program writes them: "dd.mm.yyyy" on screen, YYYYMMDD in files.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace skelbo2::core {

// "dd.mm.yyyy"; the empty date is "  .  .    ".
std::string FormatDate(Date d);
// "YYYYMMDD"; the empty date is eight blanks.
std::string DateToDtos(Date d);
// Reads YYYYMMDD; blanks or anything that is not a real date give the empty date.
Date DateFromDtos(std::string_view text);

}  // namespace skelbo2::core
