#include "platform/process_end.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace skelbo2::platform {

void EndAfterEndRequest(int reason) {
  std::fflush(nullptr);
  std::signal(reason, SIG_DFL);
  std::raise(reason);
  std::_Exit(128 + reason);  // the signal is blocked: the status a shell shows for it
}

}  // namespace skelbo2::platform
