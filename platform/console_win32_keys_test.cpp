/*
 * Table-driven test of TranslateKey. Each case pairs one console key event (down flag, virtual-key
 * code, UTF-16 character, modifier bits) with the key code it must give, or nothing. One
 * parameterised test runs every case, and gtest names each run after its case.
 */
#include "platform/console_win32_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console_backend.h"

namespace skelbo2::platform::win32keys {
namespace {

// One row of the table. The name is both the printed value and the test's name, so it must be
// unique and made only of letters, digits and underscores.
struct Case {
  const char* name;
  KeyEvent event;
  std::optional<int> want;
};

// Found by gtest through argument-dependent lookup, so a failure prints the case's name rather
// than a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Win32KeyTest : public ::testing::TestWithParam<Case> {};

// Compares whole optionals, so a case that wants nothing fails when any code comes back, and the
// reverse.
TEST_P(Win32KeyTest, TranslatesToTheSystemsCode) {
  const Case& c = GetParam();
  EXPECT_EQ(TranslateKey(c.event), c.want);
}

// The console reports AltGr as right Alt plus left Ctrl (0x0001 | 0x0008 = 0x0009). The
// Polish-letter cases use it to show that rule 1 ignores these modifiers.
constexpr uint32_t kAltGr = kRightAlt | kLeftCtrl;

// The last argument turns each Case into its test name. The release and lone-modifier cases at the
// end check that only the Alt release carrying a character gives a code.
INSTANTIATE_TEST_SUITE_P(
    Keys, Win32KeyTest,
    ::testing::Values(
        Case{"F1", {true, kVkF1, 0, 0}, key::kF1},
        Case{"F5", {true, kVkF1 + 4, 0, 0}, key::kF5},
        Case{"AltF5", {true, kVkF1 + 4, 0, kLeftAlt}, key::kAltF5},
        Case{"CtrlF5", {true, kVkF1 + 4, 0, kRightCtrl}, key::kCtrlF5},
        Case{"ShiftF12", {true, kVkF12, 0, kShift}, -43},
        Case{"CtrlPgDn", {true, kVkNext, 0, kLeftCtrl}, key::kCtrlPgDn},
        Case{"CtrlShiftRightIsPlain", {true, kVkRight, 0, kLeftCtrl | kShift}, key::kRight},
        Case{"CtrlShiftTab", {true, kVkTab, 9, kLeftCtrl | kShift}, key::kCtrlShiftTab},
        Case{"ShiftTab", {true, kVkTab, 9, kShift}, key::kShiftTab},
        Case{"RightAltIsAltForSpecialKeys", {true, kVkUp, 0, kRightAlt}, 408},
        Case{"EscPlain", {true, kVkEscape, 27, 0}, key::kEsc},
        Case{"CtrlBackspace", {true, kVkBack, 127, kLeftCtrl}, key::kCtrlBackspace},
        Case{"CtrlEnter", {true, kVkReturn, 10, kLeftCtrl}, key::kCtrlEnter},
        Case{"PadPlusCtrl", {true, kVkAdd, '+', kLeftCtrl}, 400},
        Case{"PadSlashPlain", {true, kVkDivide, '/', 0}, '/'},
        Case{"PadStopWithNumLockIsStop", {true, kVkDecimal, '.', 0x20}, '.'},
        Case{"LetterA", {true, 'A', 'a', 0}, 'a'},
        Case{"ShiftLetter", {true, 'A', 'A', kShift}, 'A'},
        Case{"AltK", {true, 'K', 'k', kLeftAlt}, key::kAltK},
        Case{"AltKWithoutCharacter", {true, 'K', 0, kLeftAlt}, key::kAltK},
        Case{"AltDigit0", {true, '0', '0', kLeftAlt}, 385},
        Case{"AltFullStop", {true, kVkOemPeriod, 0, kLeftAlt}, 308},
        Case{"CtrlC", {true, 'C', 3, kLeftCtrl}, 3},
        Case{"CtrlZWithoutCharacter", {true, 'Z', 0, kRightCtrl}, 26},
        Case{"PolishLetterWithAltGr", {true, 'A', u'\u0105', kAltGr}, 0xA5},
        Case{"PolishCapitalZDot", {true, 'Z', u'\u017B', kAltGr | kShift}, 0xBD},
        Case{"AltNumpadOnAltRelease", {false, kVkMenu, u'\u00F3', 0}, 0xA2},
        Case{"ShiftAlone", {true, kVkShift, 0, kShift}, std::nullopt},
        Case{"ReleaseOfALetter", {false, 'A', 'a', 0}, std::nullopt},
        Case{"CtrlAlone", {true, kVkControl, 0, kLeftCtrl}, std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skelbo2::platform::win32keys
