// Windows only: building a command line that the C runtime's parser of the
// started program splits back into exactly the given arguments.
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::platform {

// Appends one argument: as it is when it needs no quotes; otherwise inside
// quotes, each quote escaped and the backslashes before a quote (or before the
// closing quote) doubled.
void AppendQuotedArgument(std::wstring& cmd, std::wstring_view arg);

}  // namespace skelbo2::platform
