// A fresh runtime root with a headless console, for tests.
//
//   console::HeadlessSession session;           // current for its lifetime
//   session.backend().PushKey(console::key::kEsc);
//   ... code under test draws and reads keys ...
//   EXPECT_EQ(session.backend().RowUtf8(17), "...");
//
// The virtual clock starts at 0; see platform/headless_backend.h for how keys
// are scripted and how waits move the clock.
#pragma once

#include "core/runtime.h"
#include "platform/env.h"
#include "platform/headless_backend.h"

namespace skelbo2::console {

class HeadlessSession {
 public:
  HeadlessSession() : HeadlessSession(platform::Env::Default()) {}
  explicit HeadlessSession(platform::Env& env);
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  platform::HeadlessBackend& backend() { return *backend_; }
  core::Runtime& runtime() { return runtime_; }

 private:
  core::Runtime runtime_;
  core::RuntimeScope scope_;
  platform::HeadlessBackend* backend_;  // owned by the console state
};

}  // namespace skelbo2::console
