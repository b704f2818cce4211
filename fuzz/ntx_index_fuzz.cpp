// An index file as another program may have left it (or be writing it):
// header with its key expression, and the page tree. The table it indexes is
// sound. Must hold:
//   - the index opens, or is refused through the error path with one of the
//     table errors;
//   - a walk in index order ends, visits only records of the table, and
//     visits no more keys than the file's pages can hold; going on from a
//     record the walk did not reach re-finds its place and ends as well.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tables/ntx_index.h"
#include "tables/table.h"
#include "tables/table_errors.h"
#include "tables/work_areas.h"
#include "testkit/dbf_writer.h"

namespace {

namespace tables = skelbo2::tables;
constexpr int kRows = 40;

void WriteTableOnce() {
  static bool written = false;
  if (written) return;
  const std::vector<skelbo2::testkit::DbfField> fields = {
      {"KOD13", 'C', 13}, {"NAZWA", 'C', 20}, {"CENA2", 'N', 10, 2}, {"DATA", 'D', 8}, {"AKT", 'L', 1}};
  std::vector<skelbo2::testkit::DbfRow> rows;
  for (int i = 1; i <= kRows; ++i)
    rows.push_back({{"28" + std::to_string(10000 + 37 * (kRows - i)), "towar " + std::to_string(i),
                     std::to_string(i) + ".25", "20260131", i % 2 ? "T" : "F"},
                    i % 7 == 0});
  skelbo2::testkit::WriteDbf("as.dbf", fields, rows);
  written = true;
}

void CheckErrors(const std::vector<skelbo2::core::ErrorRecord>& errors) {
  for (const auto& e : errors) {
    FUZZ_CHECK(e.subsystem == tables::kTableSubsystem);
    FUZZ_CHECK(e.subcode == tables::TableSubcode(tables::TableError::kIndexOpen) || e.subcode == tables::TableSubcode(tables::TableError::kRead) ||
               e.subcode == tables::TableSubcode(tables::TableError::kCorruption));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  skelbo2::fuzz::EnterWorkDir();
  WriteTableOnce();
  skelbo2::fuzz::WriteFile("as.ntx", skelbo2::fuzz::Bytes(data, size));
  skelbo2::fuzz::Session session;
  tables::WorkAreas& areas = tables::Areas();
  FUZZ_CHECK(areas.Use("as", "", /*shared=*/true, /*read_only=*/true));
  tables::Table& t = *areas.Current();
  FUZZ_CHECK(session.errors.empty());
  (void)t.OrderListAdd("as");

  // A page of 1024 bytes holds at most (1024 - 4) / 10 items of one-byte keys.
  const size_t bound = (size / tables::kNtxPageSize + 1) * 102;
  size_t seen = 0;
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    ++seen;
    FUZZ_CHECK(seen <= bound);
    FUZZ_CHECK(t.RecNo() >= 1 && t.RecNo() <= kRows);
  }
  // From a record of the table, wherever the index has it (or not).
  t.GoTo(1 + size % kRows);
  for (size_t more = 0; !t.Eof(); t.Skip()) FUZZ_CHECK(++more <= bound);
  CheckErrors(session.errors);
  areas.CloseAll();
  return 0;
}
