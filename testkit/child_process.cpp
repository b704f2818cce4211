/*
 * ReadLine splits the child's output into lines, keeps text past the last newline in buffered_ for
 * the next call, and drops a trailing carriage return.
 */
#include "testkit/child_process.h"

namespace skelbo2::testkit {

std::optional<std::string> ChildProcess::ReadLine() {
  for (;;) {
    size_t nl = buffered_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    char buf[256];
    const size_t got = ReadSome(buf, sizeof buf);
    if (got == 0) return std::nullopt;
    buffered_.append(buf, got);
  }
}

}  // namespace skelbo2::testkit
