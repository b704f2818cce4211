// A table file as another program may have left it: header, field
// descriptors and records. Must hold:
//   - a header and descriptors that parse describe fields lying inside the
//     record, whose every value decodes and encodes back without overrun;
//   - the table engine opens the file or refuses it through the error path
//     with one of the table errors (and the network-error flag), nothing else;
//   - an opened table walks from its first record to its end without
//     visiting more records than it has, every field of every record read.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tables/dbf_format.h"
#include "tables/table.h"
#include "tables/table_errors.h"
#include "tables/work_areas.h"

namespace {

namespace tables = skelbo2::tables;

void CheckFormat(std::string_view bytes) {
  auto header = tables::ParseDbfHeader(bytes);
  if (!header) return;
  const std::string_view rest = bytes.substr(std::min(bytes.size(), tables::kDbfHeaderSize));
  auto fields = tables::ParseDbfFields(rest, tables::DescriptorSlots(*header));
  if (!fields) return;
  FUZZ_CHECK(!fields->empty());
  const uint32_t length = tables::RecordLength(*fields);
  // The record as it lies in the file after the header, or blanks where the file ends.
  std::string record = tables::BlankRecord(*fields, length);
  FUZZ_CHECK(record.size() == length);
  const size_t at = header->header_length;
  if (at < bytes.size()) record.replace(0, std::min<size_t>(length, bytes.size() - at), bytes.substr(at, length));
  for (const tables::DbfField& f : *fields) {
    FUZZ_CHECK(f.offset >= 1 && f.offset + f.length <= length);
    const skelbo2::core::Value v = tables::DecodeField(f, std::string_view(record).substr(f.offset, f.length));
    (void)v.ToDisplay();
    std::string out(f.length, '\0');
    (void)tables::EncodeField(f, v, out.data());
    FUZZ_CHECK(out.size() == f.length);
  }
}

void CheckErrors(const std::vector<skelbo2::core::ErrorRecord>& errors) {
  for (const auto& e : errors) {
    FUZZ_CHECK(e.subsystem == tables::kTableSubsystem);
    FUZZ_CHECK(e.subcode == tables::TableSubcode(tables::TableError::kTableOpen) || e.subcode == tables::TableSubcode(tables::TableError::kRead) ||
               e.subcode == tables::TableSubcode(tables::TableError::kCorruption));
    FUZZ_CHECK(e.file_name.find('/') == std::string::npos);  // the program's name, never a host path
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  skelbo2::fuzz::EnterWorkDir();
  const std::string_view bytes = skelbo2::fuzz::Bytes(data, size);
  CheckFormat(bytes);

  skelbo2::fuzz::WriteFile("as.dbf", bytes);
  skelbo2::fuzz::Session session;
  tables::WorkAreas& areas = tables::Areas();
  if (!areas.Use("as", "", /*shared=*/true, /*read_only=*/true)) {
    FUZZ_CHECK(areas.net_error());
    FUZZ_CHECK(!session.errors.empty());
    CheckErrors(session.errors);
    return 0;
  }
  tables::Table& t = *areas.Current();
  const uint32_t count = t.RecCount();
  uint32_t seen = 0;
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    ++seen;
    FUZZ_CHECK(seen <= count);
    FUZZ_CHECK(t.RecNo() >= 1 && t.RecNo() <= count);
    for (size_t i = 1; i <= t.fields().size(); ++i) (void)t.FieldGet(static_cast<int>(i)).ToDisplay();
  }
  CheckErrors(session.errors);
  areas.CloseAll();
  return 0;
}
