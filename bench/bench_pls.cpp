// PLS benchmark on the Torah: the MasterWord אברהם with the SlaveWords יצחק, יעקב and אהרן, each
// at its PLS range (the skips that give about 10 ELS, as the window gives a term switched to PLS).
//
// BM_PlsSearch/k: the perturbed-spacing search of term k (0 the MasterWord).
// BM_OneText: one whole text: every term searched, spans, domains, scores, ranks, P1 and P2.
// BM_MonkeyTexts/threads: the real text and QEL_BENCH_TEXTS monkey texts (default 100, the
// range shuffled) on 1 and 2 worker threads; the counter gives texts per second.
// BM_Repairing: 1,000,000 random re-pairings of 10 MasterWords with 3 SlaveWords each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "search/PlsSearch.h"
#include "search/SearchListOps.h"
#include "simulation/PlsExperiment.h"

namespace {

struct Setup {
    qel::Text Text;
    qel::SearchState Search;
};

const Setup& Torah() {
    static const std::unique_ptr<Setup> setup = [] {
        auto s = std::make_unique<Setup>();
        s->Text = qelbench::LoadBooks(1, 5);
        std::vector<qel::T_SL_PLS> list;
        for (const char16_t* word : {u"אברהם", u"יצחק", u"יעקב", u"אהרן"}) {
            qel::T_SL_PLS e = qelbench::Term(word, true, s->Text);
            e.Mode = 1;
            qel::RangeFromExpected(e, s->Text, 10);
            list.push_back(e);
        }
        s->Search.SearchLists.push_back(list);
        s->Search.MasterWordCount = 1;
        s->Search.SlaveWordCounts.push_back(3);
        s->Search.AndSlaveWordCounts.push_back(0);
        return s;
    }();
    return *setup;
}

qel::PlsPlan Plan(std::int64_t texts, int threads) {
    qel::PlsOptions o;
    o.Seed = 1;
    o.Threads = threads;
    return qel::PreparePls(Torah().Text, Torah().Search, 25, std::to_string(texts), o);
}

void BM_PlsSearch(benchmark::State& state) {
    const qel::PlsPlan plan = Plan(1, 1);
    qel::T_SL_PLS entry = plan.Search.SearchLists[1][static_cast<std::size_t>(state.range(0))];
    qel::StopFlags stop;
    std::int64_t found = 0;
    for (auto _ : state)
        found = qel::PlsSearch(entry, Torah().Text, qel::SilentProgress(), stop).Count;
    state.counters["sequences"] = static_cast<double>(found);
    state.counters["from_skip"] = entry.FromSkip;
    state.counters["to_skip"] = entry.ToSkip;
}
BENCHMARK(BM_PlsSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_OneText(benchmark::State& state) {
    const qel::PlsPlan plan = Plan(1, 1);
    qel::StopFlags stop;
    qel::PlsWorker worker(plan, stop);
    for (auto _ : state) benchmark::DoNotOptimize(worker.Run(0).P1);
}
BENCHMARK(BM_OneText)->Unit(benchmark::kMillisecond);

void BM_MonkeyTexts(benchmark::State& state) {
    const char* env = std::getenv("QEL_BENCH_TEXTS");
    const std::int64_t texts = env ? std::atoll(env) : 100;
    const qel::PlsPlan plan = Plan(texts, static_cast<int>(state.range(0)));
    qel::StopFlags stop;
    qel::PlsObserver quiet;
    for (auto _ : state) benchmark::DoNotOptimize(qel::RunPlsTexts(plan, quiet, stop).P1Values);
    state.counters["texts_per_s"] =
        benchmark::Counter(static_cast<double>(texts + 1) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MonkeyTexts)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Repairing(benchmark::State& state) {
    // Rank ratios as a run gives them: mostly above 0.2, some 0 (left out).
    qel::PairTable table;
    table.Masters = 10;
    table.TotalSlaveWords = 30;
    std::mt19937_64 random(3);
    table.Ratios.assign(10, std::vector<std::vector<long double>>(10));
    for (auto& row : table.Ratios) {
        for (auto& ratios : row) {
            for (int k = 0; k < 3; ++k) {
                const int r = static_cast<int>(random() % 126);
                ratios.push_back(r < 10 ? 0 : static_cast<long double>(r) / 125);
            }
        }
    }
    for (std::int64_t n = 0; n <= 30; ++n) {
        for (std::int64_t s = 0; s <= 30; ++s) {
            table.P1ByCounts.push_back(s <= n ? qel::P1Of(n, s) : 0);
        }
    }
    std::atomic<bool> stop{false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::RunRepairing(table, 1000000, 9, stop).P1Count);
    }
}
BENCHMARK(BM_Repairing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
