// Reading an NTX index: a B-tree of fixed-size keys that the suite's other
// programs keep up to date while we walk it.
//
// Block 0 (1024 bytes, little-endian numbers):
//   0   2  signature: bit 0 a FOR condition is stored, bit 5 (0x20) the table
//          uses the extended lock layout; usually 6/7 or 0x26/0x27; 64 or more
//          is not an index of this kind
//   2   2  version counter, bumped by every writer whenever it writes the header
//   4   4  offset of the root page
//   8   4  first free page
//   12  2  item size (key size + 8)
//   14  2  key size
//   16  2  key decimals
//   18  2  maximum keys per page
//   20  2  half of it
//   22 256 key expression, zero-terminated, first byte printable (> 31)
//   278 1  unique flag        280 1 descending flag
//   282 256 FOR condition     538 12 order name
// Every other 1024-byte block is a page:
//   0   2  k, the number of keys
//   2   2*(max+1)  offsets within the page of item 0 .. item max
//   item: child page offset (4, 0 in a leaf), record number (4), key
// Items 0..k-1 hold keys in ascending order (a descending index stores them
// already reversed); item k holds only the child with the keys after the last.
// The child of item i holds the keys before key i.
//
// Concurrency. Writers change pages and the header only while holding the
// index's read-lock byte(s) exclusively; readers take them shared around each
// step: in the default layout one byte at 1000000000, in the extended layout
// one byte drawn at random from the 65536 after 4294901759 (a writer locks all
// 65537). Under the lock we re-read the first 12 header bytes; a changed
// version counter or root means our cached pages and path are stale, so they
// are dropped and the current key is searched again from the root. Between
// steps nothing is locked: a walk over a changing index may see a record twice
// or miss one whose key moved, but never reads a half-written page. A table
// opened exclusively takes no index locks.
//
// Damaged files: every page is checked against the page size before use, the
// descent is bounded in depth, and failures are raised as "Corruption
// detected"; a step that cannot go on ends the walk.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/env.h"
#include "tables/engine_flags.h"
#include "tables/key_expr.h"

namespace skelbo2::tables {

inline constexpr size_t kNtxPageSize = 1024;

struct NtxHeader {
  uint16_t signature = 0;
  uint16_t version = 0;
  uint32_t root = 0;
  uint32_t free_page = 0;
  uint16_t item_size = 0;
  uint16_t key_size = 0;
  uint16_t key_decimals = 0;
  uint16_t max_keys = 0;
  uint16_t half_keys = 0;
  std::string key_expr;
  bool unique = false;
  bool descending = false;
  std::string for_expr;  // empty unless the signature says one is stored
  std::string order_name;

  bool extended_locks() const { return (signature & 0x20) != 0; }
};

// Parses and checks block 0. Empty when it is short, the signature is 64 or
// more, the key expression does not begin with a printable byte, or the sizes
// cannot describe a page.
std::optional<NtxHeader> ParseNtxHeader(std::string_view block0);

// The table side of a walk: the area's current record.
class IndexedRecord : public RecordView {
 public:
  virtual bool AtEnd() = 0;
  // Whether the record buffer was read from the file since the last positioning.
  virtual bool RecordWasRead() = 0;
  // Reads the current record from the file again.
  virtual void RereadRecord() = 0;
};

class NtxIndex {
 public:
  struct OpenResult {
    std::unique_ptr<NtxIndex> index;  // null when not opened
    bool sharing_conflict = false;    // another process holds the file (silent failure)
  };
  // Opens the index named name (the program's name, ".ntx" already added),
  // with the table's access and sharing, compiles its expressions against
  // schema and raises open and corruption errors (Retry repeats the open).
  // Its errors go through the engine's error path with flags.
  static OpenResult Open(platform::Env& env, EngineFlags& flags, const std::string& name, bool read_only,
                         bool shared, const ExprSchema& schema);

  const NtxHeader& header() const { return header_; }
  const std::string& name() const { return name_; }
  core::ValueKind key_kind() const { return key_kind_; }

  // Walk steps. Each runs under the read lock and answers the record number
  // stored with the key reached, whatever a damaged index stores there (0
  // too: the table decides whether it is one of its records), or nothing when
  // there is no key to reach (the walk has ended).
  std::optional<uint32_t> First();
  // The key after the current record's; the position is re-found first when
  // the index changed or the area moved.
  std::optional<uint32_t> Next(IndexedRecord& current);

  // The key bytes of a record, by the index's expression.
  std::string KeyOf(IndexedRecord& record) const;

  // Counters for tests and benchmarks.
  uint64_t page_reads() const { return page_reads_; }
  size_t cache_capacity() const { return cache_.size(); }

  NtxIndex(const NtxIndex&) = delete;
  NtxIndex& operator=(const NtxIndex&) = delete;
  ~NtxIndex();

 private:
  struct Page {
    uint32_t offset = 0;
    uint64_t last_use = 0;
    bool valid = false;
    std::array<char, kNtxPageSize> data{};
  };
  struct PathEntry {
    uint32_t page;
    uint16_t item;
  };
  struct Fault {};  // a raised failure that ends the step

  NtxIndex(EngineFlags& flags, std::unique_ptr<platform::File> file, std::string name, NtxHeader header,
           KeyExpr key_expr, bool shared);

  void Lock();
  void Unlock();
  void CheckHeader();
  const Page& Load(uint32_t offset);
  void Corrupt();  // raises the corruption error and throws Fault

  uint16_t Count(const Page& p) const;
  const char* Item(const Page& p, uint16_t i) const;
  uint32_t Child(const Page& p, uint16_t i) const;
  uint32_t RecNoAt(const Page& p, uint16_t i) const;
  std::string_view KeyAt(const Page& p, uint16_t i) const;
  int CompareKeys(std::string_view a, std::string_view b) const;

  void ClearPath();                      // an empty path, no page left yet
  void LeavePage();                      // pops the path's last page, which is done with
  void Descend(uint32_t offset);         // pushes the leftmost path below offset
  bool Settle();                         // pops finished pages; false when the path ran out
  bool Advance();                        // to the next key; false at the end
  void TakeCurrent();                    // remembers the key at the top of the path
  bool Seek(const std::string& key, uint32_t recno);
  bool Refind(IndexedRecord& current);

  template <typename StepFn>
  std::optional<uint32_t> RunStep(StepFn step);

  EngineFlags& flags_;  // the engine's, for its error path
  std::unique_ptr<platform::File> file_;
  std::string name_;
  NtxHeader header_;
  KeyExpr key_expr_;
  std::optional<KeyExpr> for_expr_;
  core::ValueKind key_kind_ = core::ValueKind::kText;
  bool shared_;
  uint64_t lock_offset_ = 0;
  bool locked_ = false;
  std::minstd_rand rng_;

  uint16_t seen_version_ = 0;
  uint32_t seen_root_ = 0;
  std::vector<std::unique_ptr<Page>> cache_;
  uint64_t use_clock_ = 0;
  const Page* last_hit_ = nullptr;
  uint64_t page_reads_ = 0;

  std::vector<PathEntry> path_;
  // Pages the walk has left since its path was last built afresh: a sound
  // tree never enters one of them again, nor a page already on the path. A
  // damaged tree that does (a child pointing back up, a page with two
  // parents) would walk the same keys over and over, without end.
  std::unordered_set<uint32_t> left_pages_;
  bool path_valid_ = false;
  std::string current_key_;
  uint32_t current_recno_ = 0;
};

}  // namespace skelbo2::tables
