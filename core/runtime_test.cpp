#include "core/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testkit/environment.h"

using namespace skelbo2::core;

namespace {
struct Counter {
  int n = 0;
};
struct ReportContext {
  std::string report_file;
};

// States that note their destruction; the second asks for the first while it
// is destroyed, as a capture closing at exit asks for the screen.
std::vector<std::string>* g_destroyed = nullptr;
struct First {
  int value = 1;
  ~First() { g_destroyed->push_back("first " + std::to_string(value)); }
};
struct Second {
  ~Second() {
    g_destroyed->push_back("second sees first " + std::to_string(rt().Get<First>().value));
  }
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
        EXPECT_EQ(rt().Find<ReportContext>()->report_file, "inner");
      }
      EXPECT_EQ(rt().Find<ReportContext>()->report_file, "outer");
    }
    EXPECT_EQ(rt().Find<ReportContext>(), nullptr);
    // The default handler gives up quietly until the error report is installed.
    EXPECT_EQ(Raise(ErrorRecord{}), ErrorAnswer::kDefault);
  }
  Runtime b(skelbo2::platform::Env::Default());
  RuntimeScope scope(b);
  EXPECT_EQ(rt().Get<Counter>().n, 0);  // a fresh root starts fresh
}

TEST(SuiteValues, CalculatorValuesFromTheEnvironment) {
  struct Case {
    const char* column_text;  // LX_KALK; nullptr: not set
    const char* memory_text;  // M_KALK
    int column;
    std::string memory;
  };
  const Case cases[] = {
      {nullptr, nullptr, 30, ""},  // absent: column 30, nothing stored
      {"1", "12.5", 1, "12.5"},
      {"60", "", 60, ""},
      {"0", nullptr, 30, ""},   // the box would stand off the screen
      {"61", nullptr, 30, ""},  //
      {"abc", nullptr, 30, ""},
      {"12x", nullptr, 30, ""},
  };
  for (const Case& c : cases) {
    auto value = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
    skelbo2::testkit::ScopedEnvVar column("LX_KALK", value(c.column_text));
    skelbo2::testkit::ScopedEnvVar memory("M_KALK", value(c.memory_text));
    SuiteValues v = SuiteValues::FromEnv(skelbo2::platform::Env::Default());
    EXPECT_EQ(v.calculator_column, c.column) << (c.column_text ? c.column_text : "(absent)");
    EXPECT_EQ(v.calculator_memory, c.memory) << (c.memory_text ? c.memory_text : "(absent)");
  }
}

TEST(Runtime, StatesGoInReverseOrderAndADestructorNeverSeesADestroyedState) {
  std::vector<std::string> destroyed;
  g_destroyed = &destroyed;
  {
    auto r = std::make_unique<Runtime>(skelbo2::platform::Env::Default());
    RuntimeScope scope(*r);
    rt().Get<Second>();
    rt().Get<First>().value = 7;
    r.reset();  // destroyed while current, as at the program's end
  }
  // First was made last, so it goes first; Second then gets a fresh First,
  // which goes after it.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"first 7", "second sees first 1", "first 1"}));
  g_destroyed = nullptr;
}
