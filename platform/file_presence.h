// Whether a file is there, the tolerant way the program asks about marker
// files and tables: blanks typed into the name and its letter case do not
// count.
#pragma once

#include <string_view>

#include "platform/env.h"

namespace skelbo2::platform {

// The system's FILE_X: true when a file (not a directory) exists under the
// name without any blanks, in upper or lower case, or under the name as given
// in upper case. Names pass through the env's file-name mapping (trimmed, case
// ignored), relative names are in the current directory, "*" and "?" match.
// Callers above this layer pass the runtime's env (core::rt().env()).
bool FileExistsTolerant(Env& env, std::string_view name);

}  // namespace skelbo2::platform
