/*
 * Opens a file again and again until it opens, the silent give-up test accepts the failure, or the
 * error raiser answers anything but Retry.
 */
#include "core/open_asking.h"

namespace skelbo2::core {

std::unique_ptr<platform::File> OpenAskingAgain(platform::Env& env, std::string_view name,
                                                const platform::OpenOptions& opts,
                                                const OpenErrorRaiser& raise,
                                                const std::function<bool(int os_code)>& give_up_silently,
                                                int* silent_code) {
  for (;;) {
    auto opened = env.Open(name, opts);
    if (opened.ok()) return std::move(opened.value());
    // Checked before raise, so a failure it accepts is never reported; when it is unset, every
    // failure asks.
    if (give_up_silently && give_up_silently(opened.error())) {
      if (silent_code) *silent_code = opened.error();
      return nullptr;
    }
    if (raise(opened.error()) != ErrorAnswer::kRetry) return nullptr;
  }
}

}  // namespace skelbo2::core
