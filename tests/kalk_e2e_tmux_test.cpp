// End to end: the calculator of the real skelbo2 binary in a real terminal
// (tmux, 80 x 25), opened from the viewer with Alt-K.
#include <gtest/gtest.h>

#include <string>

#include "testkit/company.h"
#include "tests/company_files.h"
#include "tests/tmux_stations.h"

namespace skelbo2 {
namespace {

using testsupport::kViewerKeys;

class KalkE2eTest : public testsupport::TmuxStations {
 protected:
  // The screen with its colours, as the terminal shows it.
  std::string ColourScreen(const std::string& name) {
    return testsupport::Shell(Tmux() + " capture-pane -e -p -t " + name + " 2>/dev/null");
  }
  // Whether the cursor is shown ("1") or hidden ("0"); where a hidden
  // cursor stands is whatever the last drawing left.
  std::string CursorShown(const std::string& name) {
    return testsupport::Shell(Tmux() + " display-message -p -t " + name + " '#{cursor_flag}'");
  }
};

TEST_F(KalkE2eTest, AltKInTheViewerCalculatesAndEscLeavesTheViewerAsItWas) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  Start("s1");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  const std::string before = ColourScreen("s1");
  ASSERT_EQ(CursorShown("s1"), "0\n");  // the viewer hides it

  Keys("s1", "M-k");
  ASSERT_TRUE(Shows("s1", "+ - * /  KALKULATOR")) << Screen("s1");
  Keys("s1", "2 / 3 Enter");
  EXPECT_TRUE(Shows("s1", "0.666 667")) << Screen("s1");
  Keys("s1", "Escape");
  EXPECT_TRUE(testsupport::Eventually([&] { return ColourScreen("s1") == before; }))
      << "before:\n" << before << "\nafter:\n" << ColourScreen("s1");
  EXPECT_EQ(CursorShown("s1"), "0\n");

  Keys("s1", "Escape");
  EXPECT_EQ(ExitCode("s1"), 0) << Screen("s1");
  EXPECT_EQ(Read(testsupport::kScaleCopy), testsupport::MixedAssortmentExport());
}

}  // namespace
}  // namespace skelbo2
