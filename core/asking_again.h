// The one Retry/Default loop: an operation whose failure goes to the run-time
// error report is asked about again while it fails. "Retry" runs it again,
// "Default" gives up with the caller's default result.
//
// While the program is ending (the stack unwinds after "Quit" or an end
// request) nobody can be asked: a report raised then could end the program a
// second time from inside the unwinding. A failure then gives up at once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/error.h"
#include "platform/env.h"
#include "platform/result.h"

namespace skelbo2::core {

namespace asking_again_detail {
bool Loop(const std::function<platform::Status()>& attempt, const ErrorRaiser& raise);
}  // namespace asking_again_detail

// Runs attempt until it succeeds, asking raise after each failure.
// attempt returns a platform::Status: the result is true once it succeeded,
// false after "Default". attempt returns a platform::Result<T>: the result
// holds the value once it succeeded, nothing after "Default".
template <typename Attempt>
[[nodiscard]] auto AskingAgain(Attempt&& attempt, const ErrorRaiser& raise) {
  using Outcome = std::invoke_result_t<Attempt&>;
  if constexpr (std::is_same_v<Outcome, platform::Status>) {
    return asking_again_detail::Loop(attempt, raise);
  } else {
    std::optional<typename Outcome::value_type> got;
    (void)asking_again_detail::Loop(
        [&] {
          Outcome outcome = attempt();
          if (outcome.ok()) got.emplace(std::move(outcome).value());
          return outcome.status();
        },
        raise);
    return got;
  }
}

// Opens name with opts, asking raise again while the open fails; nullptr after
// "Default". A failure for which give_up_silently (when set) holds ends the
// attempt at once, without asking; its code is stored in *silent_code when
// that is given.
std::unique_ptr<platform::File> OpenAskingAgain(
    platform::Env& env, std::string_view name, const platform::OpenOptions& opts,
    const ErrorRaiser& raise, const std::function<bool(int os_code)>& give_up_silently = {},
    int* silent_code = nullptr);

}  // namespace skelbo2::core
