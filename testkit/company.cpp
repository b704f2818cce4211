#include "testkit/company.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "testkit/ntx_writer.h"

namespace skelbo2::testkit {
namespace {

std::string Money(double value, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.2f", width, value);
  return buf;
}

// Article names in code page 852 (written with escapes so the bytes do not
// depend on this file's encoding): 0xA5 ą, 0x86 ć, 0xA9 ę, 0x88 ł, 0xE4 ń,
// 0xA2 ó, 0x98 ś, 0xAB ź, 0xBE ż, 0x9D Ł, 0x97 Ś, 0xBD Ż, 0x8D Ź, 0xE0 Ó.
const char* const kWeighableNames[] = {
    "Ser \xBE\xA2\x88ty gouda",
    "Ser \xBE\xA2\x88ty edamski",
    "Szynka wiejska w\xA9" "dzona",
    "Kie\x88" "basa krakowska sucha",
    "Kie\x88" "basa \x98l\xA5ska",
    "Boczek w\xA9" "dzony parzony",
    "Pol\xA9" "dwica sopocka",
    "Schab pieczony z \xBE" "urawin\xA5",
    "Kaszanka gryczana",
    "Pasztet drobiowy wiede\xE4" "ski",
    "Twar\xA2g p\xA2\x88t\x88usty",
    "\x8D" "r\xA2" "d\x88" "o wiejskie - mi\xA9so mielone",
    "\xBD" "eberka wieprzowe",
    "\x9D" "opatka wieprzowa b/k",
    "Filet z piersi kurczaka",
    "Udziec indyczy",
    "Kark\xA2wka wieprzowa",
    "Dorsz \x98wie\xBE" "y filet",
    "\x97" "led\xAB w oleju",
    "Pomidory malinowe",
    "Ziemniaki m\x88ode",
    "Jab\x88ka Ligol",
    "Gruszki konferencja",
    "\x97liwki w\xA9gierki",
    "Cukierki kr\xA2wki mleczne",
    "Orzechy w\x88oskie \x88uskane",
    "Ser twarogowy \xA2semka",
    "Kurczak zagrodowy ca\x88y",
    "Mi\xA9so gulaszowe wo\x88owe",
    "Pierogi ruskie na wag\xA9",
};

const char* const kPieceNames[] = {
    "Mleko 3,2% 1l karton",
    "Mas\x88o ekstra 82% 200g",
    ("Chleb \xBE" "ytni 500g"),  // one name in two literals
    "Woda mineralna niegazowana 1,5l",
    "Sok jab\x88kowy 100% 1l",
    "Jogurt naturalny 400g",
    "\x97mietana 18% 400g",
    "Kawa mielona 250g",
    "Herbata czarna 100 torebek",
    "Czekolada gorzka 100g",
    "M\xA5ka pszenna typ 450 1kg",
    "Cukier bia\x88y 1kg",
    "Olej rzepakowy 1l",
    "Ekspres do kawy ci\x98nieniowy",
    "Rower miejski damski",
};

}  // namespace

std::vector<DbfField> CompanyFields() {
  return {{"ST", 'C', 10}, {"BMR", 'C', 5}, {"NAZWA", 'C', 40}, {"MIASTO", 'C', 20}};
}

std::vector<DbfField> AssortmentFields() {
  return {{"KOD13", 'C', 13}, {"NAZWA", 'C', 40},  {"CENA2", 'N', 10, 2}, {"JM", 'C', 3},
          {"VAT", 'N', 5, 2}, {"CENA1", 'N', 10, 2}, {"DATA", 'D', 8}};
}

std::string PeriodDir(const std::string& bmr) {
  if (bmr.size() < 5) throw std::invalid_argument("BMR needs five characters");
  return bmr.substr(3, 2) + "/" + bmr.substr(0, 2);
}

std::string BuildCompany(const std::string& dir, const CompanyOptions& opt,
                         const std::vector<Article>& articles) {
  namespace fs = std::filesystem;
  const std::string period = PeriodDir(opt.bmr);
  const auto name = [&](const char* lower, const char* upper) {
    return std::string(opt.upper_case_names ? upper : lower);
  };
  const fs::path root(dir);
  const fs::path period_path = root / period;
  fs::create_directories(period_path);

  WriteDbf((root / name("firma.dbf", "FIRMA.DBF")).string(), CompanyFields(),
           {DbfRow{{opt.st, opt.bmr, "Sklep Spo\x88" "eczny \"Spo\x88" "em\"", "Przemy\x98l"}}});

  std::vector<DbfRow> rows;
  std::vector<NtxEntry> keys;
  rows.reserve(articles.size());
  for (size_t i = 0; i < articles.size(); ++i) {
    const Article& a = articles[i];
    const bool by_weight = a.code.rfind("28", 0) == 0;
    rows.push_back(DbfRow{{a.code, a.name, Money(a.price, 10), by_weight ? "kg" : "szt",
                           " 5.00", Money(a.price * 0.8, 10), "20260105"},
                          a.deleted});
    keys.push_back({NtxCharKey(a.code, 13), static_cast<uint32_t>(i + 1)});
  }
  WriteDbf((period_path / name("as.dbf", "AS.DBF")).string(), AssortmentFields(), rows);

  if (opt.with_index) {
    NtxOptions index_options;
    index_options.key_expr = "KOD13";
    index_options.key_size = 13;
    index_options.max_keys_per_page = opt.max_keys_per_page;
    index_options.extended_locks = opt.extended_locks;
    WriteNtx((period_path / name("as.ntx", "AS.NTX")).string(), std::move(keys), index_options);
  }
  return period_path.string();
}

std::vector<Article> SampleArticles(int count, uint32_t seed) {
  // std::mt19937 gives the same numbers everywhere; the standard
  // distributions do not, so only raw draws are used.
  std::mt19937 rng(seed);
  const auto below = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };

