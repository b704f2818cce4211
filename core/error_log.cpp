/*
 * Keeps every registration in the one ErrorLogContributions object that the current runtime hands
 * out through Get, so all layers write to the same maps that the report reads.
 */
#include "core/error_log.h"

#include "core/runtime.h"

namespace skelbo2::core {

void AddErrorLogSection(std::string title, ErrorLogLines lines) {
  rt().Get<ErrorLogContributions>().sections[std::move(title)] = std::move(lines);
}

void AddErrorLogSetting(std::string name, ErrorLogValue value) {
  rt().Get<ErrorLogContributions>().settings[std::move(name)] = std::move(value);
}

const ErrorLogContributions& ErrorLogAdditions() { return rt().Get<ErrorLogContributions>(); }

}  // namespace skelbo2::core
