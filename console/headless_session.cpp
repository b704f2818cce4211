/*
 * Makes a fresh runtime current and gives its console a headless backend, keeping a pointer for
 * the tests.
 */
#include "console/headless_session.h"

#include "console/console.h"

namespace skelbo2::console {

HeadlessSession::HeadlessSession(platform::Env& env) : runtime_(env), scope_(runtime_) {
  auto backend = std::make_unique<platform::HeadlessBackend>();
  backend_ = backend.get();
  AttachBackend(std::move(backend));
}

}  // namespace skelbo2::console
