// The program on damaged or unusual company directories: whatever the tables
// hold, it ends by itself with exit code 0, says why when it cannot export,
// and leaves no slot of its own marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "console/console.h"
#include "console/error_report.h"
#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "testkit/le_bytes.h"
#include "testkit/ntx_writer.h"
#include "tests/company_files.h"
#include "tests/station_fixture.h"

namespace skelbo2 {
namespace {

class RobustnessTest : public testsupport::StationTest {
 protected:
  // Esc whenever the viewer waits; every row 17 (the message window's text
  // row) seen while the program paused.
  void Watch() {
    screen().SetIdleHook([this] {
      if (screen().RowUtf8(24).find("Esc-Wyjscie") == std::string::npos) return;
      ++viewer_shown_;
      screen().PushKey(console::key::kEsc);
    });
    screen().SetWaitHook([this](double) { paused_rows_.push_back(screen().RowUtf8(17)); });
  }
  bool SawPaused(const std::string& text) {
    for (const auto& r : paused_rows_)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  std::string Read(const std::string& rel) { return testkit::ReadFileBytes(Path(rel)); }

  int viewer_shown_ = 0;
  bool cut_shown_aside_ = false;
  std::vector<std::string> paused_rows_;
};

TEST_F(RobustnessTest, DamagedTablesEndTheRunCleanly) {
  using testkit::DbfField;
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> damage;  // dir ends in "/"
    const char* message;           // shown for a second, "" when none
    bool exported;                 // the viewer was shown and the copy made
    std::vector<int> error_codes;  // subcodes raised (each answered "Default")
  };
  const std::vector<Case> cases = {
      {"ST narrower than ten characters",
       [](const std::string& d) {
         testkit::WriteDbf(d + ("firma.dbf"), {{"ST", 'C', 3}, {"BMR", 'C', 5}}, {{{"010", "03/22"}}});
       },
       "", true, {}},
      {"no ST field",
       [](const std::string& d) { testkit::WriteDbf(d + ("firma.dbf"), {{"BMR", 'C', 5}}, {{{"03/22"}}}); },
       "", true, {}},
      {"BMR narrower than five characters",
       [](const std::string& d) {
         testkit::WriteDbf(d + ("firma.dbf"), {{"ST", 'C', 10}, {"BMR", 'C', 4}}, {{{"0000000000", "0322"}}});
       },
       "Plik 2\\03\\as niedostepny", false, {}},
      {"no BMR field",
       [](const std::string& d) { testkit::WriteDbf(d + ("firma.dbf"), {{"ST", 'C', 10}}, {{{"0000000000"}}}); },
       "niedostepny", false, {}},
      {"assortment without CENA2 and NAZWA",
       [](const std::string& d) {
         testkit::WriteDbf(d + ("22/03/as.dbf"), {{"KOD13", 'C', 13}}, {{{"2801234"}}, {{"2801235"}}});
         std::filesystem::remove(d + ("22/03/as.ntx"));
       },
       "", true, {1003, 1003}},  // the missing index, then CENA2 reported once
      {"index file of garbage",
       [](const std::string& d) { testkit::WriteFileBytes(d + ("22/03/as.ntx"), std::string(1024, '\x7f')); },
       "", true, {1012}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Path("dibalrms"));
    std::filesystem::remove_all(Path("drive_c"));
    std::filesystem::create_directories(Path("drive_c"));
    testkit::BuildCompany(dir_, {}, testsupport::MixedAssortment());
    c.damage(dir_ + "/");
    errors_.clear();
    paused_rows_.clear();
    viewer_shown_ = 0;
    Watch();
    EXPECT_EQ(RunMain(), 0);
    if (*c.message) {
      EXPECT_TRUE(SawPaused(c.message));
    }
    EXPECT_EQ(viewer_shown_, c.exported ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(Path("drive_c/program files/dibalcom/tx.txt")), c.exported);
    std::vector<int> codes;
    for (const auto& e : errors_) codes.push_back(e.subcode);
    EXPECT_EQ(codes, c.error_codes);
    // Nothing of this run stays open, nothing of its slot stays marked.
    EXPECT_EQ(tables::Areas().At(2), nullptr);
    tables::Areas().CloseAll();
    std::string company = Read("firma.dbf");
    EXPECT_EQ(company.find('1', testkit::DbfHeaderLength(2)), std::string::npos) << company;
  }
}

// An assortment damaged so that part of it cannot be reached must never
// reach the scales as if it were whole: a header that does not fit its file
// is corruption at open (the alert, then the table is unavailable); a walk
// cut at a key pointing past the table gives a report that is shown but not
// copied. The damaged files are left as they are.
TEST_F(RobustnessTest, DamagedAssortmentIsNeverCopiedToTheScales) {
  const std::vector<testkit::Article> articles = testkit::SampleArticles(40);
  std::vector<std::string> codes;
  for (const auto& a : articles) codes.push_back(a.code);
  std::sort(codes.begin(), codes.end());
  const std::string table = Path("22/03/as.dbf"), index = Path("22/03/as.ntx");
  // The fifth key in index order is given another record number.
  auto key_points_at = [&](uint32_t recno) {
    return [&, recno] {
      const size_t key = Read("22/03/as.ntx").find(testkit::NtxCharKey(codes[4], 13));
      ASSERT_NE(key, std::string::npos);
      std::string number(4, '\0');
      testkit::PutU32(number, 0, recno);
      testkit::PatchFile(index, key - 4, number);  // an item: child, record number, key
    };
  };
  auto header_length = [&](uint32_t length) {
    return [&, length] {
      std::string number(2, '\0');
      testkit::PutU16(number, 0, length);
      testkit::PatchFile(table, 8, number);
    };
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
    bool corrupt;  // reported at open; otherwise the walk is cut
  };
  const Case cases[] = {
      {"as.dbf cut to half its size",
       [&] { testkit::TruncateFile(table, std::filesystem::file_size(table) / 2); }, false},
      {"a key pointing at record 500 of 40", key_points_at(500), false},
      {"a key with record number 0", key_points_at(0), false},
      {"header length 65535", header_length(0xFFFF), true},
      {"header too short for its descriptors", header_length(32 + 3 * 32 + 2), true},
  };
  console::InstallErrorReport("skelbo2");
  std::vector<std::string> alerts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Path("dibalrms"));
    std::filesystem::remove_all(Path("drive_c"));
    std::filesystem::create_directories(Path("drive_c"));
    testkit::BuildCompany(dir_, {}, articles);
    c.damage();
    const std::string dbf = Read("22/03/as.dbf"), ntx = Read("22/03/as.ntx");
    alerts.clear();
    paused_rows_.clear();
    viewer_shown_ = 0;
    Watch();  // its pauses; the viewer and the alerts are answered here
    screen().SetIdleHook([this, &alerts] {
      if (screen().RowUtf8(24).find("Esc-Wyjscie") != std::string::npos) {
        ++viewer_shown_;
        cut_shown_aside_ = !std::filesystem::exists(Path("dibalrms/tx.txt")) &&
                           std::filesystem::exists(Path("dibalrms/tx01.cut"));
        screen().PushKey(console::key::kEsc);
      } else if (screen().ScreenUtf8().find(" Default ") != std::string::npos) {
        alerts.push_back(screen().ScreenUtf8());
        screen().PushKey('d');
      }
    });
    EXPECT_EQ(RunMain(), 0);
    if (c.corrupt) {
      // One alert: a damaged table is damaged, trying it again finds the same.
      EXPECT_EQ(alerts.size(), 1u);
      for (const auto& a : alerts)
        EXPECT_NE(a.find("Error DBFNTX/1012  Corruption detected: 22\\03\\as.dbf"), std::string::npos) << a;
      EXPECT_TRUE(SawPaused("Plik 22\\03\\as niedostepny"));
      EXPECT_EQ(viewer_shown_, 0);
    } else {
      EXPECT_EQ(alerts.size(), 0u) << (alerts.empty() ? "" : alerts.front());
      EXPECT_TRUE(SawPaused("Plik TX.TXT niekompletny - nie skopiowano"));
      EXPECT_EQ(viewer_shown_, 1);
      // Shown from the station's own name, never from DIBALRMS\TX.TXT, where
      // another station would take it; gone once the station is done.
      EXPECT_TRUE(cut_shown_aside_);
      EXPECT_FALSE(std::filesystem::exists(Path("dibalrms/tx.txt")));
      EXPECT_FALSE(std::filesystem::exists(Path("dibalrms/tx01.cut")));
    }
    const std::string scales = Path("drive_c/program files/dibalcom");
    EXPECT_TRUE(!std::filesystem::exists(scales) || std::filesystem::is_empty(scales));
    EXPECT_EQ(Read("22/03/as.dbf"), dbf);
    EXPECT_EQ(Read("22/03/as.ntx"), ntx);
    EXPECT_EQ(testsupport::ReadSlots(dir_), "0000000000");
    tables::Areas().CloseAll();
  }
}

}  // namespace
}  // namespace skelbo2
