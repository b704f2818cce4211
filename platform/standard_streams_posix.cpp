#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace skelbo2::platform {

void OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open returns the lowest free descriptor: this one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      (void)dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace skelbo2::platform
