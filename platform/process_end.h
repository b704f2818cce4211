// The end of the process after the system asked the program to end.
//
// A console backend hands such a request on as an input event
// (InputEvent::kEndRequest, its code the reason); the program then ends through
// its own way out, every table closed and every temporary file removed, and
// last calls EndAfterEndRequest, so that whoever started it sees the same end
// as if the request had ended it at once.
#pragma once

namespace skelbo2::platform {

// POSIX: reason is the signal; it is raised again with its default action.
// Windows: the process exits with the code a closed console gives.
[[noreturn]] void EndAfterEndRequest(int reason);

}  // namespace skelbo2::platform
