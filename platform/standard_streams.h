// Standard input, output and error for a program started without them.
//
// A scheduled task or a service may start the program with a standard
// stream closed. On POSIX the next file the program opens then takes that
// descriptor, and whatever the program writes to "standard output" lands in
// that file: a company table, a report. OpenMissingStandardStreams puts the
// null device on every one of the three that is closed, before any other file
// is opened. On Windows a missing standard handle is no file descriptor of
// the program's files; nothing is done there.
#pragma once

namespace skelbo2::platform {

void OpenMissingStandardStreams();

}  // namespace skelbo2::platform
