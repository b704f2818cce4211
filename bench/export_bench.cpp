// The whole scale export against what it is built on, on company directories
// of 1,000,000 articles (SKELBO2_BENCH_ARTICLES sets another number).
//
// Two shops: "sample", the demo's assortment, where under 1% of the articles
// are exported; "most", where two thirds are (about 85 MB of TX.TXT), so that
// the cost of every exported record shows.
//
// BM_AssortmentWalk reads KOD13, CENA2 and NAZWA of every record in index
// order, shared, with the full lock protocol. BM_BareProtocolCalls makes only
// the system calls that the index walk's lock protocol needs per record (one
// shared lock, one 12-byte header read, one unlock, one record read), in the
// same record order, through the platform layer: the floor. BM_WholeExport
// runs the program's Main on the headless console (log-in, the export writing
// DIBALRMS\TX.TXT, the viewer left with Esc at once, the copy, log-out),
// each round right after a pass of the bare calls on the same shop, and
// reports the median over the rounds of its time over the bare calls' time:
// by the clock ("x_bare") and by the CPU time the process used
// ("x_bare_cpu", which other work on the machine disturbs less). Counters:
// records per second and the growth of the peak resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "app/startup.h"
#include "console/console.h"
#include "console/headless_session.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "platform/lock_offsets.h"
#include "tables/work_areas.h"
#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_folder.h"

namespace {

using namespace skelbo2;

// 1,000,000, or SKELBO2_BENCH_ARTICLES for a quick look (under a profiler).
int Articles() {
  static const int count = [] {
    const char* v = std::getenv("SKELBO2_BENCH_ARTICLES");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 1000000;
  }();
  return count;
}
enum Shop { kSample = 0, kMost = 1 };

// Two articles in three weighable, with a price and a name with Polish
// letters; the rest EAN-13 articles that the export passes over.
std::vector<testkit::Article> MostQualify(int count) {
  static const char* const kNames[] = {"Szynka wiejska \xA5\xA9", "Kie\x88" "basa \xBE" "ywiecka",
                                       "Ser \xA2\xA0ty Gouda", "Pomidory malinowe"};
  std::vector<testkit::Article> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    testkit::Article& a = out[static_cast<size_t>(i)];
    char code[16];
    if (i % 3 != 0) {
      std::snprintf(code, sizeof code, "28%05d", (i * 7919) % 100000);
      a.name = kNames[i % 4];
      a.price = 1 + (i % 9000) / 100.0;
    } else {
      std::snprintf(code, sizeof code, "590%010d", i);
      a.name = "Woda mineralna 1,5 l";
      a.price = 1.99;
    }
    a.code = code;
  }
  return out;
}

struct Company {
  std::string dir;
  std::vector<uint32_t> walk_order;  // record numbers in key order
};

// The company directory of a shop, built once; removed at exit.
const Company& Build(Shop shop) {
  static std::map<Shop, Company> built;
  auto it = built.find(shop);
  if (it != built.end()) return it->second;
  Company c;
  static std::deque<testkit::TempFolder> folders;  // removed at exit
  c.dir = folders.emplace_back("skelbo2-export-bench").path().string();
  const std::vector<testkit::Article> articles =
      shop == kMost ? MostQualify(Articles()) : testkit::SampleArticles(Articles());
  testkit::BuildCompany(c.dir, {}, articles);
  std::filesystem::create_directories(c.dir + "/drive_c");
  c.walk_order.resize(articles.size());
  std::iota(c.walk_order.begin(), c.walk_order.end(), 1u);
  std::stable_sort(c.walk_order.begin(), c.walk_order.end(), [&](uint32_t a, uint32_t b) {
    return articles[a - 1].code < articles[b - 1].code;
  });
  return built.emplace(shop, std::move(c)).first->second;
}

// Makes the shop's directory current, as the program expects.
void EnterShop(const Company& c) {
  ::setenv("SKELBO2_DRIVE_C", (c.dir + "/drive_c").c_str(), 1);
  std::filesystem::current_path(c.dir);
}

// CPU seconds this process has used: on a machine shared with other work the
// wall-clock ratio carries their noise, this one does not.
double CpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long PeakRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Wall and CPU seconds of one pass.
struct Seconds {
  double wall = 0, cpu = 0;
};

// Times fn by the clock and by this process's CPU time.
template <typename Fn>
Seconds Timed(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = CpuSeconds();
  fn();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          CpuSeconds() - cpu_start};
}

