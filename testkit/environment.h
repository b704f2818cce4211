// Test support: this process's environment variables, the same on every OS.
// The processes it starts inherit them.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace skelbo2::testkit {

// The variable's value; nothing when it is not set.
inline std::optional<std::string> GetEnvVar(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

// Sets the variable, or with nothing removes it. (On Windows a variable cannot
// be set empty: an empty value removes it there.)
inline void SetEnvVar(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value) ::setenv(name.c_str(), value->c_str(), 1);
  else ::unsetenv(name.c_str());
#endif
}

// Sets (or removes) the variable for the object's lifetime; the old value
// comes back after.
class ScopedEnvVar {
 public:
  ScopedEnvVar(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)), old_(GetEnvVar(name_)) {
    SetEnvVar(name_, value);
  }
  ~ScopedEnvVar() { SetEnvVar(name_, old_); }
  ScopedEnvVar(const ScopedEnvVar&) = delete;
  ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace skelbo2::testkit
