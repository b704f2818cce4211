// make_sample_company <dir> [articles]: writes a sample company directory
// (firma.dbf with every station slot free, period 22/03 with as.dbf and
// as.ntx) for trying the program out: 400 articles unless a count is given
// (large counts serve to measure the program on a big shop).
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "testkit/company.h"

int main(int argc, char** argv) {
  long count = 400;
  if (argc == 3) {
    char* end = nullptr;
    count = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || count < 0 || count > 10000000) count = -1;
  }
  if (argc < 2 || argc > 3 || count < 0) {
    std::fprintf(stderr, "usage: make_sample_company <dir> [articles, 0..10000000; default 400]\n");
    return 2;
  }
  try {
    skelbo2::testkit::CompanyOptions options;
    options.st = "0000000000";
    const std::string period = skelbo2::testkit::BuildCompany(
        argv[1], options, skelbo2::testkit::SampleArticles(static_cast<int>(count), 1));
    std::printf("company directory %s, period directory %s, %ld articles\n", argv[1], period.c_str(),
                count);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_company: %s\n", e.what());
    return 1;
  }
}
