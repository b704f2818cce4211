/*
 * Ignores every argument and only passes the missing-rendering message and 10 to console::Okno_.
 */
#include "print/w32tfile.h"

#include <string>

#include "console/_fun1.h"

namespace skelbo2::print {

void W32TypeFile(std::string_view, std::string_view, int, long, long) {
  console::Okno_(kRenderingMissingMessage, 10);
}

}  // namespace skelbo2::print
