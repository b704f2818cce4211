// From the program's file names to host paths.
//
// The program names files as a Windows program does: "22\03\as.dbf",
// "C:\Program Files\DibalCOM\TX.TXT", " FIRMA.DBF ". On Windows the file
// system ignores letter case; on Linux it does not, and the tables were often
// made on Windows with upper-case names. So a name is mapped in three steps:
//  1. outer blanks trimmed, folded to lower case (ASCII letters only: the
//     program's file names are ASCII; other bytes pass unchanged);
//  2. backslash becomes '/'; a drive prefix "X:" becomes the directory in
//     $SKELBO2_DRIVE_X (C: defaults to ${WINEPREFIX:-$HOME/.wine}/drive_c, the
//     C: drive a Windows program sees under Wine); a drive with no directory
//     set maps to a path that can never exist, so every use fails cleanly;
//  3. each component that exists is found without regard to case (an exact
//     match first, else the first case-insensitive match in name order);
//     components that do not exist keep their lower-case names, so whatever
//     the program creates is lower case.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace skelbo2::platform {

using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// Steps 1 and 2: the lower-case host path before the directory look-ups.
std::string FoldName(std::string_view name, const EnvLookup& env);

// All three steps.
std::string MapName(std::string_view name, const EnvLookup& env);

// The program's names put "\", "/" or, after a drive letter, ":" between
// their components. Where the last component begins: just after the last
// separator, 0 when there is none.
size_t BaseNameStart(std::string_view name);
// The last "." of the last component (the start of its extension), npos when
// the last component has none.
size_t ExtensionDot(std::string_view name);

}  // namespace skelbo2::platform
