// The work areas the suite's programs keep their tables in. Every program of
// the suite opens the same table in the same area, and code that reaches a
// table another module opened (the viewer's Alt-E looks for the customer in
// area 3) finds it by these numbers.
#pragma once

namespace skelbo2::tables {

inline constexpr int kCompanyArea = 1;     // FIRMA: the company table, firma.dbf
inline constexpr int kAssortmentArea = 2;  // "as": the period's assortment table
inline constexpr int kCustomerArea = 3;    // the current customer, when a program of the suite has one open

}  // namespace skelbo2::tables
