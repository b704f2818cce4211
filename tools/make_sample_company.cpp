// make_sample_company <dir>: writes a sample company directory (firma.dbf
// with every station slot free, period 22/03 with as.dbf and as.ntx of about
// 400 articles) for trying the program out.
#include <cstdio>
#include <exception>

#include "testkit/company.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_company <dir>\n");
    return 2;
  }
  try {
    skelbo2::testkit::CompanyOptions options;
    options.st = "0000000000";
    const std::string period =
        skelbo2::testkit::BuildCompany(argv[1], options, skelbo2::testkit::SampleArticles(400, 1));
    std::printf("company directory %s, period directory %s\n", argv[1], period.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_company: %s\n", e.what());
    return 1;
  }
}
