// Results of platform calls: a value or a DOS error number.
//
// Every operating-system failure leaves platform/ as one of the DOS error
// numbers the program shows to its users (2 file not found, 32 sharing
// violation, ...). The conversion from the native error happens in exactly one
// helper per OS (see dos_error.h); callers only ever see these numbers.
#pragma once

#include <cassert>
#include <optional>
#include <utility>

namespace skelbo2::platform {

// DOS error numbers the program's messages use.
namespace dos {
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
inline constexpr int kFileExists = 80;
inline constexpr int kDiskFull = 112;
inline constexpr int kGeneralFailure = 31;
}  // namespace dos

// The outcome of a call that produces nothing but success or a DOS error.
// Never dropped without a word: a caller that has no use for the outcome
// says so with a (void) cast and, where it is not plain, why.
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(int dos_error) { return Status(dos_error); }
  bool ok() const { return error_ == dos::kOk; }
  explicit operator bool() const { return ok(); }
  int error() const { return error_; }

 private:
  explicit Status(int e) : error_(e) {}
  int error_ = dos::kOk;
};

// A value or a DOS error. Small on purpose: the platform layer is the only
// producer, and every caller checks ok() before value().
template <typename T>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Status error) : error_(error.error()) { assert(!error.ok()); }  // NOLINT
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  int error() const { return ok() ? dos::kOk : error_; }
  Status status() const { return ok() ? Status::Ok() : Status::Error(error_); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }

 private:
  std::optional<T> value_;
  int error_ = dos::kOk;
};

}  // namespace skelbo2::platform