  // Look-up numbers (code characters 4 to 7) are unique, as the scale keys
  // its items by them.
  std::vector<uint32_t> plu(10000);
  for (uint32_t i = 0; i < plu.size(); ++i) plu[i] = i;
  for (size_t i = plu.size() - 1; i > 0; --i) std::swap(plu[i], plu[below(static_cast<uint32_t>(i + 1))]);

  std::vector<Article> out;
  out.reserve(static_cast<size_t>(std::max(count, 0)));
  size_t next_plu = 0;
  for (int i = 0; i < count; ++i) {
    Article a;
    const bool weighable = below(100) < 70 && next_plu < plu.size();
    char code[16];
    if (weighable) {
      // "28", a digit that is not used by the scale, the look-up number.
      std::snprintf(code, sizeof code, "28%u%04u", below(10), plu[next_plu++]);
      a.name = kWeighableNames[below(std::size(kWeighableNames))];
      const uint32_t zloty = 3 + below(87);
      static const uint32_t kCents[] = {99, 49, 0, 29, 79, 50, 35};
      a.price = zloty + kCents[below(std::size(kCents))] / 100.0;
    } else {
      // EAN-13 of a Polish producer (590), with its check digit.
      std::string ean = "590";
      for (int d = 0; d < 9; ++d) ean += static_cast<char>('0' + below(10));
      int sum = 0;
      for (int d = 0; d < 12; ++d) sum += (ean[d] - '0') * (d % 2 == 0 ? 1 : 3);
      ean += static_cast<char>('0' + (10 - sum % 10) % 10);
      std::snprintf(code, sizeof code, "%s", ean.c_str());
      a.name = kPieceNames[below(std::size(kPieceNames))];
      a.price = 1 + below(40) + below(100) / 100.0;
    }
    a.code = code;
    // Fixed positions make sure a list of a few dozen has every kind.
    if (i % 20 == 7) a.deleted = true;
    if (i % 25 == 3) a.price = 0;
    if (i % 97 == 11) a.price = 10000.00 + below(5) * 2499.99;
    out.push_back(std::move(a));
  }
  return out;
}

void TouchFile(const std::string& host_path) {
  const std::filesystem::path p(host_path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::app);
  if (!out) throw std::runtime_error("cannot create " + host_path);
}

}  // namespace skelbo2::testkit
