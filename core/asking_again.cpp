/*
 * Runs the retry loop behind AskingAgain and builds the file-opening form on it, wrapping the
 * caller's raiser so that a failure the predicate accepts answers Default without asking.
 */
#include "core/asking_again.h"

#include <exception>

namespace skelbo2::core {

namespace asking_again_detail {

bool Loop(const std::function<platform::Status()>& attempt, const ErrorRaiser& raise) {
  for (;;) {
    const platform::Status done = attempt();
    if (done.ok()) return true;
    // A destructor that runs while the stack unwinds sees a positive count here, so the failure
    // gives up without calling raise.
    if (std::uncaught_exceptions() > 0) return false;
    if (raise(done.error()) != ErrorAnswer::kRetry) return false;
  }
}

}  // namespace asking_again_detail

std::unique_ptr<platform::File> OpenAskingAgain(
    platform::Env& env, std::string_view name, const platform::OpenOptions& opts,
    const ErrorRaiser& raise, const std::function<bool(int os_code)>& give_up_silently,
    int* silent_code) {
  auto file = AskingAgain([&] { return env.Open(name, opts); },
                          [&](int os_code) {
                            if (give_up_silently && give_up_silently(os_code)) {
                              // Stored only on the silent path; a Default given by raise leaves
                              // *silent_code untouched.
                              if (silent_code) *silent_code = os_code;
                              return ErrorAnswer::kDefault;
                            }
                            return raise(os_code);
                          });
  return file ? std::move(*file) : nullptr;
}

}  // namespace skelbo2::core
