// The runtime root: the one owner of process-wide state.
//
// The program keeps state that many modules share: work areas, the screen,
// colours, typeahead and hot keys, the print-capture switches, and the named
// values a function makes visible to its callees (report context, viewer
// state, calculator state, PDF state). All of it hangs off one Runtime, reached
// through rt(). Each subsystem keeps its state in a struct of its own type and
// gets it with rt().Get<T>(): created on first use, owned by the root, gone
// with it. Tests make a fresh Runtime per test with RuntimeScope.
//
// Values that a function "creates for its callees" are installed with
// ScopedValue<T>: callees find the innermost one with rt().Find<T>(), and the
// previous one is back when the creating function returns.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "platform/env.h"

namespace skelbo2::core {

// Values of the wider suite that this program reads but never sets; read once
// at start from environment variables of the same names.
struct SuiteValues {
  std::string printer_kind;       // M_DRUKARKA: the printer kind
  std::string printer_port;       // M_LPT: the printer port
  std::string mail_server;        // M_SMTP: the mail server
  int calculator_column = 30;     // LX_KALK: the calculator's column, 1 to 60
  std::string calculator_memory;  // M_KALK: its memory ("" when empty), kept between openings
  static SuiteValues FromEnv(platform::Env& env);
};

class Runtime {
 public:
  explicit Runtime(platform::Env& env);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  platform::Env& env() { return env_; }

  // The subsystem state of type T, default-constructed on first use.
  // States are destroyed in the reverse order of their creation. Cheap
  // enough for every printed line: each state type has a slot number of its
  // own, so a look-up is one index into a vector.
  template <typename T>
  T& Get() {
    const size_t slot = SlotOf<T>();
    if (slot < by_slot_.size() && by_slot_[slot]) return static_cast<Holder<T>*>(by_slot_[slot])->value;
    auto holder = std::make_unique<Holder<T>>();
    holder->slot = slot;
    T& ref = holder->value;
    if (slot >= by_slot_.size()) by_slot_.resize(slot + 1, nullptr);
    by_slot_[slot] = holder.get();
    states_.push_back(std::move(holder));
    return ref;
  }

  // The innermost installed named value of type T, or nullptr.
  template <typename T>
  T* Find() {
    auto it = scoped_.find(&kTypeKey<T>);
    return it == scoped_.end() ? nullptr : static_cast<T*>(it->second);
  }

  SuiteValues& suite() { return suite_; }

  // The run-time error handler; Raise() calls it.
  void set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }
  const ErrorHandler& error_handler() const { return error_handler_; }

  int exit_code() const { return exit_code_; }
  void set_exit_code(int code) { exit_code_ = code; }

 private:
  template <typename T>
  friend class ScopedValue;
  // One byte per state type; its address identifies the type.
  template <typename T>
  static constexpr char kTypeKey = 0;
  struct StateBase {
    virtual ~StateBase() = default;
    size_t slot = 0;
  };
  // The slot number of state type T, the same in every runtime; numbered in
  // the order the types are first used.
  static size_t NextSlot();
  template <typename T>
  static size_t SlotOf() {
    static const size_t slot = NextSlot();
    return slot;
  }
  template <typename T>
  struct Holder : StateBase {
    T value{};
  };

  platform::Env& env_;
  SuiteValues suite_;
  ErrorHandler error_handler_;
  int exit_code_ = 0;
  std::vector<std::unique_ptr<StateBase>> states_;  // in the order of creation
  std::vector<StateBase*> by_slot_;                  // by slot number; null where none
  std::unordered_map<const void*, void*> scoped_;
};

// The current runtime root. There is always one while the program or a test runs.
Runtime& rt();
bool HasRuntime();

// Makes a runtime current for its lifetime (the previous one comes back after).
class RuntimeScope {
 public:
  explicit RuntimeScope(Runtime& runtime);
  ~RuntimeScope();
  RuntimeScope(const RuntimeScope&) = delete;
  RuntimeScope& operator=(const RuntimeScope&) = delete;

 private:
  Runtime* previous_;
};

// Installs value as the visible T for the lifetime of this guard.
template <typename T>
class ScopedValue {
 public:
  explicit ScopedValue(T& value, Runtime& runtime = rt()) : runtime_(runtime) {
    const void* key = &Runtime::kTypeKey<T>;
    auto it = runtime_.scoped_.find(key);
    previous_ = it == runtime_.scoped_.end() ? nullptr : it->second;
    runtime_.scoped_[key] = &value;
  }
  ~ScopedValue() {
    const void* key = &Runtime::kTypeKey<T>;
    if (previous_) runtime_.scoped_[key] = previous_;
    else runtime_.scoped_.erase(key);
  }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  Runtime& runtime_;
  void* previous_;
};

}  // namespace skelbo2::core
