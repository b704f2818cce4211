/*
 * Ends a Windows process after an end request: output is flushed, then the exit code a closed
 * console gives.
 */
#include "platform/process_end.h"

#include <windows.h>

#include <cstdio>

namespace skelbo2::platform {

void EndAfterEndRequest(int) {
  std::fflush(nullptr);
  ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace skelbo2::platform
