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