// One pass of the bare system calls over the shop's records in key order;
// false when the files cannot be opened.
bool BarePass(const Company& c, Seconds& took) {
  platform::Env& env = platform::Env::Default();
  platform::OpenOptions o{platform::Access::kReadWrite, platform::Share::kShared,
                          platform::Disposition::kOpenExisting};
  auto dbf = env.Open(c.dir + "/22/03/as.dbf", o);
  auto ntx = env.Open(c.dir + "/22/03/as.ntx", o);
  if (!dbf.ok() || !ntx.ok()) return false;
  char head[12];
  (void)dbf.value()->ReadAt(0, std::span<char>(head, sizeof head));
  const uint64_t header_length = static_cast<unsigned char>(head[8]) | static_cast<unsigned char>(head[9]) << 8;
  std::string rec(testkit::DbfRecordLength(testkit::AssortmentFields()), '\0');
  took = Timed([&] {
    for (uint32_t recno : c.walk_order) {
      (void)ntx.value()->Lock(platform::locks::kIndexDefaultLockByte, 1, platform::LockKind::kShared,
                              platform::LockWait::kWait);
      (void)ntx.value()->ReadAt(0, std::span<char>(head, sizeof head));
      (void)ntx.value()->Unlock(platform::locks::kIndexDefaultLockByte, 1);
      (void)dbf.value()->ReadAt(header_length + uint64_t{recno - 1} * rec.size(), rec);
      benchmark::DoNotOptimize(rec.data());
    }
  });
  return true;
}

void BM_BareProtocolCalls(benchmark::State& state) {
  const Company& c = Build(static_cast<Shop>(state.range(0)));
  for (auto _ : state) {
    Seconds took;
    if (!BarePass(c, took)) {
      state.SkipWithError("open failed");
      return;
    }
    state.SetIterationTime(took.wall);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.walk_order.size()));
}

void BM_AssortmentWalk(benchmark::State& state) {
  const Company& c = Build(static_cast<Shop>(state.range(0)));
  EnterShop(c);
  console::HeadlessSession session;
  tables::WorkAreas& wa = tables::Areas();
  if (!wa.Use("22\\03\\as", "as", /*shared=*/true)) state.SkipWithError("open failed");
  tables::Table& t = *wa.Current();
  if (!t.OrderListAdd("22\\03\\as")) state.SkipWithError("index failed");
  const int code = t.FieldPos("KOD13"), price = t.FieldPos("CENA2"), name = t.FieldPos("NAZWA");
  uint64_t records = 0;
  long rss_growth = 0;
  for (auto _ : state) {
    long before = PeakRssKb();
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      benchmark::DoNotOptimize(t.FieldGet(code));
      benchmark::DoNotOptimize(t.FieldGet(price));
      benchmark::DoNotOptimize(t.FieldGet(name));
      ++records;
    }
    rss_growth = std::max(rss_growth, PeakRssKb() - before);
  }
  state.SetItemsProcessed(static_cast<int64_t>(records));
  state.counters["rss_growth_kb"] = static_cast<double>(rss_growth);
  wa.CloseAll();
}

void BM_WholeExport(benchmark::State& state) {
  const Shop shop = static_cast<Shop>(state.range(0));
  const Company& c = Build(shop);
  EnterShop(c);
  long rss_growth = 0;
  // The machine's speed drifts over minutes: each round times the bare
  // calls right before the export, and the ratios are taken per round.
  std::vector<double> x_wall, x_cpu;
  for (auto _ : state) {
    Seconds bare;
    if (!BarePass(c, bare)) {
      state.SkipWithError("open failed");
      return;
    }
    long before = PeakRssKb();
    const Seconds took = Timed([&] {
      console::HeadlessSession session;
      session.backend().SetIdleHook([&] { session.backend().PushKey(console::key::kEsc); });
      try {
        app::Main();
      } catch (const core::ProgramExit& e) {
        if (e.code != 0) state.SkipWithError("the program ended early");
      }
      tables::Areas().CloseAll();
    });
    state.SetIterationTime(took.wall);
    rss_growth = std::max(rss_growth, PeakRssKb() - before);
    x_wall.push_back(took.wall / bare.wall);
    x_cpu.push_back(took.cpu / bare.cpu);
    std::fprintf(stderr, "shop %d round: bare %.3f s cpu %.3f, export %.3f s cpu %.3f\n",
                 static_cast<int>(shop), bare.wall, bare.cpu, took.wall, took.cpu);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Articles());
  state.counters["rss_growth_kb"] = static_cast<double>(rss_growth);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
  std::error_code ec;
  state.counters["tx_txt_mb"] = static_cast<double>(std::filesystem::file_size("dibalrms/tx.txt", ec)) / 1e6;
  state.counters["x_bare"] = Median(x_wall);
  state.counters["x_bare_cpu"] = Median(x_cpu);
}

BENCHMARK(BM_BareProtocolCalls)
    ->Arg(kSample)
    ->Arg(kMost)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_AssortmentWalk)->Arg(kSample)->Arg(kMost)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeExport)
    ->Arg(kSample)
    ->Arg(kMost)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
