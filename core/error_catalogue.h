// The shape every error catalogue shares: an enum of kinds in its header, and
// in its .cpp a table with one row per kind, in the enum's order, looked up
// by the kind's value. Each row has a member kind naming its own kind.
#pragma once

#include <cstddef>

namespace skelbo2::core {

// True when rows has exactly kind_count rows and row i is the kind of value
// i: what the catalogue's static_assert checks, so that a kind added to the
// enum without its row (or rows out of order) does not compile.
template <size_t kind_count, typename Row, size_t row_count>
constexpr bool IsCatalogueOfKinds(const Row (&rows)[row_count]) {
  if (row_count != kind_count) return false;
  for (size_t i = 0; i < row_count; ++i)
    if (static_cast<size_t>(rows[i].kind) != i) return false;
  return true;
}

// The row of a kind in a table IsCatalogueOfKinds accepts.
template <typename Row, size_t row_count, typename Kind>
constexpr const Row& CatalogueRow(const Row (&rows)[row_count], Kind kind) {
  return rows[static_cast<size_t>(kind)];
}

}  // namespace skelbo2::core
