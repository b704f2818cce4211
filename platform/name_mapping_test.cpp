#include "platform/name_mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "testkit/temp_folder.h"

namespace fs = std::filesystem;
using skelbo2::platform::FoldName;
using skelbo2::platform::MapName;

namespace {

class NameMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("22/03");
    fs::create_directories(drive_c_.path() / "Program Files" / "DibalCOM");
    std::ofstream("FIRMA.DBF") << "x";
    std::ofstream("22/03/AS.NTX") << "x";
    std::ofstream("dibal.old") << "x";
    vars_["SKELBO2_DRIVE_C"] = drive_c_.path().string();
    vars_["HOME"] = "/home/kasia";
  }
  skelbo2::platform::EnvLookup Env() {
    return [this](std::string_view n) -> std::optional<std::string> {
      auto it = vars_.find(std::string(n));
      if (it == vars_.end()) return std::nullopt;
      return it->second;
    };
  }
  // The company folder is the current directory; drive C: is a folder of its own.
  skelbo2::testkit::TempFolder company_{"skelbo2-names", skelbo2::testkit::TempFolder::Enter::kYes};
  skelbo2::testkit::TempFolder drive_c_{"skelbo2-drive-c"};
  std::map<std::string, std::string> vars_;
};

TEST_F(NameMappingTest, MapsProgramNamesToExistingHostPaths) {
  const std::string c = drive_c_.path().string();
  struct Case {
    const char* name;
    std::string want;
  } cases[] = {
      {"firma.dbf", "FIRMA.DBF"},                      // made on Windows in upper case
      {"FIRMA.DBF", "FIRMA.DBF"},
      {"  firma.dbf  ", "FIRMA.DBF"},                  // outer blanks trimmed
      {"22\\03\\as.ntx", "22/03/AS.NTX"},
      {"22\\03\\AS.DBF", "22/03/as.dbf"},              // missing file: lower case
      {"DIBAL.OLD", "dibal.old"},
      {"DIBALRMS\\TX.TXT", "dibalrms/tx.txt"},         // missing folder and file
      {"C:\\Program Files\\DibalCOM\\TX.TXT", c + "/Program Files/DibalCOM/tx.txt"},
      {"c:\\PROGRAM FILES\\dibalcom", c + "/Program Files/DibalCOM"},
      {"C:\\Program Files\\New Folder\\X.TXT", c + "/Program Files/new folder/x.txt"},
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(MapName(k.name, Env()), k.want) << "name: [" << k.name << "]";
}

// Names with Polish letters: the program's code page 852 bytes are UTF-8 on
// disk, as a Windows station and a Samba share (unix charset UTF-8) have them;
// such a name is found by its 852 name in any letter case, and so is an old
// name a former build stored as raw 852 bytes.
TEST_F(NameMappingTest, PolishLettersAreUtf8OnDiskAndFoundInAnyCase) {
  const std::string c = drive_c_.path().string();
  // Made by other tools, as a Windows station over Samba makes them.
  std::ofstream("Sprzeda\u017c.TXT") << "x";
  fs::create_directories("\u0141\u00d3D\u0179");  // "ŁÓDŹ"
  std::ofstream("\u0141\u00d3D\u0179/ZA\u017b\u00d3\u0141\u0106.TXT") << "x";
  fs::create_directories(drive_c_.path() / "Program Files" / "Wa\u017cne");
  // Left by an older build: raw 852 bytes.
  std::ofstream("wa\xBEny.dbf") << "x";
  // The same name twice: an exact one (raw) after one in other letter case.
  std::ofstream("B\u0104.TXT") << "x";
  std::ofstream("b\xA5.txt") << "x";
  struct Case {
    const char* name;  // code page 852
    std::string want;  // host path
  } cases[] = {
      {"Sprzeda\xBE.TXT", "Sprzeda\u017c.TXT"},
      {"sprzeda\xBE.txt", "Sprzeda\u017c.TXT"},
      {"SPRZEDA\xBD.TXT", "Sprzeda\u017c.TXT"},  // a Polish capital where the disk has the small one
      {"\x9D\xE0" "D\x8D\\za\xBE\xA2\x88\x86.txt", "\u0141\u00d3D\u0179/ZA\u017b\u00d3\u0141\u0106.TXT"},
      {"\x88\xA2" "d\xAB\\ZA\xBD\xE0\x9D\x8F.TXT", "\u0141\u00d3D\u0179/ZA\u017b\u00d3\u0141\u0106.TXT"},
      {"\x88\xA2" "d\xAB\\nowy.txt", "\u0141\u00d3D\u0179/nowy.txt"},
      {"C:\\Program Files\\WA\xBDNE\\TX.TXT", c + "/Program Files/Wa\u017cne/tx.txt"},
      {"wa\xBEny.dbf", "wa\xBEny.dbf"},  // old raw names are still found
      {"WA\xBDNY.DBF", "wa\xBEny.dbf"},
      {"b\xA5.txt", "b\xA5.txt"},  // equal byte for byte comes first
      // New names: ASCII letters lowered, Polish letters as typed, in UTF-8.
      {"Nowa \xA8\xA9.TXT", "nowa \u0118\u0119.txt"},
      {"PDF\\Faktura \xA5\x86.PDF", "pdf/faktura \u0105\u0107.pdf"},
  };
  for (const Case& k : cases) EXPECT_EQ(MapName(k.name, Env()), k.want) << "name: [" << k.name << "]";
}

TEST(NameMapping, NamesBetweenCodePage852AndTheHost) {
  struct Case {
    std::string cp852;
    std::string host;
  } cases[] = {
      {"FIRMA.DBF", "FIRMA.DBF"},
      {"\xA4\xA5\x8F\x86\xA8\xA9\x9D\x88\xE3\xE4\xE0\xA2\x97\x98\x8D\xAB\xBD\xBE",
       "\u0104\u0105\u0106\u0107\u0118\u0119\u0141\u0142\u0143\u0144\u00d3\u00f3\u015a\u015b\u0179\u017a\u017b\u017c"},
      {"\xC9\xCD\xBB \xF5", "\u2554\u2550\u2557 \u00a7"},  // a box corner, a section sign
      {"a\x01" "b", "a\x01" "b"},  // control bytes stay bytes
  };
  for (const Case& k : cases) {
    EXPECT_EQ(skelbo2::platform::NameToHost(k.cp852), k.host) << k.cp852;
    EXPECT_EQ(skelbo2::platform::NameFromHost(k.host), k.cp852) << k.host;
  }
  // Not UTF-8: an old build's raw 852 bytes, back as they are.
  for (std::string raw : {"wa\xBEny.dbf", "\xA5", "\xE4\xA4"}) EXPECT_EQ(skelbo2::platform::NameFromHost(raw), raw);
  // A character the code page lacks, or a control byte's PC glyph, is no name
  // the program can type: "?" as on Windows.
  EXPECT_EQ(skelbo2::platform::NameFromHost("\u03a9mega \u263a.txt"), "?mega ?.txt");
}

TEST(NameMapping, CaseAndPatternsKnowThePolishLetters) {
  using skelbo2::platform::MatchesNamePattern;
  using skelbo2::platform::SameNameIgnoringCase;
  EXPECT_TRUE(SameNameIgnoringCase("\xBD\xE0\x9D\x8F.TXT", "\xBE\xA2\x88\x86.txt"));
  EXPECT_TRUE(SameNameIgnoringCase("\xA4\xA8\xE3\x97\x8D", "\xA5\xA9\xE4\x98\xAB"));
  EXPECT_FALSE(SameNameIgnoringCase("\xBD", "\xAB"));  // Ż is no Ź
  EXPECT_FALSE(SameNameIgnoringCase("\xBE", "z"));     // ż is no z
  EXPECT_FALSE(SameNameIgnoringCase("ab", "abc"));
  struct Case {
    const char* pattern;
    const char* name;
    bool want;
  } cases[] = {
      {"*.txt", "Sprzeda\xBE.TXT", true},
      {"sprzeda?.txt", "Sprzeda\xBE.TXT", true},  // "?" is one letter, a Polish one too
      {"SPRZEDA\xBD.*", "sprzeda\xBE.txt", true},
      {"\xBE*", "\xBD" "ABA", true},
      {"\xBE*", "\xAB" "aba", false},
      {"*", ".hidden", false},
      {".*", ".hidden", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"????", "abc", false},
      {"", "", true},
  };
  for (const Case& k : cases) EXPECT_EQ(MatchesNamePattern(k.pattern, k.name), k.want) << k.pattern << " " << k.name;
}

TEST_F(NameMappingTest, DriveLetters) {
  vars_.erase("SKELBO2_DRIVE_C");
  EXPECT_EQ(FoldName("C:\\X", Env()), "/home/kasia/.wine/drive_c/x");
  vars_["WINEPREFIX"] = "/opt/wine";
  EXPECT_EQ(FoldName("c:\\X", Env()), "/opt/wine/drive_c/x");
  vars_["SKELBO2_DRIVE_D"] = "/srv/shop/";
  EXPECT_EQ(FoldName("D:\\Firma\\AS.DBF", Env()), "/srv/shop/firma/as.dbf");
  EXPECT_EQ(FoldName("D:AS.DBF", Env()), "/srv/shop/as.dbf");
  // A drive nobody mapped can never be reached.
  EXPECT_EQ(FoldName("E:\\x", Env()).rfind("/dev/null/", 0), 0u);
}

TEST(NameMapping, LastComponentAndItsExtension) {
  struct Case {
    const char* name;
    size_t base, dot;
  } cases[] = {
      {"tx.txt", 0, 2},
      {"DIBALRMS\\TX.TXT", 9, 11},
      {"22/03/as", 6, std::string_view::npos},
      {"C:tx", 2, std::string_view::npos},
      {"rob.d\\wydruk", 6, std::string_view::npos},  // a dot in a folder is no extension
      {"a.b.c", 0, 3},
      {"dir\\", 4, std::string_view::npos},
      {"", 0, std::string_view::npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skelbo2::platform::BaseNameStart(c.name), c.base) << c.name;
    EXPECT_EQ(skelbo2::platform::ExtensionDot(c.name), c.dot) << c.name;
  }
}

}  // namespace
