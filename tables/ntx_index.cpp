/*
 * Walks an NTX index file in key order while other processes may rewrite it, and returns the
 * record number stored with each key. Open reads and checks block 0, then compiles the key and FOR
 * expressions. Each public step (First, Next) runs inside RunStep. RunStep takes the read lock,
 * rereads the header, runs the step and releases the lock. The walk's position is a root-to-leaf
 * path of (page, item) pairs over a small page cache. When the header shows another writer's
 * change, the cache and path are dropped and Refind searches the position again from the root.
 */
#include "tables/ntx_index.h"

#include <algorithm>
#include <cstring>

#include "core/asking_again.h"
#include "platform/lock_offsets.h"
#include "tables/bytes.h"
#include "tables/table_errors.h"

namespace skelbo2::tables {
namespace {

// The cache starts with 32 empty pages and only grows, 16 at a time, when every page in it is
// pinned by the current path.
constexpr size_t kInitialCachePages = 32;
constexpr size_t kCacheGrowth = 16;
// No real tree comes near this depth; a deeper path means pages that point
// back at their ancestors.
constexpr size_t kMaxDepth = 64;

// Takes a fixed-width field and keeps what comes before its first zero byte, or the whole field if
// it has none.
std::string ZeroTerminated(std::string_view block, size_t at, size_t width) {
  std::string_view s = block.substr(at, width);
  size_t end = s.find('\0');
  return std::string(s.substr(0, end));
}

}  // namespace

std::optional<NtxHeader> ParseNtxHeader(std::string_view b) {
  if (b.size() < kNtxPageSize) return std::nullopt;
  NtxHeader h;
  const char* p = b.data();
  h.signature = bytes::Le16(p);
  // Signatures of 64 and above are rejected before any other field is read.
  if (h.signature >= 64) return std::nullopt;
  h.version = bytes::Le16(p + 2);
  h.root = bytes::Le32(p + 4);
  h.free_page = bytes::Le32(p + 8);
  h.item_size = bytes::Le16(p + 12);
  h.key_size = bytes::Le16(p + 14);
  h.key_decimals = bytes::Le16(p + 16);
  h.max_keys = bytes::Le16(p + 18);
  h.half_keys = bytes::Le16(p + 20);
  // The key expression's first byte must be printable; an empty or binary field means this is not
  // an index.
  if (static_cast<unsigned char>(p[22]) <= 31) return std::nullopt;
  h.key_expr = ZeroTerminated(b, 22, 256);
  h.unique = p[278] != 0;
  h.descending = p[280] != 0;
  // The FOR condition is read only when signature bit 0 is set and the field starts printable, so
  // for_expr stays empty otherwise.
  if ((h.signature & 1) && static_cast<unsigned char>(p[282]) > 31) h.for_expr = ZeroTerminated(b, 282, 256);
  if (static_cast<unsigned char>(p[538]) > 20) h.order_name = ZeroTerminated(b, 538, 12);
  // The sizes must describe a page: an offset table of max + 1 entries and at
  // least one item after it.
  if (h.key_size == 0 || h.max_keys == 0) return std::nullopt;
  // Example: with key_size 13, max_keys 4 needs 2 + 10 + 13 + 8 = 33 bytes, which fits. With
  // max_keys 508 it needs 2 + 1018 + 21 = 1041 bytes and is rejected.
  if (2 + 2 * (size_t{h.max_keys} + 1) + h.key_size + 8 > kNtxPageSize) return std::nullopt;
  // Offset 0 is block 0, the header itself, so a root must be a nonzero multiple of the page size.
  if (h.root == 0 || h.root % kNtxPageSize != 0) return std::nullopt;
  return h;
}

NtxIndex::OpenResult NtxIndex::Open(platform::Env& env, EngineFlags& flags, const std::string& name,
                                    bool read_only, bool shared, const ExprSchema& schema) {
  OpenResult result;
  platform::OpenOptions opts;
  opts.access = read_only ? platform::Access::kRead : platform::Access::kReadWrite;
  opts.share = shared ? platform::Share::kShared : platform::Share::kExclusive;
  opts.disposition = platform::Disposition::kOpenExisting;
  // Set by OpenAskingAgain; the callback singles out the sharing-violation code, and a nonzero
  // value is reported as a sharing conflict.
  int silent = 0;
  std::unique_ptr<platform::File> file = core::OpenAskingAgain(
      env, name, opts, TableErrorRaiser(flags, TableError::kIndexOpen, name),
      [](int os_code) { return os_code == platform::dos::kSharingViolation; }, &silent);
  if (!file) {
    result.sharing_conflict = silent != 0;
    return result;
  }

  std::string block(kNtxPageSize, '\0');
  auto got = file->ReadAt(0, block);
  std::optional<NtxHeader> header;
  // A short or failed read leaves header empty, so it ends in the same corruption error as a bad
  // header.
  if (got.ok() && got.value() == kNtxPageSize) header = ParseNtxHeader(block);
  std::optional<KeyExpr> key_expr;
  std::optional<KeyExpr> for_expr;
  if (header) key_expr = KeyExpr::Compile(header->key_expr, schema);
  if (header && !header->for_expr.empty()) for_expr = KeyExpr::Compile(header->for_expr, schema);
  // A stored FOR condition that does not compile also counts as corruption, even though the key
  // expression is fine.
  if (!header || !key_expr || (!header->for_expr.empty() && !for_expr)) {
    RaiseTableError(flags, TableError::kCorruption, name);
    return result;
  }
  // The constructor is private, so the index is built with new rather than make_unique.
  result.index.reset(new NtxIndex(flags, std::move(file), name, std::move(*header), std::move(*key_expr), shared));
  result.index->for_expr_ = std::move(for_expr);
  return result;
}

NtxIndex::NtxIndex(EngineFlags& flags, std::unique_ptr<platform::File> file, std::string name,
                   NtxHeader header, KeyExpr key_expr, bool shared)
    : flags_(flags),
      file_(std::move(file)),
      name_(std::move(name)),
      header_(std::move(header)),
      key_expr_(std::move(key_expr)),
      shared_(shared),
      rng_(std::random_device{}()) {
  key_kind_ = key_expr_.kind();
  // The header as parsed at open is the first "seen" state that CheckHeader compares against.
  seen_version_ = header_.version;
  seen_root_ = header_.root;
  // Pages are allocated separately so that a Page reference stays valid when the vector grows in
  // Load.
  cache_.reserve(kInitialCachePages);
  for (size_t i = 0; i < kInitialCachePages; ++i) cache_.push_back(std::make_unique<Page>());
}

NtxIndex::~NtxIndex() {
  // A lock can still be held only if a step is unwound by something other than Fault.
  if (locked_) Unlock();
}

// --- Locking and the header check ---------------------------------------------

void NtxIndex::Lock() {
  // An exclusively opened table takes no index locks, so no step locks the file.
  if (!shared_) return;
  namespace l = platform::locks;
  if (header_.extended_locks()) {
    // Each reader draws one byte at random, so concurrent readers are spread over the slots while
    // a writer must lock them all.
    std::uniform_int_distribution<uint32_t> slot(1, l::kIndexExtendedReaderSlots);
    lock_offset_ = l::kIndexExtendedLockStart + slot(rng_);
  } else {
    lock_offset_ = l::kIndexDefaultLockByte;
  }
  // Waits for the lock; a failure is raised as a lock error and ends the step through Fault.
  auto s = file_->Lock(lock_offset_, 1, platform::LockKind::kShared, platform::LockWait::kWait);
  if (!s.ok()) {
    RaiseTableError(flags_, TableError::kLockFailure, name_, s.error());
    throw Fault{};
  }
  locked_ = true;
}

void NtxIndex::Unlock() {
  if (!locked_) return;
  // Cleared before the call, so a refused unlock is not tried again by the destructor.
  locked_ = false;
  (void)file_->Unlock(lock_offset_, 1);  // refused or not, it ends with the file
}

// Only the version counter (offset 2) and the root (offset 4) are needed, which is why just 12
// bytes are read.
void NtxIndex::CheckHeader() {
  char head[12];
  auto got = file_->ReadAt(0, std::span<char>(head, sizeof head));
  if (!got.ok() || got.value() != sizeof head) Corrupt();
  uint16_t version = bytes::Le16(head + 2);
  uint32_t root = bytes::Le32(head + 4);
  if (root == 0 || root % kNtxPageSize != 0) Corrupt();
  // Any change drops every cached page and the path. The next Refind then falls back to a search
  // by current_key_ against the new seen_root_.
  if (version != seen_version_ || root != seen_root_) {
    for (auto& page : cache_) page->valid = false;
    last_hit_ = nullptr;
    ClearPath();
    path_valid_ = false;
    seen_version_ = version;
    seen_root_ = root;
  }
}

void NtxIndex::Corrupt() {
  RaiseTableError(flags_, TableError::kCorruption, name_);
  throw Fault{};
}

// --- Pages -------------------------------------------------------------------

const NtxIndex::Page& NtxIndex::Load(uint32_t offset) {
  // Fast path for the page just returned, which is the common case when the walk keeps stepping
  // inside one page.
  if (last_hit_ && last_hit_->valid && last_hit_->offset == offset) return *last_hit_;
  if (offset == 0 || offset % kNtxPageSize != 0) Corrupt();
  Page* victim = nullptr;
  for (auto& page : cache_) {
    if (page->valid && page->offset == offset) {
      page->last_use = ++use_clock_;
      last_hit_ = page.get();
      return *page;
    }
  }
  // A page on the current path stays: the walk comes back to it.
  auto pinned = [&](const Page& p) {
    return p.valid && std::any_of(path_.begin(), path_.end(),
                                  [&](const PathEntry& e) { return e.page == p.offset; });
  };
  // The victim is the first invalid slot found, or else the least recently used unpinned page.
  // Pinned pages are never replaced, because the path still refers to them by offset.
  for (auto& page : cache_) {
    if (pinned(*page)) continue;
    if (!victim || !page->valid || (victim->valid && page->last_use < victim->last_use)) victim = page.get();
    if (!victim->valid) break;
  }
  // Every page is pinned (a path deeper than the cache). The new pages are appended at the end, so
  // cache_[first_new] is the first of them.
  if (!victim) {
    size_t first_new = cache_.size();
    for (size_t i = 0; i < kCacheGrowth; ++i) cache_.push_back(std::make_unique<Page>());
    victim = cache_[first_new].get();
  }
  victim->valid = false;
  auto got = file_->ReadAt(offset, victim->data);
  ++page_reads_;
  if (!got.ok() || got.value() != kNtxPageSize) Corrupt();
  // Check every offset the walk may use before trusting the page.
  uint16_t k = bytes::Le16(victim->data.data());
  // The count and the k + 1 item offsets are checked once here, so Count, Item, Child and KeyAt
  // can read them later without bounds checks.
  if (k > header_.max_keys) Corrupt();
  for (uint16_t i = 0; i <= k; ++i) {
    size_t at = bytes::Le16(victim->data.data() + 2 + 2 * i);
    // Items 0..k-1 hold child, record number and key; item k holds only the 4-byte child. Example:
    // with key_size 13, an item at 1000 needs 21 bytes and ends at 1021, which fits, while an item
    // at 1010 is rejected.
    size_t need = i < k ? size_t{header_.key_size} + 8 : 4;
    if (at < 2 || at + need > kNtxPageSize) Corrupt();
  }
  victim->offset = offset;
  victim->valid = true;
  victim->last_use = ++use_clock_;
  last_hit_ = victim;
  return *victim;
}

uint16_t NtxIndex::Count(const Page& p) const { return bytes::Le16(p.data.data()); }
const char* NtxIndex::Item(const Page& p, uint16_t i) const {
  return p.data.data() + bytes::Le16(p.data.data() + 2 + 2 * i);
}
uint32_t NtxIndex::Child(const Page& p, uint16_t i) const { return bytes::Le32(Item(p, i)); }
uint32_t NtxIndex::RecNoAt(const Page& p, uint16_t i) const { return bytes::Le32(Item(p, i) + 4); }
std::string_view NtxIndex::KeyAt(const Page& p, uint16_t i) const {
  return std::string_view(Item(p, i) + 8, header_.key_size);
}
// Keys are compared as raw bytes over key_size. The result is normalised to -1, 0 or 1 and its
// sign is flipped when the header's descending flag is set.
int NtxIndex::CompareKeys(std::string_view a, std::string_view b) const {
  int c = std::memcmp(a.data(), b.data(), header_.key_size);
  c = c < 0 ? -1 : (c > 0 ? 1 : 0);
  return header_.descending ? -c : c;
}

// --- Moving along the tree ---------------------------------------------------

void NtxIndex::ClearPath() {
  path_.clear();
  left_pages_.clear();
}

void NtxIndex::LeavePage() {
  // Remembering the page lets Descend detect a damaged tree that would re-enter it.
  left_pages_.insert(path_.back().page);
  path_.pop_back();
}

void NtxIndex::Descend(uint32_t offset) {
  while (true) {
    if (path_.size() >= kMaxDepth) Corrupt();
    // A page already on the path or already left means a cycle or a page with two parents, and is
    // reported as corruption instead of being walked again.
    if (left_pages_.contains(offset) ||
        std::any_of(path_.begin(), path_.end(), [&](const PathEntry& e) { return e.page == offset; }))
      Corrupt();
    const Page& p = Load(offset);
    path_.push_back({offset, 0});
    uint32_t child = Child(p, 0);
    // A zero child marks a leaf; the path now ends at item 0 of the leftmost leaf below offset.
    if (child == 0) return;
    offset = child;
  }
}

// The top entry is finished when its item has reached the key count, meaning only the child-only
// item k remains. Popping it makes the parent's item the next key, because a child holds the keys
// before its parent's key.
bool NtxIndex::Settle() {
  while (!path_.empty()) {
    const Page& p = Load(path_.back().page);
    if (path_.back().item < Count(p)) return true;
    LeavePage();
  }
  return false;
}

void NtxIndex::TakeCurrent() {
  const Page& p = Load(path_.back().page);
  current_key_.assign(KeyAt(p, path_.back().item));
  current_recno_ = RecNoAt(p, path_.back().item);
}

bool NtxIndex::Advance() {
  PathEntry& top = path_.back();
  const Page& p = Load(top.page);
  uint16_t k = Count(p);
  uint16_t next = static_cast<uint16_t>(top.item + 1);
  // After key i, the keys in item i+1's subtree come next and then key i+1. Example: in a leaf
  // with k = 2 at item 1, next is 2, which has no child and is not below k, so the page is left.
  if (next <= k && (Child(p, next) != 0 || next < k)) {
    top.item = next;
    uint32_t child = Child(p, next);
    if (child != 0) Descend(child);
  } else {
    LeavePage();
  }
  return Settle();
}

bool NtxIndex::Seek(const std::string& key, uint32_t recno) {
  ClearPath();
  path_valid_ = false;
  uint32_t offset = seen_root_;
  while (true) {
    if (path_.size() >= kMaxDepth) Corrupt();
    const Page& p = Load(offset);
    uint16_t lo = 0, hi = Count(p);
    // Lower-bound binary search: lo ends on the first key not less than the searched one, or on k
    // when every key is smaller.
    while (lo < hi) {  // first item whose key is not less than the searched one
      uint16_t mid = static_cast<uint16_t>((lo + hi) / 2);
      if (CompareKeys(KeyAt(p, mid), key) < 0) lo = static_cast<uint16_t>(mid + 1);
      else hi = mid;
    }
    path_.push_back({offset, lo});
    // The child of item lo holds keys before key lo, and equal keys may sit there too, so the
    // descent continues into it.
    uint32_t child = Child(p, lo);
    if (child == 0) break;
    offset = child;
  }
  // Moves up from an exhausted leaf to the first key at or after the searched one; an empty path
  // means no such key.
  if (!Settle()) return false;
  while (true) {
    const Page& p = Load(path_.back().page);
    uint16_t i = path_.back().item;
    // Equal keys are scanned in order until the record number matches. The first different key
    // ends the search, so an entry whose key changed is not found.
    if (CompareKeys(KeyAt(p, i), key) != 0) return false;
    if (RecNoAt(p, i) == recno) break;
    if (!Advance()) return false;
  }
  TakeCurrent();
  path_valid_ = true;
  return true;
}

std::string NtxIndex::KeyOf(IndexedRecord& record) const {
  core::Value v = key_expr_.Eval(record);
  return KeyBytes(v, header_.key_size, header_.key_decimals);
}

bool NtxIndex::Refind(IndexedRecord& current) {
  if (current.AtEnd()) return false;
  uint32_t recno = current.RecNo();
  // The same record as the last step: reuse the path if CheckHeader kept it, otherwise search
  // again by the key remembered for it.
  if (recno == current_recno_) {
    if (path_valid_ && !path_.empty()) return true;
    if (!current_key_.empty() && Seek(current_key_, recno)) return true;
  }
  // A buffer read before the index changed may hold old field values, so the record is read again
  // and its key computed once more before giving up.
  bool read_before = current.RecordWasRead();
  if (Seek(KeyOf(current), recno)) return true;
  if (read_before) {
    current.RereadRecord();
    if (Seek(KeyOf(current), recno)) return true;
  }
  ClearPath();
  path_valid_ = false;
  return false;
}

// --- Steps ---------------------------------------------------------------------

template <typename StepFn>
std::optional<uint32_t> NtxIndex::RunStep(StepFn step) {
  // Unlocks on every exit from this function, including the returns inside the try block.
  struct Release {
    NtxIndex* self;
    ~Release() { self->Unlock(); }
  } release{this};
  try {
    Lock();
    // The header is checked only after the lock is held, so no writer can change it between the
    // check and the page reads.
    CheckHeader();
    if (step()) {
      path_valid_ = true;
      return current_recno_;
    }
  } catch (const Fault&) {
  }
  // A failed or finished step forgets its position, so the next Next cannot continue from a stale
  // path or record number.
  ClearPath();
  path_valid_ = false;
  current_recno_ = 0;
  current_key_.clear();
  return std::nullopt;
}

std::optional<uint32_t> NtxIndex::First() {
  return RunStep([&] {
    ClearPath();
    Descend(seen_root_);
    if (!Settle()) return false;
    TakeCurrent();
    return true;
  });
}

std::optional<uint32_t> NtxIndex::Next(IndexedRecord& current) {
  return RunStep([&] {
    if (!Refind(current)) return false;
    if (!Advance()) return false;
    TakeCurrent();
    return true;
  });
}

}  // namespace skelbo2::tables
