#include "testkit/ntx_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "testkit/dbf_writer.h"
#include "testkit/le_bytes.h"
#include "testkit/temp_folder.h"

namespace skelbo2::testkit {
namespace {

constexpr size_t kBlock = 1024;

// Bytes compared as unsigned values.
bool KeyLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

// Lays out the tree: pages are appended to the file children first.
class TreeBuilder {
 public:
  TreeBuilder(const std::vector<NtxEntry>& entries, int key_size, int max_keys)
      : entries_(entries), key_size_(key_size), max_(max_keys) {}

  // Appends every page to file (block 0 already there); returns the root's offset.
  uint32_t Build(std::string& file) {
    file_ = &file;
    const size_t n = entries_.size();
    int height = 1;
    while (Capacity(height) < n) ++height;
    return BuildPage(0, n, height);
  }

 private:
  struct Item {
    uint32_t child;
    uint32_t recno;
    const std::string* key;
  };

  // Keys a full tree of the given height holds.
  size_t Capacity(int height) const {
    size_t cap = 0;
    for (int h = 0; h < height; ++h) cap = cap * (max_ + 1) + max_;
    return cap;
  }

  // Builds the subtree over entries [first, first + count) with all leaves at
  // depth height - 1 below it. A subtree below the root always holds at least
  // 2^height - 1 keys, so every page it has carries a key.
  uint32_t BuildPage(size_t first, size_t count, int height) {
    std::vector<Item> items;
    uint32_t last_child = 0;
    if (height == 1) {
      for (size_t i = 0; i < count; ++i)
        items.push_back({0, entries_[first + i].recno, &entries_[first + i].key});
    } else {
      const size_t child_cap = Capacity(height - 1);
      // Fewest children that hold the keys, at least two.
      size_t children = std::max<size_t>(2, (count + 1 + child_cap) / (child_cap + 1));
      const size_t in_children = count - (children - 1);
      const size_t base = in_children / children;
      const size_t extra = in_children % children;
      size_t at = first;
      for (size_t c = 0; c < children; ++c) {
        const size_t size = base + (c < extra ? 1 : 0);
        const uint32_t child = BuildPage(at, size, height - 1);
        at += size;
        if (c + 1 < children) {
          items.push_back({child, entries_[at].recno, &entries_[at].key});
          ++at;
        } else {
          last_child = child;
        }
      }
    }
    return WritePage(items, last_child);
  }

  uint32_t WritePage(const std::vector<Item>& items, uint32_t last_child) {
    const size_t item_size = static_cast<size_t>(key_size_) + 8;
    std::string page(kBlock, '\0');
    auto item_at = [&](size_t i) { return 2 * static_cast<size_t>(max_) + 4 + i * item_size; };
    PutU16(page, 0, static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i <= static_cast<size_t>(max_); ++i)
      PutU16(page, 2 + 2 * i, static_cast<uint32_t>(item_at(i)));
    for (size_t i = 0; i < items.size(); ++i) {
      const size_t at = item_at(i);
      PutU32(page, at, items[i].child);
      PutU32(page, at + 4, items[i].recno);
      std::copy(items[i].key->begin(), items[i].key->end(), page.begin() + at + 8);
    }
    PutU32(page, item_at(items.size()), last_child);
    const uint32_t offset = static_cast<uint32_t>(file_->size());
    *file_ += page;
    return offset;
  }

