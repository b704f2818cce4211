#include "core/runtime.h"

#include <cstdlib>

namespace skelbo2::core {
namespace {
Runtime* g_current = nullptr;  // the runtime root; the only process-wide pointer
}  // namespace

SuiteValues SuiteValues::FromEnv(platform::Env& env) {
  SuiteValues v;
  v.m_drukarka = env.GetEnv("M_DRUKARKA").value_or("");
  v.m_lpt = env.GetEnv("M_LPT").value_or("");
  v.m_smtp = env.GetEnv("M_SMTP").value_or("");
  if (auto lx = env.GetEnv("LX_KALK"); lx && !lx->empty()) v.lx_kalk = std::atoi(lx->c_str());
  if (auto mk = env.GetEnv("M_KALK"); mk && !mk->empty()) v.m_kalk = std::atof(mk->c_str());
  return v;
}

Runtime::Runtime(platform::Env& env)
    : env_(env), suite_(SuiteValues::FromEnv(env)), error_handler_([](const ErrorRecord&) {
        return ErrorAnswer::kDefault;
      }) {}

Runtime::~Runtime() {
  while (!states_.empty()) states_.pop_back();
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
