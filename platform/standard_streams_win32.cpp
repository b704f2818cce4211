#include "platform/standard_streams.h"

namespace skelbo2::platform {

// The program's files are handles of their own; a missing standard handle
// takes none of them over.
void OpenMissingStandardStreams() {}

}  // namespace skelbo2::platform
