// The text extraction helpers on a 100 MB report, beside `cp` of the same
// file into the same folder, in one run.
//
// BM_Cp runs /bin/cp: the floor for reading and writing the bytes.
// BM_CopyTextFile copies the report line by line; BM_MakePrintFileRange writes
// the range print file for a range covering the whole file (empty from-text, a
// to-text that no line matches, so every line is tested); BM_FindLineRange
// finds the range numbers for a from-text that no line matches, so every line
// is read and tested. Every target is removed outside the timing. Counters:
// bytes per second; x_cp, the time per run over cp's time in this run (BM_Cp
// runs first); and the growth of the peak resident size during the run (it must
// stay flat: a few blocks, whatever the file's size) beside the process's whole
// peak.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "console/headless_session.h"
#include "print/report_lines.h"

extern char** environ;

namespace {

using namespace skelbo2;

constexpr size_t kReportBytes = 100u * 1000 * 1000;

// The folder with the report, built once, the current directory; removed at
// exit. Lines of about 120 bytes: some 830,000 of them, below FindLineRange's
// count limit.
const std::string& Folder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/skelbo2-readl-bench-XXXXXX";
    std::string d = ::mkdtemp(tmpl);
    std::ofstream out(d + "/report.txt", std::ios::binary);
    std::string line;
    size_t written = 0;
    for (int i = 0; written < kReportBytes; ++i) {
      line = "   " + std::to_string(i) + " Za\xbe\xa2\x88\xa9 g\xa9\xa0 ja\xab\xa4 " + std::string(90, '.') + "  \r\n";
      if (i % 60 == 59) line = "\x0c" + line;
      out << line;
      written += line.size();
    }
    std::filesystem::current_path(d);
    return d;
  }();
  static const bool removed_at_exit = (std::atexit([] {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
  }), true);
  (void)removed_at_exit;
  return dir;
}

uint64_t ReportSize() { return std::filesystem::file_size(Folder() + "/report.txt"); }

long PeakRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double g_cp_seconds = 0;  // cp's time per run, measured first

// Times body once per iteration (the target removed before, untimed) and
// fills the counters.
void Measure(benchmark::State& state, const std::string& target, const std::function<void()>& body,
             bool is_cp = false) {
  const std::string& dir = Folder();
  long before = PeakRssKb();
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!target.empty()) std::filesystem::remove(dir + "/" + target);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    body();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  double per_run = total / static_cast<double>(state.iterations());
  if (is_cp) g_cp_seconds = per_run;
  if (g_cp_seconds > 0) state.counters["x_cp"] = per_run / g_cp_seconds;
  state.counters["peak_rss_growth_kb"] = static_cast<double>(PeakRssKb() - before);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ReportSize()));
}

void BM_Cp(benchmark::State& state) {
  const std::string& dir = Folder();
  const std::string from = dir + "/report.txt", to = dir + "/cp.out";
  Measure(
      state, "cp.out",
      [&] {
        const char* argv[] = {"/bin/cp", from.c_str(), to.c_str(), nullptr};
        pid_t pid;
        if (::posix_spawn(&pid, "/bin/cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
          state.SkipWithError("cannot run cp");
          return;
        }
        ::waitpid(pid, nullptr, 0);
      },
      true);
}
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyTextFile(benchmark::State& state) {
  console::HeadlessSession session;
  Measure(state, "kop.out", [] { print::CopyTextFile("report.txt", "kop.out"); });
  if (std::filesystem::file_size(Folder() + "/kop.out") != ReportSize()) state.SkipWithError("the copy is not the report");
}
BENCHMARK(BM_CopyTextFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MakePrintFileRange(benchmark::State& state) {
  console::HeadlessSession session;
  Measure(state, "range.out",
          [] { print::MakePrintFile("report.txt", "range.out", "", "NIGDZIE"); });
  // The condensed set-up in front and one empty line at the end.
  if (std::filesystem::file_size(Folder() + "/range.out") != ReportSize() + print::kCondensedSetup.size() + 2)
    state.SkipWithError("the print file is not the whole report");
}
BENCHMARK(BM_MakePrintFileRange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindLineRange(benchmark::State& state) {
  console::HeadlessSession session;
  std::string lines;
  Measure(state, "", [&] { lines = print::FindLineRange("report.txt", "NIGDZIE", ""); });
  if (lines != "     1999999") state.SkipWithError("unexpected range");
}
BENCHMARK(BM_FindLineRange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
