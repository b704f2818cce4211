// Converting reports of 100 and 1,000 pages: pages per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/runtime.h"
#include "pdf/pdf_document.h"
#include "testkit/temp_folder.h"

using namespace skelbo2;

static void BM_ConvertReport(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  // Entering the folder makes it current, so the report written below and the conversion's
  // relative names land in it.
  testkit::TempFolder dir("skelbo2-pdf-bench", testkit::TempFolder::Enter::kYes);
  {
    std::ofstream out("in.txt", std::ios::binary);
    // Sixty lines for each page asked for: 100 pages make 6,000 lines, each ending in CR LF.
    for (int i = 0; i < pages * 60; ++i)
      out << "0001 Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4 (100 " << i << "      12.50\r\n";
  }
  core::Runtime runtime(platform::Env::Default());
  core::RuntimeScope scope(runtime);
  for (auto _ : state) pdf::WritePdfDocument("IN.TXT", "BENCH", 1);
  // kIsRate divides pages times iterations by the elapsed time, giving pages per second.
  state.counters["pages/s"] = benchmark::Counter(pages * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertReport)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