  const std::vector<NtxEntry>& entries_;
  int key_size_;
  int max_;
  std::string* file_ = nullptr;
};

void PutText(std::string& out, size_t at, size_t room, const std::string& text, const char* what) {
  if (text.size() >= room) throw std::invalid_argument(std::string("NTX ") + what + " too long");
  std::copy(text.begin(), text.end(), out.begin() + at);
}

// The number scaled by 10^decimals, cut to 16 significant digits (so
// 12.345 * 100, held as 1234.4999999999998, counts as 1234.5), then rounded
// half away from zero; the text right-aligned in the width, asterisks when it
// does not fit.
std::string FormatKeyNumber(double value, int width, int decimals) {
  char buf[512];  // room for the widest double printed in full
  const double scale = std::pow(10.0, decimals);
  std::snprintf(buf, sizeof buf, "%.15e", value * scale);
  const double rounded = std::round(std::strtod(buf, nullptr));  // halves away from zero
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded / scale);
  std::string text = buf;
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

}  // namespace

int NtxDefaultMaxKeys(int key_size) {
  // k (2 bytes) + (max + 1) offsets of 2 bytes + (max + 1) items must fit.
  int max = static_cast<int>((kBlock - 2) / (static_cast<size_t>(key_size) + 10)) - 1;
  if (max % 2 != 0) --max;
  return max;
}

std::string NtxBytes(std::vector<NtxEntry> entries, const NtxOptions& opt) {
  if (opt.key_size < 1 || opt.key_size > 256)
    throw std::invalid_argument("NTX key size out of range");
  const int fit = static_cast<int>((kBlock - 2) / (static_cast<size_t>(opt.key_size) + 10)) - 1;
  const int max = opt.max_keys_per_page == 0 ? NtxDefaultMaxKeys(opt.key_size) : opt.max_keys_per_page;
  // One key per page cannot keep all leaves at one depth for most counts.
  if (max < 2 || max > fit) throw std::invalid_argument("NTX keys per page out of range");
  for (const auto& e : entries) {
    if (static_cast<int>(e.key.size()) != opt.key_size)
      throw std::invalid_argument("NTX key of the wrong size");
  }

  std::stable_sort(entries.begin(), entries.end(), [&](const NtxEntry& a, const NtxEntry& b) {
    if (a.key != b.key) return opt.descending ? KeyLess(b.key, a.key) : KeyLess(a.key, b.key);
    return a.recno < b.recno;
  });
  if (opt.unique) {
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const NtxEntry& a, const NtxEntry& b) { return a.key == b.key; }),
                  entries.end());
  }

  std::string file(kBlock, '\0');
  const uint32_t root = TreeBuilder(entries, opt.key_size, max).Build(file);

  uint32_t signature = 0x06;
  if (!opt.for_expr.empty()) signature |= 0x01;
  if (opt.extended_locks) signature |= 0x20;
  PutU16(file, 0, signature);
  PutU16(file, 2, opt.version);
  PutU32(file, 4, root);
  PutU32(file, 8, 0);
  PutU16(file, 12, static_cast<uint32_t>(opt.key_size + 8));
  PutU16(file, 14, static_cast<uint32_t>(opt.key_size));
  PutU16(file, 16, static_cast<uint32_t>(opt.key_decimals));
  PutU16(file, 18, static_cast<uint32_t>(max));
  PutU16(file, 20, static_cast<uint32_t>(max / 2));
  PutText(file, 22, 256, opt.key_expr, "key expression");
  file[278] = opt.unique ? 1 : 0;
  file[280] = opt.descending ? 1 : 0;
  PutText(file, 282, 256, opt.for_expr, "FOR condition");
  return file;
}

void WriteNtx(const std::string& host_path, std::vector<NtxEntry> entries, const NtxOptions& opt) {
  WriteFileBytes(host_path, NtxBytes(std::move(entries), opt));
}

std::string NtxCharKey(std::string_view value, int key_size) {
  std::string key(value.substr(0, std::min(value.size(), static_cast<size_t>(key_size))));
  key.resize(static_cast<size_t>(key_size), ' ');
  return key;
}

std::string NtxNumKey(double value, int key_size, int key_decimals) {
  std::string key = FormatKeyNumber(value, key_size, key_decimals);
  const bool negative = key.find('-') != std::string::npos;
  for (char& c : key) {
    if (c == ' ' || c == '-') c = '0';
  }
  if (negative) {
    for (char& c : key) {
      if (c >= '0' && c <= '9') c = static_cast<char>(92 - c);
    }
  }
  return key;
}

std::string NtxDateKey(std::string_view yyyymmdd) { return NtxCharKey(yyyymmdd, 8); }

std::string NtxLogicalKey(bool value) { return value ? "T" : "F"; }

}  // namespace skelbo2::testkit
