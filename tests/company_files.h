// Test support: what the tests read back from a company directory, written
// out from the file formats themselves (not from the program's code): the
// station slots of firma.dbf and the records of the scale import file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_folder.h"

namespace skelbo2::testsupport {

// firma.dbf of the company directory, whatever the letter case on disk.
inline std::string CompanyTablePath(const std::string& dir) {
  return std::filesystem::exists(dir + "/firma.dbf") ? dir + "/firma.dbf" : dir + "/FIRMA.DBF";
}

inline uint64_t SlotsOffset() {
  auto fields = testkit::CompanyFields();
  return testkit::DbfRecordOffset(fields, 1) + testkit::DbfFieldOffset(fields, "ST");
}

// The ten characters of ST in the first record.
inline std::string ReadSlots(const std::string& dir) {
  return testkit::ReadFileBytes(CompanyTablePath(dir)).substr(SlotsOffset(), 10);
}

inline void WriteSlots(const std::string& dir, const std::string& st) {
  testkit::PatchFile(CompanyTablePath(dir), SlotsOffset(), st);
}

// One record of the standard layout (name padded to 24), CR LF included.
inline std::string StdRecord(const std::string& lookup, std::string name, const std::string& price,
                             bool dibal500 = false) {
  name.resize(24, ' ');
  return "02L200M00" + lookup + "000" + name + std::string(48, ' ') + "00" + price +
         std::string(32, '0') + (dibal500 ? "00" : "") + "\r\n";
}

// One record of the old layout: the "1" of its constant stands at offset 101.
inline std::string OldRecord(const std::string& lookup, std::string name, const std::string& price) {
  name.resize(24, ' ');
  return "02X100M00" + lookup + "000" + name + std::string(24, ' ') + price + std::string(31, '0') +
         "1" + std::string(22, '0') + std::string(6, ' ') + "\r\n";
}

// An assortment whose record order differs from its index order, with a
// deleted record, articles that are not exported (a 13-digit code, price 0,
// a negative price, a 6-character code) and prices on the edges.
inline std::vector<testkit::Article> MixedAssortment() {
  return {
      {"2812345", "Kie\x88" "basa \x98l\xA5ska", 8.5},
      {"2801234", "Ser \xBE\xA2\x88ty gouda", 12.35},
      {"2899999", "Twar\xA2g", 12.345},
      {"2800001", "Usuni\xA9ty", 1, /*deleted=*/true},
      {"5901234123457", "Mleko 3,2% 1l karton", 3.49},
      {"2800500", "Drogi \x97" "led\xAB", 10000.00},
      {"2800600", "Za darmo", 0},
      {"280060", "Sze\x98\x86" "cyfrowy", 1},
      {"2800700", "Ujemna", -1},
      {"2800002", "Grosz", 0.01},
      {"2800003", "Prawie", 9999.99},
  };
}

// The standard-layout export of MixedAssortment() in index order.
inline std::string MixedAssortmentExport(bool dibal500 = false) {
  return StdRecord("0002", "Grosz", "000001", dibal500) + StdRecord("0003", "Prawie", "999999", dibal500) +
         StdRecord("0500", "Drogi SledZ", "******", dibal500) +
         StdRecord("1234", "Ser ZOLty gouda", "001235", dibal500) +
         StdRecord("2345", "KieLbasa SlAska", "000850", dibal500) +
         StdRecord("9999", "TwarOg", "001235", dibal500);
}

}  // namespace skelbo2::testsupport
