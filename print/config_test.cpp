/*
 * Tests the settings layer against files written byte for byte in the fixture's directory, setting
 * COMPUTERNAME case by case. LookupCases runs GetCfgValue over a table of file contents. The other
 * tests cover an explicit section, reloading on each call, Config's in-memory edits and Commit,
 * the exact-match name table, and the console stop for unknown names.
 */
#include "print/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "console/console.h"
#include "console/headless_session.h"
#include "print/settings_test_fixture.h"
#include "testkit/environment.h"

namespace skelbo2::print {
namespace {

// Sets or unsets COMPUTERNAME for one test and puts the old value back.
class ComputerName : public testkit::ScopedEnvVar {
 public:
  // A null value unsets the variable rather than setting it to empty text, and the lookup then
  // falls back to the top-level keys.
  explicit ComputerName(const char* value)
      : ScopedEnvVar("COMPUTERNAME", value ? std::optional<std::string>(value) : std::nullopt) {}
};

class ConfigTest : public testing::SettingsDirTest {};

// The settings lookup against files a shop may have. nil means "absent".
TEST_F(ConfigTest, LookupCases) {
  // A Value built with no arguments is nil, the form an absent setting takes.
  const core::Value nil;
  struct Case {
    const char* what;
    std::string file;
    const char* computer;  // COMPUTERNAME, nullptr for unset
    const char* setting;
    // Results are compared with ==, so numeric settings expect a number value, such as Num(8080),
    // and not its text.
    core::Value expected;
  } cases[] = {
      {"section and key names ignore letter case", "[System]\r\nprintername=HP\r\n", "KASA1",
       "PRINTERNAME", "HP"},
      {"blanks around = belong to name and value", "[System]\r\nPrinterName = HP\r\n", "KASA1",
       "PRINTERNAME", nil},
      {"own value before System",
       "[System]\r\nPrinterType=WIN32\r\nPrinterName=DEFAULT\r\n\r\n"
       "[KASA2]\r\nPrinterName=LPT1\r\nPrinterType=LPT\r\n",
       "KASA2", "PRINTERTYPE", "LPT"},
      {"a station without a section uses System",
       "[System]\r\nPrinterType=WIN32\r\n[KASA2]\r\nPrinterType=LPT\r\n", "KASA3", "PRINTERTYPE",
       "WIN32"},
      {"empty own value falls back to System",
       "[System]\r\nPrinterName=HP\r\n[KASA1]\r\nPrinterName=\r\n", "KASA1", "PRINTERNAME", "HP"},
      {"blank own value falls back to System",
       "[System]\r\nPrinterName=HP\r\n[KASA1]\r\nPrinterName=   \r\n", "KASA1", "PRINTERNAME",
       "HP"},
      {"blank own value and no System value is absent", "[KASA1]\r\nPrinterName=   \r\n",
       "KASA1", "PRINTERNAME", nil},
      {"own value with inner blanks is kept", "[System]\r\nPrinterName=HP\r\n[K]\r\nPrinterName= x \r\n",
       "K", "PRINTERNAME", " x "},
      {"only the first System is searched",
       "[System]\r\nPrinterName=A\r\n[System]\r\nPrinterType=WIN32\r\n", "K", "PRINTERTYPE", nil},
      {"COMPUTERNAME unset: own section is the top-level keys",
       "PrinterName=TOP\r\n[System]\r\nPrinterName=SYS\r\n", nullptr, "PRINTERNAME", "TOP"},
      {"COMPUTERNAME unset and no top-level key", "[System]\r\nPrinterName=SYS\r\n", nullptr,
       "PRINTERNAME", "SYS"},
      {"Eltron settings share the printer keys", "[K]\r\nPrinterName=ZEBRA\r\n", "K",
       "ELTRONNAME", "ZEBRA"},
      {"System-only setting ignores the own section",
       "[K]\r\nMode=OWN\r\n[System]\r\nMode=SYS\r\n", "K", "TERMINAL_MODE", "SYS"},
      {"numeric setting", "[System]\r\nCom1IpPort=8080x\r\n", "K", "COM1_PORT",
       core::Value::Num(8080)},
      {"numeric setting absent", "[System]\r\n", "K", "COM2_PORT", nil},
      {"empty file: absent", "", "K", "PRINTERNAME", nil},
      // Files written on Linux: LF line ends and an unended last line are read.
      {"LF-only line ends are read", "[System]\nPrinterName=HP\nPrinterType=WIN32\n", "K",
       "PRINTERTYPE", "WIN32"},
      {"last line without an ending is read", "[System]\r\nPrinterName=HP\r\nPrinterType=WIN32",
       "K", "PRINTERTYPE", "WIN32"},
  };
  // Each case overwrites the file and sets its own COMPUTERNAME. Because GetCfgValue reloads the
  // file, no state carries from one case to the next. "PrinterName = HP" stores the key with its
  // trailing blank, so PrinterName is not found. With two [System] sections, the PrinterType in
  // the second one is never read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("vat.ini", c.file);
    ComputerName computer(c.computer);
    EXPECT_EQ(GetCfgValue(c.setting), c.expected);
  }
}

// An explicit section replaces COMPUTERNAME and matches [kasa2] regardless of letter case. Without
// a section, KASA1 from the environment is used.
TEST_F(ConfigTest, ExplicitSectionReplacesComputerName) {
  ComputerName computer("KASA1");
  WriteFileBytes("vat.ini", "[KASA1]\r\nPrinterName=ONE\r\n[kasa2]\r\nPrinterName=TWO\r\n");
  EXPECT_EQ(GetCfgValue("PRINTERNAME", "KASA2").text(), "TWO");
  EXPECT_EQ(GetCfgValue("PRINTERNAME").text(), "ONE");
}

TEST_F(ConfigTest, EveryCallReadsTheFileAfresh) {
  ComputerName computer("K");
  // The file must be missing at the start, so that the test shows the first lookup creating it
  // empty.
  ASSERT_FALSE(FileExists("vat.ini"));
  EXPECT_TRUE(GetCfgValue("PRINTERNAME").is_nil());
  ASSERT_TRUE(FileExists("vat.ini"));  // the first lookup created it, empty
  EXPECT_EQ(ReadFileBytes("vat.ini"), "");
  // No Config is kept between the two calls, so no cached content can hide the change.
  WriteFileBytes("vat.ini", "[System]\r\nPrinterName=HP\r\n");  // another station changes it
  EXPECT_EQ(GetCfgValue("PRINTERNAME").text(), "HP");
}

// Config edits stay in memory until Commit: the file bytes are checked as unchanged before Commit
// and as rewritten after it.
TEST_F(ConfigTest, ConfigOperations) {
  WriteFileBytes("vat.ini", "[System]\r\nPrinterName=HP\r\n[KASA1]\r\nPrinterType=LPT\r\n");
  Config config;
  EXPECT_EQ(config.file_name(), "vat.ini");
  EXPECT_TRUE(config.IsSection("kasa1"));
  EXPECT_FALSE(config.IsSection("KASA"));

  // SaveValue gives the value as it was read, and writes to the named section
  // even for a System-only setting.
  EXPECT_EQ(config.SaveValue("KASA1", "PRINTERNAME", "EPSON").text(), "HP");
  EXPECT_EQ(config.ReadValue("KASA1", "PRINTERNAME").text(), "EPSON");
  // TERMINAL_MODE is System-only and System has no Mode, so the old value is nil. The write still
  // goes into KASA1.
  EXPECT_TRUE(config.SaveValue("KASA1", "TERMINAL_MODE", "X").is_nil());
  EXPECT_EQ(config.ini_file().ReadString("KASA1", "Mode").text(), "X");
  // KASA2 does not exist yet. SaveValue adds it, and the value reads back as a number.
  EXPECT_TRUE(config.SaveValue("KASA2", "COM1_PORT", core::Value::Num(9100)).is_nil());
  EXPECT_EQ(config.ReadValue("KASA2", "COM1_PORT"), core::Value::Num(9100));
  EXPECT_EQ(ReadFileBytes("vat.ini"), "[System]\r\nPrinterName=HP\r\n[KASA1]\r\nPrinterType=LPT\r\n");

  // Erasing KASA2 in memory keeps it out of the file that Commit writes.
  EXPECT_TRUE(config.DeleteSection("KASA2"));
  config.DeleteValue("KASA1", "PRINTERTYPE");  // validates only
  EXPECT_TRUE(config.Commit());
  // Commit puts new keys after a section's existing keys and ends each section with an empty line.
  EXPECT_EQ(ReadFileBytes("vat.ini"),
            "[System]\r\nPrinterName=HP\r\n\r\n"
            "[KASA1]\r\nPrinterType=LPT\r\nPrinterName=EPSON\r\nMode=X\r\n\r\n");
}

// All thirteen names in the table must be found, the empty name included.
TEST_F(ConfigTest, KnownNames) {
  for (const char* name : {"", "TERMINAL_MODE", "PRINTERNAME", "PRINTERTYPE", "ELTRONNAME",
                           "ELTRONTYPE", "DF_IPPORT", "DF_IPADDR", "SERPROXY_MODE", "COM1_PORT",
                           "COM1_ADDR", "COM2_PORT", "COM2_ADDR"}) {
    EXPECT_NE(FindSetting(name), nullptr) << name;
  }
  // Setting names compare exactly, letter case included.
  EXPECT_EQ(FindSetting("PrinterName"), nullptr);
  EXPECT_EQ(FindSetting("PRINTER"), nullptr);
  // A trailing blank makes a different name, because no trimming is done before comparing.
  EXPECT_EQ(FindSetting("PRINTERNAME "), nullptr);
}

// A setting name the table does not know: the tester reads it on the console,
// presses a key, and the program ends.
TEST_F(ConfigTest, UnknownNameStopsTheProgram) {
  struct {
    const char* what;
    std::function<void()> call;
  } calls[] = {
      {"lookup", [] { GetCfgValue("PRINTER_NAME"); }},
      {"delete value", [] { Config().DeleteValue("System", "PRINTER_NAME"); }},
  };
  // Both the lookup and DeleteValue reach CheckName, so each must stop the program in the same
  // way.
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    console::HeadlessSession session;
    // With console output off, the test checks that the stop turns it back on before writing the
    // message.
    console::SetConsoleOutput(false);  // as during report capture
    std::string shown;
    // Copies the top four rows at the moment the program waits for the key, before anything can
    // overwrite them.
    session.backend().SetWaitHook([&](double) {
      for (int row = 0; row < 4; ++row) shown += session.backend().RowUtf8(row) + "|";
    });
    // The key becomes available only at time 20, so the headless clock shows how long ReadKey
    // blocked.
    session.backend().PushKeyAt(20, 'x');
    try {
      c.call();
      ADD_FAILURE() << "the program went on";
    } catch (const core::ProgramExit& exit) {
      EXPECT_EQ(exit.code, 0);
    }
    // Row 0 is empty, followed by the rule, the message with the unknown name, and the empty line
    // written by NewLineOut().
    EXPECT_EQ(shown, "|==============================|Testerze sprawdz parametr  PRINTER_NAME||");
    EXPECT_EQ(session.backend().Now(), 20);  // it waited for the key
    // The key was consumed, so no keys are left pending.
    EXPECT_EQ(session.backend().pending(), 0u);
    EXPECT_EQ(session.backend().cursor_row(), 3);  // the empty line after them
  }
}

}  // namespace
}  // namespace skelbo2::print
