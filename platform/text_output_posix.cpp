// Standard output on Linux: a terminal, a file or a pipe takes the bytes.
#include <unistd.h>

#include <cerrno>

#include "platform/text_output.h"

namespace skelbo2::platform {
namespace {

class PosixStandardOutput final : public TextOutput {
 public:
  explicit PosixStandardOutput(int fd) : fd_(fd) {}
  Kind kind() override { return Kind::kBytes; }

  bool WriteBytes(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));  // a pipe may take part of it
    }
    return true;
  }

  bool WriteUnits(std::u16string_view) override { return false; }  // no console of code units here

 private:
  int fd_;
};

}  // namespace

TextOutput& StandardOutput() {
  static PosixStandardOutput out(STDOUT_FILENO);
  return out;
}

TextOutput& StandardError() {
  static PosixStandardOutput err(STDERR_FILENO);
  return err;
}

}  // namespace skelbo2::platform
