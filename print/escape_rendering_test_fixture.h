// Tests of rendering report files on page printers: a fresh temporary folder
// as the current directory with a headless console, and poppler's tools to
// read back the PDF documents a real page printer writes.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "console/headless_session.h"
#include "testkit/temp_folder_test.h"

namespace skelbo2::print::testing {

// What a shell command writes to its standard output.
inline std::string Shell(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(command.c_str(), "r"), &::pclose);
  std::string out;
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

// xMin (points) of the first word on the first page of the PDF document at
// host path `pdf`; -1 when there is none.
inline double FirstWordX(const std::string& pdf) {
  std::string html = Shell("pdftotext -bbox -f 1 -l 1 '" + pdf + "' - 2>/dev/null");
  std::smatch m;
  return std::regex_search(html, m, std::regex("<word xMin=\"([0-9.]+)\"")) ? std::stod(m[1]) : -1;
}

class RenderFolderTest : public testkit::TempFolderTest {
 protected:
  RenderFolderTest() : TempFolderTest("skelbo2-print") {}
  console::HeadlessSession session_;
};

}  // namespace skelbo2::print::testing
