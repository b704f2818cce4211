// The assortment walk: a shared table with its index, read in index order with
// the full lock protocol, every field of every record read.
//
// BM_IndexWalk is the engine; BM_BareCalls makes only the calls the protocol
// needs per record (index read lock, 12-byte header read, unlock, one record
// read) through the same platform layer, in the same record order, as the
// floor to compare with. Counters: records per second, calls into the
// platform per record, the page cache's size and the growth of the peak
// resident size during the walk.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>

#include "core/runtime.h"
#include "platform/lock_offsets.h"
#include "tables/recording_env.h"
#include "tables/work_areas.h"
#include "testkit/dbf_writer.h"
#include "testkit/ntx_writer.h"
#include "testkit/temp_folder.h"

namespace {

using namespace skelbo2;

const std::vector<testkit::DbfField> kFields = {{"KOD13", 'C', 13}, {"NAZWA", 'C', 40}, {"CENA2", 'N', 10, 2}};

struct Fixture {
  std::string dir;
  std::vector<uint32_t> walk_order;  // record numbers in key order (for the bare loop)
  uint64_t header_length = 0;
  uint32_t record_length = 0;
};

std::string Code(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "28%011u", v);
  return buf;
}

// One table directory per size, built once and removed at exit.
const Fixture& Build(uint32_t records) {
  static std::map<uint32_t, Fixture> built;
  auto it = built.find(records);
  if (it != built.end()) return it->second;
  Fixture f;
  static std::deque<testkit::TempFolder> folders;  // removed at exit
  f.dir = folders.emplace_back("skelbo2-bench").path().string();

  // Record r carries code perm[r]: key order differs from record order.
  std::vector<uint32_t> perm(records);
  std::iota(perm.begin(), perm.end(), 0u);
  std::shuffle(perm.begin(), perm.end(), std::mt19937(42));

  std::string head = testkit::DbfBytes(kFields, {}, {.header_record_count = records, .eof_marker = false});
  f.header_length = head.size();
  f.record_length = testkit::DbfRecordLength(kFields);
  std::FILE* out = std::fopen((f.dir + "/as.dbf").c_str(), "wb");
  std::fwrite(head.data(), 1, head.size(), out);
  std::string rec;
  for (uint32_t r = 0; r < records; ++r) {
    char price[16];
    std::snprintf(price, sizeof price, "%10.2f", (perm[r] % 100000) / 100.0);
    rec = " " + Code(perm[r]);
    std::string name = "Artykul " + std::to_string(perm[r]);
    name.resize(40, ' ');
    rec += name + price;
    std::fwrite(rec.data(), 1, rec.size(), out);
  }
  std::fclose(out);

  std::vector<testkit::NtxEntry> entries;
  entries.reserve(records);
  for (uint32_t r = 0; r < records; ++r) entries.push_back({testkit::NtxCharKey(Code(perm[r]), 13), r + 1});
  testkit::NtxOptions o;
  o.key_expr = "KOD13";
  o.key_size = 13;
  testkit::WriteNtx(f.dir + "/as.ntx", std::move(entries), o);

  f.walk_order.resize(records);
  for (uint32_t r = 0; r < records; ++r) f.walk_order[perm[r]] = r + 1;
  return built.emplace(records, std::move(f)).first->second;
}

long PeakRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_IndexWalk(benchmark::State& state) {
  const Fixture& f = Build(static_cast<uint32_t>(state.range(0)));
  tables::testing::RecordingEnv env(platform::Env::Default());
  env.record_locks = false;
  core::Runtime runtime(env);
  core::RuntimeScope scope(runtime);
  tables::WorkAreas& wa = tables::Areas();
  if (!wa.Use(f.dir + "/as.dbf", "as", /*shared=*/true)) state.SkipWithError("open failed");
  tables::Table& t = *wa.Current();
  if (!t.OrderListAdd(f.dir + "/as.ntx")) state.SkipWithError("index failed");
  const int fields = static_cast<int>(t.fields().size());
  uint64_t records = 0, calls = 0;
  long rss_growth = 0;
  for (auto _ : state) {
    long rss_before = PeakRssKb();
    env.counts = {};
    uint64_t seen = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      for (int i = 1; i <= fields; ++i) benchmark::DoNotOptimize(t.FieldGet(i));
      ++seen;
    }
    if (seen != f.walk_order.size()) state.SkipWithError("walk incomplete");
    records += seen;
    calls += env.counts.total();
    rss_growth = std::max(rss_growth, PeakRssKb() - rss_before);
  }
  state.SetItemsProcessed(static_cast<int64_t>(records));
  state.counters["calls_per_record"] = static_cast<double>(calls) / static_cast<double>(records);
  state.counters["cache_pages"] = static_cast<double>(t.controlling_order()->cache_capacity());
  state.counters["rss_growth_kb"] = static_cast<double>(rss_growth);
  wa.CloseAll();
}

void BM_BareCalls(benchmark::State& state) {
  const Fixture& f = Build(static_cast<uint32_t>(state.range(0)));
  platform::Env& env = platform::Env::Default();
  platform::OpenOptions o{platform::Access::kReadWrite, platform::Share::kShared,
                          platform::Disposition::kOpenExisting};
  auto dbf = env.Open(f.dir + "/as.dbf", o);
  auto ntx = env.Open(f.dir + "/as.ntx", o);
  std::string rec(f.record_length, '\0');
  char head[12];
  uint64_t records = 0;
  for (auto _ : state) {
    for (uint32_t recno : f.walk_order) {
      (void)ntx.value()->Lock(platform::locks::kIndexDefaultLockByte, 1, platform::LockKind::kShared,
                              platform::LockWait::kWait);
      (void)ntx.value()->ReadAt(0, std::span<char>(head, sizeof head));
      (void)ntx.value()->Unlock(platform::locks::kIndexDefaultLockByte, 1);
      (void)dbf.value()->ReadAt(f.header_length + uint64_t{recno - 1} * f.record_length, rec);
      benchmark::DoNotOptimize(rec.data());
    }
    records += f.walk_order.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(records));
  state.counters["calls_per_record"] = 4;
}

BENCHMARK(BM_BareCalls)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
