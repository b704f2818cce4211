// Opening a report file to print it.
#pragma once

#include <memory>
#include <string_view>

#include "platform/env.h"

namespace skelbo2::print {

// Opens the file for reading and writing, shared (the printing functions open
// it as the suite always did, though they only read), asking the error report
// ("Open Error: " and the name) again while the open fails; nullptr after
// "Default".
std::unique_ptr<platform::File> OpenFileToPrint(std::string_view name);

}  // namespace skelbo2::print
