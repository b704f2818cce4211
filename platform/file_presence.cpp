/*
 * Tries three spellings, blanks removed in upper case, then in lower case, then the given name
 * upper-cased; any hit counts.
 */
#include "platform/file_presence.h"

#include <string>

#include "platform/cp852.h"

namespace skelbo2::platform {

bool FileExistsTolerant(Env& env, std::string_view name) {
  const std::string compact = RemoveBlanks(name);
  return env.FileExists(AsciiUpper(compact)) || env.FileExists(AsciiLower(compact)) ||
         env.FileExists(AsciiUpper(name));
}

}  // namespace skelbo2::platform
