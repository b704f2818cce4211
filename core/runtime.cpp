#include "core/runtime.h"

#include <atomic>
#include <charconv>

namespace skelbo2::core {
namespace {
Runtime* g_current = nullptr;  // the runtime root; the only process-wide pointer
}  // namespace

SuiteValues SuiteValues::FromEnv(platform::Env& env) {
  SuiteValues v;
  v.printer_kind = env.GetEnv("M_DRUKARKA").value_or("");
  v.printer_port = env.GetEnv("M_LPT").value_or("");
  v.mail_server = env.GetEnv("M_SMTP").value_or("");
  // The calculator's box needs a column from 1 to 60; anything else keeps 30.
  if (auto text = env.GetEnv("LX_KALK")) {
    int column = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), column);
    if (ec == std::errc() && end == text->data() + text->size() && column >= 1 && column <= 60)
      v.calculator_column = column;
  }
  v.calculator_memory = env.GetEnv("M_KALK").value_or("");
  return v;
}

Runtime::Runtime(platform::Env& env)
    : env_(env), suite_(SuiteValues::FromEnv(env)), error_handler_([](const ErrorRecord&) {
        return ErrorAnswer::kDefault;
      }) {}

Runtime::~Runtime() {
  // Last created, first destroyed. A state is out of the look-up before its
  // destructor runs: a destructor that asks for it again gets a fresh one,
  // which is destroyed in turn, never a destroyed one.
  while (!states_.empty()) {
    std::unique_ptr<StateBase> last = std::move(states_.back());
    states_.pop_back();
    by_slot_[last->slot] = nullptr;
  }
}

size_t Runtime::NextSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

Runtime& rt() {
  assert(g_current && "no runtime root is current");
  return *g_current;
}

bool HasRuntime() { return g_current != nullptr; }

RuntimeScope::RuntimeScope(Runtime& runtime) : previous_(g_current) { g_current = &runtime; }
RuntimeScope::~RuntimeScope() { g_current = previous_; }

ErrorAnswer Raise(const ErrorRecord& error) { return rt().error_handler()(error); }

}  // namespace skelbo2::core
