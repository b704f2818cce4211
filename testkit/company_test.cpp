/*
 * Checks the company builder and the sample assortment by reading the written files back as raw
 * bytes and walking the index with check::WalkNtx. Each fixture test gets a fresh temporary folder
 * whose company subfolder does not exist yet, so BuildCompany and TouchFile must create it.
 */
#include "testkit/company.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "testkit/ntx_tree_check.h"
#include "testkit/ntx_writer.h"
#include "testkit/temp_folder.h"

namespace skelbo2::testkit {
namespace {

namespace fs = std::filesystem;

class CompanyTest : public testing::Test {
 protected:
  // Field text of record n, read straight from the bytes.
  static std::string Field(const std::string& table, const std::vector<DbfField>& fields,
                           uint32_t n, const std::string& name) {
    for (const auto& f : fields) {
      if (f.name == name)
        return table.substr(DbfRecordOffset(fields, n) + DbfFieldOffset(fields, name),
                            static_cast<size_t>(f.length));
    }
    ADD_FAILURE() << "no field " << name;
    return "";
  }

  TempFolder temp_{"skelbo2-company"};
  // Not there yet: the company is built into a folder of its own making.
  const fs::path dir_ = temp_.path() / "company";
};

TEST_F(CompanyTest, WritesCompanyTableAndIndexedAssortment) {
  // The codes sort as 2800001, 2801234, 5900000000017, so the index must list records 3, 1, 2 even
  // though record 3 is deleted.
  const std::vector<Article> articles = {{"2801234", "Ser \xBE\xA2\x88ty gouda", 12.35},
                                         {"5900000000017", "Mleko", 2.99},
                                         {"2800001", "Stary", 1.00, true}};
  const std::string period =
      BuildCompany(dir_.string(), {.st = "1000000000", .bmr = "03/22"}, articles);
  EXPECT_EQ(fs::path(period), dir_ / "22" / "03");

  const std::string company = ReadFileBytes((dir_ / "firma.dbf").string());
  EXPECT_EQ(check::U32(company, 4), 1u);
  EXPECT_EQ(Field(company, CompanyFields(), 1, "ST"), "1000000000");
  EXPECT_EQ(Field(company, CompanyFields(), 1, "BMR"), "03/22");

  const std::string as = ReadFileBytes((dir_ / "22/03/as.dbf").string());
  const auto fields = AssortmentFields();
  // Character fields are padded with blanks: the seven-digit code fills 7 of the 13 bytes of
  // KOD13.
  EXPECT_EQ(Field(as, fields, 1, "KOD13"), "2801234      ");
  EXPECT_EQ(Field(as, fields, 1, "NAZWA").substr(0, 16), "Ser \xBE\xA2\x88ty gouda ");
  // Money writes the price right-aligned in ten places with two decimals.
  EXPECT_EQ(Field(as, fields, 1, "CENA2"), "     12.35");
  // The deletion mark is the first byte of the record.
  EXPECT_EQ(as[DbfRecordOffset(fields, 3)], '*');
  EXPECT_EQ(as.back(), '\x1A');

  const auto w = check::WalkNtx(ReadFileBytes((dir_ / "22/03/as.ntx").string()));
  EXPECT_EQ(w.key_expr, "KOD13");
  std::vector<uint32_t> order;
  for (const auto& item : w.items) order.push_back(item.second);
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 1, 2}));  // deleted records stay in the index
}

TEST_F(CompanyTest, UpperCaseNamesDeepIndexAndNoIndex) {
  const auto articles = SampleArticles(120, 5);
  BuildCompany(dir_.string(),
               {.bmr = "12/25", .max_keys_per_page = 4, .extended_locks = true, .upper_case_names = true},
               articles);
  EXPECT_TRUE(fs::exists(dir_ / "FIRMA.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "25/12/AS.DBF"));
  const auto w = check::WalkNtx(ReadFileBytes((dir_ / "25/12/AS.NTX").string()));
  EXPECT_EQ(w.signature, 0x26u);
  EXPECT_EQ(w.items.size(), 120u);
  // The test expects four keys per page to push 120 keys into a tree at least three levels deep.
  EXPECT_GE(w.depth, 3);

  fs::remove_all(dir_);
  // With default options, period 03/22 maps to folder 22/03, and with with_index off no .ntx file
  // is written.
  BuildCompany(dir_.string(), {.with_index = false}, articles);
  EXPECT_TRUE(fs::exists(dir_ / "22/03/as.dbf"));
  EXPECT_FALSE(fs::exists(dir_ / "22/03/as.ntx"));
  // A BMR of four characters fails in PeriodDir, before BuildCompany creates any folder or file.
  EXPECT_THROW(BuildCompany(dir_.string(), {.bmr = "03/2"}, articles), std::invalid_argument);
}

TEST(SampleArticles, DeterministicAndRealistic) {
  const auto a = SampleArticles(400, 1);
  ASSERT_EQ(a.size(), 400u);
  const auto b = SampleArticles(400, 1);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].code, b[i].code);
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].price, b[i].price);
  }
  // Different seeds should already differ in the first two codes.
  EXPECT_NE(SampleArticles(50, 2)[0].code + SampleArticles(50, 2)[1].code,
            SampleArticles(50, 3)[0].code + SampleArticles(50, 3)[1].code);

  int weighable = 0, ean = 0, deleted = 0, free = 0, dear = 0, gouda = 0;
  std::set<std::string> lookups;
  for (const auto& art : a) {
    // Each name must fit the 40-byte NAZWA field.
    EXPECT_LE(art.name.size(), 40u);
    if (art.code.rfind("28", 0) == 0) {
      ASSERT_EQ(art.code.size(), 7u) << art.code;
      // Characters 4 to 7 of a weighable code are its look-up number, which must not repeat.
      EXPECT_TRUE(lookups.insert(art.code.substr(3, 4)).second) << "look-up number twice";
      ++weighable;
    } else {
      ASSERT_EQ(art.code.size(), 13u) << art.code;
      ++ean;
    }
    deleted += art.deleted;
    // In 400 items the fixed positions in SampleArticles guarantee each count: deleted at i % 20
    // == 7, price 0 at i % 25 == 3, and 10000 or more at i % 97 == 11.
    free += art.price == 0;
    dear += art.price >= 10000.0;
    gouda += art.name.find("\xBE\xA2\x88") != std::string::npos;
  }
  EXPECT_GT(weighable, ean);
  EXPECT_GT(ean, 0);
  EXPECT_GT(deleted, 0);
  EXPECT_GT(free, 0);
  EXPECT_GT(dear, 0);
  EXPECT_GT(gouda, 0);
}

TEST_F(CompanyTest, TouchFileCreatesAnEmptyMarkerAndKeepsAnExistingOne) {
  TouchFile((dir_ / "DIBAL.OLD").string());
  EXPECT_EQ(fs::file_size(dir_ / "DIBAL.OLD"), 0u);
  WriteFileBytes((dir_ / "kopia.txt").string(), "x");
  TouchFile((dir_ / "kopia.txt").string());
  // TouchFile opens the file in append mode, so the existing byte stays.
  EXPECT_EQ(ReadFileBytes((dir_ / "kopia.txt").string()), "x");
}

}  // namespace
}  // namespace skelbo2::testkit
