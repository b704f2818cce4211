// A reader of NTX files written independently of the writer, for tests: it
// walks every page and checks the layout, so a fault in the writer shows up
// as a failed check instead of a wrong walk in the table engine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace skelbo2::testkit::check {

// Little-endian u16. The bytes are cast to unsigned char so that bytes of 0x80 and above are not
// sign-extended. at() throws std::out_of_range when the field runs past the string.
inline uint32_t U16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b.at(at)) | static_cast<unsigned char>(b.at(at + 1)) << 8;
}
// Two u16 halves, low half first. For example, bytes 00 04 00 00 give 1024.
inline uint32_t U32(const std::string& b, size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

// What Run reads and collects. The header fields are stored as read, even when a check on them
// fails.
struct NtxWalk {
  uint32_t signature = 0, version = 0, root = 0, item_size = 0, key_size = 0, decimals = 0,
           max_keys = 0, half = 0;
  std::string key_expr, for_expr;
  bool unique = false, descending = false;
  std::vector<std::pair<std::string, uint32_t>> items;  // in-order: key, record number
  // Counts the root as level 1. It stays -1 when no leaf was reached, for example when the root
  // offset is bad.
  int depth = 0;                                       // levels of pages
  // Distinct pages visited. Block 0, the header, is not counted.
  size_t pages = 0;
};

// Walks the tree, recording every violation as a test failure.
class NtxTreeChecker {
 public:
  explicit NtxTreeChecker(const std::string& file) : file_(file) {}

  // The header is checked first. The tree is then walked from the root, and the walk's results are
  // checked as a whole: every page must be reached, and the keys must be in order.
  NtxWalk Run() {
    NtxWalk w;
    // Anything but a whole number of 1024-byte blocks, with at least the header, stops the walk at
    // once. The NtxWalk then keeps its zero defaults.
    if (file_.size() < 1024 || file_.size() % 1024 != 0) {
      ADD_FAILURE() << "file size " << file_.size() << " is not a whole number of blocks";
      return w;
    }
    w.signature = U16(file_, 0);
    w.version = U16(file_, 2);
    w.root = U32(file_, 4);
    EXPECT_EQ(U32(file_, 8), 0u) << "free page";
    w.item_size = U16(file_, 12);
    w.key_size = U16(file_, 14);
    w.decimals = U16(file_, 16);
    w.max_keys = U16(file_, 18);
    w.half = U16(file_, 20);
    // Takes the bytes up to the first zero. The field must therefore be zero-terminated.
    w.key_expr = file_.c_str() + 22;
    w.unique = file_[278] != 0;
    w.descending = file_[280] != 0;
    w.for_expr = file_.c_str() + 282;
    // Each item holds a u32 child, a u32 record number, then the key.
    EXPECT_EQ(w.item_size, w.key_size + 8);
    EXPECT_EQ(w.half, w.max_keys / 2);
    // The count (2 bytes) plus max + 1 offsets take 2 * max + 4 bytes, and max + 1 items follow.
    // With max 42 and item 21: 88 + 43 * 21 = 991 bytes, which fits.
    EXPECT_LE(2 * w.max_keys + 4 + (w.max_keys + 1) * w.item_size, 1024u) << "page overflows";
    for (size_t i = 538; i < 550; ++i) EXPECT_EQ(file_[i], 0) << "order name byte " << i;
    // Points at the local w, so it is valid only while Run runs. Page appends items through it.
    w_ = &w;
    leaf_depth_ = -1;
    Page(w.root, 1, /*is_root=*/true);
    w.depth = leaf_depth_;
    w.pages = seen_.size();
    // Page fails a page reached twice. So this count equals every block but the header only when
    // each page hangs from the tree exactly once.
    EXPECT_EQ(seen_.size(), file_.size() / 1024 - 1) << "pages not reachable from the root";
    // For a descending index the pair is swapped before comparing. Equal keys must still have
    // ascending record numbers.
    for (size_t i = 1; i < w.items.size(); ++i) {
      const auto& a = w.items[i - 1];
      const auto& b = w.items[i];
      const std::string ka = w.descending ? b.first : a.first;
      const std::string kb = w.descending ? a.first : b.first;
      EXPECT_TRUE(Less(ka, kb) || (ka == kb && a.second < b.second)) << "keys out of order at " << i;
    }
    return w;
  }

  // Bytes compare as unsigned, and a proper prefix sorts first. With unsigned bytes, 0x80 sorts
  // after 0x7F, which signed char would reverse.
  static bool Less(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }

 private:
  // Recursive. Offset 0 is the header, so it can never be a page.
  void Page(uint32_t offset, int depth, bool is_root) {
    if (offset == 0 || offset % 1024 != 0 || offset + 1024 > file_.size()) {
      ADD_FAILURE() << "bad page offset " << offset;
      return;
    }
    // Stops the recursion on a cycle or on a page shared by two parents.
    if (!seen_.insert(offset).second) {
      ADD_FAILURE() << "page " << offset << " reached twice";
      return;
    }
    // A copy of the page, so that reads beyond its 1024 bytes throw instead of reading the next
    // block.
    const std::string page = file_.substr(offset, 1024);
    const uint32_t k = U16(page, 0);
    const uint32_t max = w_->max_keys;
    EXPECT_LE(k, max) << "page " << offset;
    // Only the root may hold no key.
    if (!is_root) {
      EXPECT_GE(k, 1u) << "empty page " << offset << " below the root";
    }
    // All max + 1 offsets must follow the fixed layout, including those past k.
    for (uint32_t i = 0; i <= max; ++i) {
      EXPECT_EQ(U16(page, 2 + 2 * i), 2 * max + 4 + i * w_->item_size)
          << "offset of item " << i << " in page " << offset;
    }
    auto item = [&](uint32_t i) { return static_cast<size_t>(U16(page, 2 + 2 * i)); };
    // Whether a page is a leaf is taken from item 0's child field. Every k + 1 child field of a
    // leaf must then be zero.
    const bool leaf = U32(page, item(0)) == 0;
    if (leaf) {
      for (uint32_t i = 0; i <= k; ++i) EXPECT_EQ(U32(page, item(i)), 0u) << "child in a leaf";
      // The first leaf reached sets the depth that every later leaf must match.
      if (leaf_depth_ < 0) leaf_depth_ = depth;
      EXPECT_EQ(depth, leaf_depth_) << "leaves at different depths";
    }
    // Child i is walked before key i, and item k carries only a child. This gives an in-order walk
    // that appends keys in stored order.
    for (uint32_t i = 0; i <= k; ++i) {
      const size_t at = item(i);
      if (!leaf) {
        EXPECT_NE(U32(page, at), 0u) << "missing child in page " << offset;
        Page(U32(page, at), depth + 1, false);
      }
      if (i < k) w_->items.emplace_back(page.substr(at + 8, w_->key_size), U32(page, at + 4));
    }
  }

  // A reference to the caller's buffer, which must outlive the checker.
  const std::string& file_;
  NtxWalk* w_ = nullptr;
  int leaf_depth_ = -1;
  std::set<uint32_t> seen_;
};

// A new checker for each call, so seen_ starts empty.
inline NtxWalk WalkNtx(const std::string& file) { return NtxTreeChecker(file).Run(); }

}  // namespace skelbo2::testkit::check
