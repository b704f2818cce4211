// The memo editor's costs.
//
// BM_TypeInMiddle/100 and /100000: 1,000 characters typed into the middle of
// a text of 100 and of 100,000 lines, each key handled and the window redrawn
// as the widget does per key. The per-key cost must not grow with the text:
// the 100-line run is the reference for the 100,000-line one.
//
// BM_LoadAndSave: a 10 MB text turned into the widget's lines and back.
// BM_EditorOpenAndLeave: EditTextFile on a 10 MB file, left at once with Esc
// (read, lines, drawing, lines to text, saved by print capture), beside
// BM_CopyFileReference: the same file read whole and written by the output
// layer, with no editing in between.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/field_entry.h"
#include "console/headless_session.h"
#include "console/memo_widget.h"
#include "print/output.h"
#include "report/editor.h"
#include "testkit/temp_folder.h"

using namespace skelbo2;

namespace {

// n lines of about 60 characters, CR LF between them.
std::string Text(size_t lines) {
  std::string t;
  t.reserve(lines * 64);
  for (size_t i = 0; i < lines; ++i) {
    if (i) t += "\r\n";
    t += "Pozycja " + std::to_string(i) + " towar wazony cena 12.50 zl za kilogram netto";
  }
  return t;
}

console::MemoOptions Window() {
  console::MemoOptions o;
  o.top = 1;
  o.left = 1;
  o.bottom = 22;
  o.right = 78;
  return o;
}

void BM_TypeInMiddle(benchmark::State& state) {
  const size_t lines = static_cast<size_t>(state.range(0));
  console::HeadlessSession session;
  console::Entry().insert = true;
  console::MemoEditor editor(Text(lines), Window());
  const size_t middle = lines / 2;
  for (auto _ : state) {
    // A fresh empty line in the middle, then 1,000 keys of words and spaces.
    editor.SetCursor(middle, 0);
    editor.HandleKey(platform::key::kEnter);
    editor.HandleKey(platform::key::kUp);
    for (int i = 0; i < 1000; ++i) {
      editor.HandleKey(i % 7 == 6 ? ' ' : 'a' + i % 26);
      editor.Draw();
      editor.PlaceCursor();
    }
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["lines"] = static_cast<double>(editor.lines().size());
}
BENCHMARK(BM_TypeInMiddle)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

constexpr size_t kTenMegabytes = 10 * 1024 * 1024;

void BM_LoadAndSave(benchmark::State& state) {
  const std::string text = Text(kTenMegabytes / 64);
  for (auto _ : state) {
    auto lines = console::MemoLines::FromText(text, 160);
    std::string back = lines.ToText();
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMillisecond);

// A temporary folder holding a 10 MB text file, current while it lives.
class BenchDir {
 public:
  BenchDir() { std::ofstream("big.txt", std::ios::binary) << Text(kTenMegabytes / 64); }

 private:
  testkit::TempFolder dir_{"skelbo2-editor-bench", testkit::TempFolder::Enter::kYes};
};

void BM_EditorOpenAndLeave(benchmark::State& state) {
  BenchDir dir;
  console::HeadlessSession session;
  for (auto _ : state) {
    session.backend().PushKeyAt(session.backend().Now() + 1, platform::key::kEsc);
    report::EditTextFile("BIG.TXT");
    // Each save adds a CR LF; take it back so every round sees the same file.
    state.PauseTiming();
    std::filesystem::resize_file("big.txt", std::filesystem::file_size("big.txt") - 2);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * std::filesystem::file_size("big.txt")));
}
BENCHMARK(BM_EditorOpenAndLeave)->Unit(benchmark::kMillisecond);

void BM_CopyFileReference(benchmark::State& state) {
  BenchDir dir;
  console::HeadlessSession session;
  for (auto _ : state) {
    std::ifstream in("big.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    print::CaptureGuard capture("COPY.TXT");
    print::Print(s.str());
    (void)capture.End();
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * std::filesystem::file_size("big.txt")));
}
BENCHMARK(BM_CopyFileReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
