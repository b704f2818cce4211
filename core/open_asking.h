// Opening a file whose failure goes to the run-time error report, asked again
// while the open fails: "Retry" opens again, "Default" gives up.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/error.h"
#include "platform/env.h"

namespace skelbo2::core {

// Raises the error for a failed open (os_code: the DOS error) and returns the answer.
using OpenErrorRaiser = std::function<ErrorAnswer(int os_code)>;

// Opens name with opts; on failure asks raise and opens again after "Retry".
// nullptr after "Default". A failure for which give_up_silently (when set)
// holds ends the attempt at once, without asking; its code is stored in
// *silent_code when that is given.
std::unique_ptr<platform::File> OpenAskingAgain(platform::Env& env, std::string_view name,
                                                const platform::OpenOptions& opts,
                                                const OpenErrorRaiser& raise,
                                                const std::function<bool(int os_code)>& give_up_silently = {},
                                                int* silent_code = nullptr);

}  // namespace skelbo2::core
