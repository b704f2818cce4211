// Raw printing of a 100 MB report (PrintFileRaw) to a file destination, beside
// `cat` of the same file into the same folder, in one run.
//
// BM_Cat runs /bin/cat with its output redirected to a file: the floor for
// reading and writing the bytes. Both write a new file: the previous one is
// removed outside the timing. BM_PrintFileRaw prints the report through the
// output layer into a print file, margin 0, whole file. Counters: bytes per
// second, and for the print the growth of the peak resident size during the
// run (it must stay flat: a few blocks, whatever the file's size).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "console/headless_session.h"
#include "print/typefile.h"
#include "print/output.h"
#include "testkit/temp_folder.h"

extern char** environ;

namespace {

using namespace skelbo2;

constexpr size_t kReportBytes = 100u * 1000 * 1000;

// The folder with the report, built once, the current directory; removed at exit.
const std::string& Folder() {
  static const testkit::TempFolder folder("skelbo2-typefile-bench", testkit::TempFolder::Enter::kYes);
  static const std::string dir = [] {
    std::string d = folder.path().string();
    std::ofstream out(d + "/report.txt", std::ios::binary);
    std::string line;
    size_t written = 0;
    for (int i = 0; written < kReportBytes; ++i) {
      line = "\x1b" "E" + std::to_string(i) + " Za\xbe\xa2\x88\xa9 g\xa9\xa0 ja\xab\xa4 " + std::string(70, '.') + "\r\n";
      if (i % 60 == 59) line += "\x0c";
      out << line;
      written += line.size();
    }
    return d;
  }();
  return dir;
}

long PeakRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_Cat(benchmark::State& state) {
  const std::string& dir = Folder();
  std::string command = "cat '" + dir + "/report.txt' > '" + dir + "/cat.out'";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir + "/cat.out");
    state.ResumeTiming();
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot run cat");
      return;
    }
    ::waitpid(pid, nullptr, 0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(dir + "/report.txt")));
}
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintFileRaw(benchmark::State& state) {
  const std::string& dir = Folder();
  console::HeadlessSession session;
  long before = PeakRssKb();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir + "/print.out");
    state.ResumeTiming();
    print::CaptureGuard capture("print.out");
    // Past the dispatcher's 999999 lines: the whole million-line file.
    print::PrintFileRaw("report.txt", 0, 0, std::numeric_limits<int64_t>::max());
    (void)capture.End();
  }
  state.counters["peak_rss_growth_kb"] = static_cast<double>(PeakRssKb() - before);
  if (std::filesystem::file_size(dir + "/print.out") != std::filesystem::file_size(dir + "/report.txt") + 2)
    state.SkipWithError("the print is not the report");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(dir + "/report.txt")));
}
BENCHMARK(BM_PrintFileRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
