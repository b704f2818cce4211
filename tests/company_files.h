// Test support: what the tests read back from a company directory, written
// out from the file formats themselves (not from the program's code): the
// station slots of firma.dbf and the records of the scale import file.
#pragma once

#include <filesystem>
#include <string>

#include "testkit/company.h"
#include "testkit/dbf_writer.h"

namespace skelbo2::testsupport {

// firma.dbf of the company directory, whatever the letter case on disk.
inline std::string FirmaPath(const std::string& dir) {
  return std::filesystem::exists(dir + "/firma.dbf") ? dir + "/firma.dbf" : dir + "/FIRMA.DBF";
}

inline uint64_t SlotsOffset() {
  auto fields = testkit::FirmaFields();
  return testkit::DbfRecordOffset(fields, 1) + testkit::DbfFieldOffset(fields, "ST");
}

// The ten characters of ST in the first record.
inline std::string ReadSlots(const std::string& dir) {
  return testkit::ReadFileBytes(FirmaPath(dir)).substr(SlotsOffset(), 10);
}

inline void WriteSlots(const std::string& dir, const std::string& st) {
  testkit::PatchFile(FirmaPath(dir), SlotsOffset(), st);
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

}  // namespace skelbo2::testsupport
