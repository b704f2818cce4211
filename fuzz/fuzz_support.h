// Shared by the fuzz targets: the check that stops a run on a broken promise,
// the folder every target works in, and a fresh runtime root per input whose
// raised errors are recorded and answered "Default" (never "Retry", which
// could loop on a damaged file for ever).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless_session.h"
#include "core/error.h"
#include "core/runtime.h"
#include "testkit/temp_folder.h"

// Stops the run with the failed condition; libFuzzer then saves the input.
#define FUZZ_CHECK(cond)                                                                   \
  do {                                                                                     \
    if (!(cond)) {                                                                         \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)

namespace skelbo2::fuzz {

// A private temporary folder, the current directory for the whole run.
inline void EnterWorkDir() {
  static testkit::TempFolder dir("skelbo2-fuzz", testkit::TempFolder::Enter::kYes);
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A headless runtime for one input. Every raised error is kept in `errors`.
class Session {
 public:
  Session() {
    session_.runtime().set_error_handler([this](const core::ErrorRecord& e) {
      errors.push_back(e);
      return core::ErrorAnswer::kDefault;
    });
  }
  platform::HeadlessBackend& backend() { return session_.backend(); }
  std::vector<core::ErrorRecord> errors;

 private:
  console::HeadlessSession session_;
};

// Writes bytes into a file of the work folder.
inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  if (!bytes.empty()) FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  FUZZ_CHECK(std::fclose(f) == 0);
}

}  // namespace skelbo2::fuzz
