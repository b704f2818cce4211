#include "core/runtime.h"

#include <gtest/gtest.h>

using namespace skelbo2::core;

namespace {
struct Counter {
  int n = 0;
};
struct ReportContext {
  std::string plik;
};
}  // namespace

TEST(Runtime, StatePerRootAndScopedValues) {
  Runtime a(skelbo2::platform::Env::Default());
  {
    RuntimeScope scope(a);
    rt().Get<Counter>().n = 5;
    EXPECT_EQ(rt().Get<Counter>().n, 5);
    EXPECT_EQ(rt().Find<ReportContext>(), nullptr);
    ReportContext outer{"outer"};
    {
      ScopedValue<ReportContext> s1(outer);
      ReportContext inner{"inner"};
      {
        ScopedValue<ReportContext> s2(inner);
        EXPECT_EQ(rt().Find<ReportContext>()->plik, "inner");
      }
      EXPECT_EQ(rt().Find<ReportContext>()->plik, "outer");
    }
    EXPECT_EQ(rt().Find<ReportContext>(), nullptr);
    // The default handler gives up quietly until the error report is installed.
    EXPECT_EQ(Raise(ErrorRecord{}), ErrorAnswer::kDefault);
  }
  Runtime b(skelbo2::platform::Env::Default());
  RuntimeScope scope(b);
  EXPECT_EQ(rt().Get<Counter>().n, 0);  // a fresh root starts fresh
}
