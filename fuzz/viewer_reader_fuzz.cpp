// The viewer's reader on any file: rows read forward, and REWIND going back
// over them. Must hold:
//   - reading forward delivers every byte of the file: each row is the bytes
//     at its start, followed by nothing or by the CR LF that ended it; a row
//     holds at most 998 bytes and no CR LF;
//   - from any row start (and from the end of the file) going back n rows
//     lands on the start of the row n above, or on the file's start when
//     there are fewer: the same rows forward reading found, long lines
//     counted as their pieces.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/env.h"
#include "report/viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace report = skelbo2::report;
  namespace platform = skelbo2::platform;
  if (size > 16 * 1024) return 0;
  skelbo2::fuzz::EnterWorkDir();
  const std::string_view bytes = skelbo2::fuzz::Bytes(data, size);
  skelbo2::fuzz::WriteFile("view.txt", bytes);
  skelbo2::fuzz::Session session;

  platform::OpenOptions opts;
  opts.access = platform::Access::kRead;
  opts.share = platform::Share::kShared;
  auto file = platform::Env::Default().Open("view.txt", opts);
  FUZZ_CHECK(file.ok());
  report::TextHandle handle{std::move(file.value()), 0};

  std::vector<uint64_t> starts;  // of every row; then the end of the file
  while (handle.pos < size) {
    const uint64_t start = handle.pos;
    starts.push_back(start);
    const std::string row = report::ReadRow(handle);
    FUZZ_CHECK(row.size() <= report::kViewerMaxRow);
    FUZZ_CHECK(row.find("\r\n") == std::string::npos);
    FUZZ_CHECK(bytes.substr(start, row.size()) == row);
    const uint64_t gap = handle.pos - start - row.size();
    FUZZ_CHECK(gap == 0 || (gap == 2 && bytes.substr(start + row.size(), 2) == "\r\n"));
    FUZZ_CHECK(handle.pos > start);
  }
  FUZZ_CHECK(handle.pos == size);
  FUZZ_CHECK(report::ReadRow(handle).empty() && handle.pos == size);
  starts.push_back(size);

  auto check = [&](size_t i, int n) {
    const uint64_t got = report::Rewind(handle, n, starts[i]);
    const size_t want = i >= static_cast<size_t>(n) ? i - n : 0;
    FUZZ_CHECK(got == starts[want]);
    FUZZ_CHECK(handle.pos == got);
  };
  const size_t last = starts.size() - 1;  // the end of the file
  for (size_t i = 0; i <= last; ++i) {
    check(i, 1);
    if (i % 7 == 0 || i == last) check(i, 23);
  }
  for (int n : {2, 24, 100, 5000}) check(last, n);
  check(last / 2, static_cast<int>(last));
  return 0;
}
