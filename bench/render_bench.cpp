// Rendering a report on pages: a report of 60 lines a page (escapes, Polish
// letters, a FF after every page) rendered into the PDF document that goes to
// the printer's queue, beside enscript piped into ps2pdf on the same file,
// in the same run.
//
// Each rendering runs in a child process, so its peak memory (maximum
// resident set) is its own: reported for 1,000 and 10,000 pages, it must not
// grow with the page count beyond the PDF's own page index.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/headless_session.h"
#include "platform/page_printer.h"
#include "print/escape_rendering.h"
#include "testkit/temp_folder.h"

using namespace skelbo2;
namespace fs = std::filesystem;

namespace {

struct ChildRun {
  double seconds = 0;
  double peak_mb = 0;
  bool ok = false;
};

// Runs body in a child process; its wall time and peak resident memory.
template <typename Body>
ChildRun InChild(Body body) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  ChildRun r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak_mb = usage.ru_maxrss / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

void WriteReport(const std::string& path, int pages) {
  std::ofstream out(path, std::ios::binary);
  for (int p = 0; p < pages; ++p) {
    for (int l = 0; l < 60; ++l) {
      out << (p * 60 + l + 1) << " \x1B(s3BZa\xBE\xA2\x88\x86\x1B(s0B g\xA9\x98l\xA5 ja\xAB\xE4 "
          << "\x1B&d1Dkoszyk\x1B&d0D  \x1B(s1Sz\x08.\x1B(s0S  1234567 szt.      12.50\r\n";
    }
    out << "\x0C";
  }
}

bool RenderToPdf(const std::string& report, const std::string& pdf) {
  console::HeadlessSession session;
  auto devices = platform::MakePdfFilePageDevices(pdf);
  print::RenderTextFile(report, "", 0, 0, 999999, *devices);
  return fs::exists(pdf);
}

void BM_RenderReport(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const bool with_reference = state.range(1) != 0;
  testkit::TempFolder folder("skelbo2-render-bench");
  const fs::path& dir = folder.path();
  const std::string report = (dir / "raport.txt").string();
  WriteReport(report, pages);
  const std::string pdf = (dir / "out.pdf").string();
  const std::string ref_pdf = (dir / "ref.pdf").string();

  ChildRun ours, reference;
  for (auto _ : state) {
    fs::remove(pdf);
    ours = InChild([&] { return RenderToPdf(report, pdf); });
    state.SetIterationTime(ours.seconds);
    if (with_reference) {
      const std::string cmd = "enscript -q -B -p - '" + report + "' | ps2pdf - '" + ref_pdf + "'";
      reference = InChild([&] { return std::system(cmd.c_str()) == 0; });
    }
  }
  if (!ours.ok) state.SkipWithError("rendering failed");
  state.counters["pages"] = pages;
  state.counters["ours_s"] = ours.seconds;
  state.counters["ours_peak_MB"] = ours.peak_mb;
  state.counters["pdf_MB"] = fs::exists(pdf) ? static_cast<double>(fs::file_size(pdf)) / (1 << 20) : 0;
  if (with_reference) {
    state.counters["enscript_ps2pdf_s"] = reference.seconds;
    state.counters["enscript_ps2pdf_peak_MB"] = reference.peak_mb;
    state.counters["speedup"] = ours.seconds > 0 ? reference.seconds / ours.seconds : 0;
  }
}

}  // namespace

// 1,000 pages beside the reference; 10,000 pages for the memory figure.
BENCHMARK(BM_RenderReport)->Args({1000, 1})->Args({10000, 0})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
