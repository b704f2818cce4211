// From the program's file names to host paths.
//
// The program names files as a Windows program does: "22\03\as.dbf",
// "C:\Program Files\DibalCOM\TX.TXT", " FIRMA.DBF ", in code page 852 bytes
// like every text inside it. On Windows the file system ignores letter case
// and the names go to it as UTF-16; on Linux case matters, and the tables were
// often made on Windows with upper-case names. So a name is mapped in four
// steps:
//  1. outer blanks trimmed, folded to lower case (ASCII letters only, the
//     program's own rule: other bytes, the Polish letters among them, pass
//     unchanged);
//  2. backslash becomes '/'; a drive prefix "X:" becomes the directory in
//     $SKELBO2_DRIVE_X (C: defaults to ${WINEPREFIX:-$HOME/.wine}/drive_c, the
//     C: drive a Windows program sees under Wine); a drive with no directory
//     set maps to a path that can never exist, so every use fails cleanly;
//  3. the program's part of the name becomes UTF-8: ASCII stays as it is, the
//     bytes 0x80..0xFF become their code page 852 characters. So a name with
//     Polish letters reads right in every Linux tool, on a Samba share (unix
//     charset UTF-8) and on a Windows station, and a Windows station's
//     "Sprzedaż.TXT" is the same file. The drive's directory is a host
//     path already and is left as it is;
//  4. each component that exists is found without regard to case: the exact
//     UTF-8 name first; else, in the directory, the entries whose names read
//     back in code page 852 (see NameFromHost) equal it, byte for byte before
//     those that differ only in letter case (ASCII letters and the nine
//     Polish letters, capital and small), the first in name order. An old
//     name stored as raw 852 bytes is found this way too. Components that do
//     not exist keep the names of steps 1 to 3, so whatever the program
//     creates is lower case (in ASCII) and UTF-8.
// Names listed back to the program (Env::ListFiles) pass through NameFromHost.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace skelbo2::platform {

using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// Steps 1 to 3: the host path before the directory look-ups.
std::string FoldName(std::string_view name, const EnvLookup& env);

// All four steps.
std::string MapName(std::string_view name, const EnvLookup& env);

// Step 3 alone: a name (or part of one) in code page 852 as the host's UTF-8.
// ASCII bytes are their own; the bytes 0x80..0xFF become their characters.
std::string NameToHost(std::string_view cp852);
// A name found on disk as the program sees it, in code page 852. A name that
// is valid UTF-8 is converted: ASCII as itself, every character of the code
// page's upper half as its byte, any other character as "?" (as the Windows
// build lists it). A name that is not valid UTF-8 was stored as raw 852 bytes
// by an older build and comes back as it is.
std::string NameFromHost(std::string_view host);

// Two code page 852 names equal without regard to letter case: ASCII letters
// and the Polish letters (kPolishLetters) compared as their small forms.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// A code page 852 name against a pattern: "*" any run of characters, "?" any
// one, letters compared as in SameNameIgnoringCase; a leading "." of a name
// is matched only by a "." (hidden names stay hidden).
bool MatchesNamePattern(std::string_view pattern, std::string_view name);

// The program's names put "\", "/" or, after a drive letter, ":" between
// their components. Where the last component begins: just after the last
// separator, 0 when there is none.
size_t BaseNameStart(std::string_view name);
// The last "." of the last component (the start of its extension), npos when
// the last component has none.
size_t ExtensionDot(std::string_view name);

}  // namespace skelbo2::platform
