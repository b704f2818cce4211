// Standard output on Linux: a terminal, a file or a pipe takes the bytes.
#include <unistd.h>

#include <cerrno>

#include "platform/text_output.h"

namespace skelbo2::platform {
namespace {

class PosixStandardOutput final : public TextOutput {
 public:
  Kind kind() override { return Kind::kBytes; }

  bool WriteBytes(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));  // a pipe may take part of it
    }
    return true;
  }

  bool WriteUnits(std::u16string_view) override { return false; }  // no console of code units here
};

}  // namespace

TextOutput& StandardOutput() {
  static PosixStandardOutput out;
  return out;
}

}  // namespace skelbo2::platform
