// The whole scale export against the table walk it is built on, on the same
// company directory of 1,000,000 articles.
//
// BM_AssortmentWalk reads KOD13, CENA2 and NAZWA of every record in index
// order, shared, with the full lock protocol: the floor. BM_WholeExport runs
// the program's MAIN on the headless console (log-in, the export writing
// DIBALRMS\TX.TXT, the viewer left with Esc at once, the copy, log-out).
// Counters: records per second and the growth of the peak resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "console/console.h"
#include "console/headless_session.h"
#include "core/error.h"
#include "tables/work_areas.h"
#include "testkit/company.h"

namespace {

using namespace skelbo2;

constexpr int kArticles = 1000000;

// The company directory, built once, made the current directory; removed at exit.
const std::string& Company() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/skelbo2-export-bench-XXXXXX";
    std::string d = ::mkdtemp(tmpl);
    testkit::BuildCompany(d, {}, testkit::SampleArticles(kArticles));
    std::filesystem::create_directories(d + "/drive_c");
    ::setenv("SKELBO2_DRIVE_C", (d + "/drive_c").c_str(), 1);
    std::filesystem::current_path(d);
    return d;
  }();
  // Registered after dir exists, so it runs before dir is destroyed.
  static const bool removed_at_exit = (std::atexit([] {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
  }), true);
  (void)removed_at_exit;
  return dir;
}

long PeakRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_AssortmentWalk(benchmark::State& state) {
  Company();
  console::HeadlessSession session;
  tables::WorkAreas& wa = tables::Areas();
  if (!wa.Use("22\\03\\as", "as", /*shared=*/true)) state.SkipWithError("open failed");
  tables::Table& t = *wa.Current();
  if (!t.OrderListAdd("22\\03\\as")) state.SkipWithError("index failed");
  const int kod13 = t.FieldPos("KOD13"), cena2 = t.FieldPos("CENA2"), nazwa = t.FieldPos("NAZWA");
  uint64_t records = 0;
  long rss_growth = 0;
  for (auto _ : state) {
    long before = PeakRssKb();
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      benchmark::DoNotOptimize(t.FieldGet(kod13));
      benchmark::DoNotOptimize(t.FieldGet(cena2));
      benchmark::DoNotOptimize(t.FieldGet(nazwa));
      ++records;
    }
    rss_growth = std::max(rss_growth, PeakRssKb() - before);
  }
  state.SetItemsProcessed(static_cast<int64_t>(records));
  state.counters["rss_growth_kb"] = static_cast<double>(rss_growth);
  wa.CloseAll();
}

void BM_WholeExport(benchmark::State& state) {
  Company();
  uint64_t records = 0;
  long rss_growth = 0;
  for (auto _ : state) {
    long before = PeakRssKb();
    console::HeadlessSession session;
    session.backend().SetIdleHook([&] { session.backend().PushKey(console::key::kEsc); });
    try {
      app::Main();
    } catch (const core::ProgramExit& e) {
      if (e.code != 0) state.SkipWithError("the program ended early");
    }
    tables::Areas().CloseAll();
    records += kArticles;
    rss_growth = std::max(rss_growth, PeakRssKb() - before);
  }
  state.SetItemsProcessed(static_cast<int64_t>(records));
  state.counters["rss_growth_kb"] = static_cast<double>(rss_growth);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

BENCHMARK(BM_AssortmentWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
