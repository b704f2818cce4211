// Test-only reader of DBF tables, written apart from the table engine so that
// tests can check what the engine wrote: the header's counts, the field
// descriptors and every record with its deletion mark, straight from the
// bytes. Errors in the file throw std::runtime_error.
#pragma once

#include <string>
#include <vector>

#include "testkit/dbf_writer.h"

namespace skelbo2::testkit {

struct DbfTable {
  std::vector<DbfField> fields;
  std::vector<DbfRow> rows;  // values are the raw field bytes
};

DbfTable ReadDbf(const std::string& host_path);

}  // namespace skelbo2::testkit
