// Test-only writer of NTX index files: a real B-tree of fixed-size keys in
// 1024-byte blocks, as the suite's programs write them.
//
// Block 0 is the header: signature (6; bit 0 set when a FOR condition is
// stored; 0x20 added for the extended lock layout), version counter, root
// page offset, first free page (always 0 here), item size (key size + 8), key
// size, key decimals, maximum keys per page, half of it, the key expression
// at 22 (zero-terminated), unique flag at 278, descending flag at 280, the
// FOR condition at 282, the order name at 538 (left zero).
//
// Every other block is a page: k (u16), the offset table of max + 1 u16
// entries (2 * max + 4, then each next one larger by the item size), and the
// items at those offsets: child page offset (u32, 0 in a leaf), record number
// (u32), key bytes. Item k carries only its child. Pages are written children
// first, so the root is the last block; all leaves lie at one depth, every
// page but an empty root holds at least one key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skelbo2::testkit {

struct NtxEntry {
  std::string key;  // exactly key_size bytes (use the helpers below)
  uint32_t recno;
};

struct NtxOptions {
  std::string key_expr{};       // e.g. "KOD13"
  int key_size = 13;
  int key_decimals = 0;
  int max_keys_per_page = 0;    // 0: as many as fit a 1024-byte page; small values give deep trees (at least 2)
  bool extended_locks = false;  // signature 0x26 instead of 0x06
  bool descending = false;      // keys are stored in reversed order (reading is always left to right)
  bool unique = false;          // sets the flag and keeps only the lowest record number of equal keys
  uint16_t version = 1;         // version counter in the header
  std::string for_expr{};       // FOR condition (sets signature bit 0) when not empty
};

// Sorts the entries (key bytes unsigned, then record number; keys reversed
// for a descending index) and builds the tree. Throws std::invalid_argument
// for a key of the wrong size or options that cannot make a page.
std::string NtxBytes(std::vector<NtxEntry> entries, const NtxOptions&);
void WriteNtx(const std::string& host_path, std::vector<NtxEntry> entries, const NtxOptions&);

// The maximum keys per page used when max_keys_per_page is 0: the largest
// even number whose offset table and max + 1 items fit in 1024 bytes.
int NtxDefaultMaxKeys(int key_size);

std::string NtxCharKey(std::string_view value, int key_size);          // padded with blanks / cut
std::string NtxNumKey(double value, int key_size, int key_decimals);  // the negative-number transform
std::string NtxDateKey(std::string_view yyyymmdd);                     // 8 bytes
std::string NtxLogicalKey(bool value);                                 // "T" / "F"

}  // namespace skelbo2::testkit
