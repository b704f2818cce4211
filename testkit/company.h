// Test-only builder of a company directory: firma.dbf with its one record
// (station slots ST, working period BMR) and the period directory with the
// assortment table as.dbf and its index as.ntx on KOD13. Also a deterministic,
// realistic assortment for tests and the demo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/dbf_writer.h"

namespace skelbo2::testkit {

struct Article {
  std::string code{};
  std::string name{};  // code page 852 bytes
  double price = 0;
  bool deleted = false;
};

struct CompanyOptions {
  std::string st = "0000000000";  // firma->ST (C10)
  std::string bmr = "03/22";      // firma->BMR: period directory is chars 4,5 \ chars 1,2 -> 22\03 (host: 22/03)
  bool with_index = true;         // write as.ntx on KOD13 (key expression "KOD13", key size 13)
  int max_keys_per_page = 0;
  bool extended_locks = false;
  bool upper_case_names = false;  // create FIRMA.DBF, 22/03/AS.DBF ... as a Windows machine would
};

// Writes <dir>/firma.dbf, <dir>/22/03/as.dbf (KOD13 C13, NAZWA C40, CENA2
// N10.2, JM C3, VAT N5.2, CENA1 N10.2, DATA D) and <dir>/22/03/as.ntx
// (record i holds articles[i - 1]; the index holds every record, deleted ones
// too). Creates missing folders. Returns the host path of the period
// directory. Throws std::invalid_argument for a BMR shorter than 5 characters.
std::string BuildCompany(const std::string& dir, const CompanyOptions&,
                         const std::vector<Article>&);

// Field lists of the two tables as BuildCompany writes them.
std::vector<DbfField> CompanyFields();
std::vector<DbfField> AssortmentFields();

// The period directory of a BMR as a relative host path: "03/22" -> "22/03".
std::string PeriodDir(const std::string& bmr);

// A deterministic realistic assortment: Polish names in code page 852,
// mostly weighable articles ("28" + 5 digits, unique look-up numbers), some
// 13-digit EAN ones, some deleted, some with price 0, a few at 10000.00 or
// more, in no particular code order. The same count and seed give the same list.
std::vector<Article> SampleArticles(int count, uint32_t seed = 1);

// Creates an empty marker file (and its folders); an existing file is kept.
void TouchFile(const std::string& host_path);

}  // namespace skelbo2::testkit
