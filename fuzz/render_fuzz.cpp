// The escape-sequence renderer on any report file, against a page printer
// that records every call. Must hold:
//   - the document is well formed: it opens the printer once, and a started
//     document ends (or is abandoned) exactly once, with its pages between;
//   - every piece of text starts on the page (not left of it, not above it,
//     not below its foot; a long line may run off the right edge);
//   - the fonts asked for are drawable: height and width not negative, weight
//     within 0..1000;
//   - a bitmap the report names (the report itself included) is drawn or
//     passed over, never read outside its bytes.
// Input: byte 0 sets the margin and the line range, the rest is the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "print/escape_rendering.h"
#include "testkit/recording_page_devices.h"

namespace {

int Number(const std::string& call, const std::string& key) {
  const size_t at = call.find(key);
  FUZZ_CHECK(at != std::string::npos);
  return std::stoi(call.substr(at + key.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  skelbo2::fuzz::EnterWorkDir();
  const int margin = data[0] % 4;
  long first = 0, last = 999999;  // the whole file, in the fonts it selects
  if (data[0] & 0x80) {           // a range of lines, in the range font
    first = 1 + (data[0] >> 2) % 8;
    last = first + (data[0] >> 5) % 4;
  }
  skelbo2::fuzz::WriteFile("report.txt", skelbo2::fuzz::Bytes(data + 1, size - 1));
  skelbo2::fuzz::Session session;
  skelbo2::testkit::RecordingPageDevices devices;
  skelbo2::print::RenderTextFile("report.txt", "LPT1", margin, first, last, devices);
  FUZZ_CHECK(session.errors.empty());

  const auto& g = devices.geometry;
  int opens = 0, docs = 0, ends = 0;
  bool in_page = false;
  for (const std::string& call : devices.calls) {
    if (call.rfind("open ", 0) == 0) {
      ++opens;
    } else if (call.rfind("startdoc", 0) == 0) {
      FUZZ_CHECK(opens == 1 && docs == 0);
      ++docs;
      in_page = true;
    } else if (call == "startpage") {
      FUZZ_CHECK(docs == 1 && ends == 0 && !in_page);
      in_page = true;
    } else if (call == "endpage") {
      FUZZ_CHECK(in_page);
      in_page = false;
    } else if (call == "enddoc" || call == "abortdoc") {
      FUZZ_CHECK(docs == 1);
      ++ends;
    } else if (call.rfind("text ", 0) == 0) {
      FUZZ_CHECK(in_page && ends == 0);
      const int x = std::stoi(call.substr(5));
      const int y = std::stoi(call.substr(call.find(',') + 1));
      FUZZ_CHECK(x >= 0);  // lines are never wrapped: a long one runs off the right edge
      FUZZ_CHECK(y >= 0 && y < g.page_height);
    } else if (call.rfind("font ", 0) == 0) {
      FUZZ_CHECK(Number(call, " h=") >= 0);
      FUZZ_CHECK(Number(call, " w=") >= 0);
      const int weight = Number(call, " weight=");
      FUZZ_CHECK(weight >= 0 && weight <= 1000);
    } else if (call.rfind("bitmap ", 0) == 0) {
      FUZZ_CHECK(in_page && ends == 0);
    }
  }
  FUZZ_CHECK(opens <= 1);
  FUZZ_CHECK(ends == docs);
  return 0;
}
