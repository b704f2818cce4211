// End to end: the calculator of the real skelbo2 binary in a real terminal
// (tmux, 80 x 25), opened from the viewer with Alt-K.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/company.h"
#include "tests/company_files.h"
#include "tests/tmux_stations.h"

namespace skelbo2 {
namespace {

using testsupport::kViewerKeys;

class CalculatorE2eTest : public testsupport::TmuxStations {
 protected:
  // The screen with its colours, as the terminal shows it: each byte with
  // the background it stands on and, unless it is a blank (whose foreground
  // nobody sees, and which the terminal may send as the default colour or
  // as an explicit one), its foreground.
  std::string ColourScreen(const std::string& name) {
    std::string raw = testsupport::Shell(Tmux() + " capture-pane -e -p -t " + name + " 2>/dev/null");
    std::string out, fg = "39", bg = "49";
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
        size_t end = raw.find('m', i);
        if (end == std::string::npos) break;
        std::vector<std::string> codes;
        std::string params = raw.substr(i + 2, end - i - 2), code;
        for (char c : params + ";") {
          if (c != ';') { code += c; continue; }
          codes.push_back(code.empty() ? "0" : code);
          code.clear();
        }
        for (size_t k = 0; k < codes.size(); ++k) {
          int n = std::atoi(codes[k].c_str());
          if (n == 0) { fg = "39"; bg = "49"; }
          else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) fg = codes[k];
          else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 49) bg = codes[k];
          else if ((n == 38 || n == 48) && k + 2 < codes.size() && codes[k + 1] == "5") {
            (n == 38 ? fg : bg) = codes[k] + ":" + codes[k + 2];
            k += 2;
          }
        }
        i = end;
        continue;
      }
      out += raw[i];
      if (raw[i] != '\n') out += raw[i] == ' ' ? "{" + bg + "}" : "{" + bg + "," + fg + "}";
    }
    return out;
  }
  // Whether the cursor is shown ("1") or hidden ("0"); where a hidden
  // cursor stands is whatever the last drawing left.
  std::string CursorShown(const std::string& name) {
    return testsupport::Shell(Tmux() + " display-message -p -t " + name + " '#{cursor_flag}'");
  }
};

TEST_F(CalculatorE2eTest, AltKInTheViewerCalculatesAndEscLeavesTheViewerAsItWas) {
  testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
  Start("s1", "", "LX_KALK=5");
  ASSERT_TRUE(Shows("s1", kViewerKeys)) << Screen("s1");
  const std::string before = ColourScreen("s1");
  ASSERT_EQ(CursorShown("s1"), "0\n");  // the viewer hides it

  Keys("s1", "M-k");
  ASSERT_TRUE(Shows("s1", "+ - * /  KALKULATOR")) << Screen("s1");
  // At the column LX_KALK gives: the caption on the bottom row from column 5.
  const std::string screen = Screen("s1");
  const size_t last_row = screen.rfind('\n', screen.size() - 2) + 1;
  EXPECT_EQ(screen.substr(last_row + 5, 19), "+ - * /  KALKULATOR") << screen;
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
