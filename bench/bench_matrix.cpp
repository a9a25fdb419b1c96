// Matrix search benchmark on the real text.
//
//   M1  Genesis; MasterWord משה over |skip| <= 100, linear; SlaveWords אהרן, תורה, מצרים, לוי,
//       יעקב, all "or", default skip ranges; Columns = Rows = 40, Split 3, f² 25, auto l².
//   M2  the same with l² 25 (auto l² off): 1,514,653 matrices, all kept.
//
// The matrix phases run on two threads (the results do not depend on it) unless the name
// says otherwise.
//
// The ELS phase (the MasterWord's ELS in the whole text) and the matrix phase are measured
// separately; the counters give the MasterWord ELS searched and the matrices found.
//
// Counting M1's matrices (CountOnly, nothing stored) takes many minutes: BM_M1_CountOnly runs
// only when QEL_BENCH_LONG is set in the environment; BM_M1_CountFirstEls counts over the
// first MasterWord ELS and gives the time per million matrices.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "corpus/Alphabet.h"
#include "matrix/MatrixSearch.h"
#include "search/ElsEngine.h"
#include "search/Expected.h"

namespace {

const qel::Text& Genesis() {
    static const qel::Text corpus = qelbench::LoadBooks(1, 1);
    return corpus;
}

using qelbench::Term;

qel::SearchState M1Lists(const qel::Text& corpus) {
    qel::SearchState search;
    std::vector<qel::T_SL_PLS> list{Term(u"משה", true, corpus)};
    list[0].FromSkip = -100;
    list[0].ToSkip = 100;
    list[0].DefaultRange = false;
    for (const char16_t* slave : {u"אהרן", u"תורה", u"מצרים", u"לוי", u"יעקב"}) {
        list.push_back(Term(slave, false, corpus));
    }
    search.SearchLists.push_back(list);
    search.MasterWordCount = 1;
    search.SlaveWordCounts.push_back(5);
    return search;
}

qel::MatrixParameters M1Parameters() {
    qel::MatrixParameters p;
    p.MatrixLimit = 0;
    p.Columns = 40;
    p.Rows = 40;
    p.Split = 3;
    p.F2 = 25;
    p.L2Auto = true;
    return p;
}

void BM_M1_ElsPhase(benchmark::State& state) {
    const qel::Text& corpus = Genesis();
    qel::SearchState search = M1Lists(corpus);
    qel::StopFlags stop;
    std::int32_t count = 0;
    for (auto _ : state) {
        count = qel::LinearElsSearch(search.SearchLists[1][0], corpus, qel::SilentProgress(), stop)
                    .Count;
    }
    state.counters["MW_ELS"] = count;
}
BENCHMARK(BM_M1_ElsPhase)->Unit(benchmark::kMillisecond);

// One matrix run of MasterWord 1 with the given parameters over its ELS 1..count.
struct MatrixRunResult {
    std::int32_t MasterEls = 0;
    std::int64_t Matrices = 0;
};

MatrixRunResult RunMatrices(benchmark::State& state, qel::MatrixParameters base, std::int32_t count,
                            bool countOnly = false, int threads = 2) {
    const qel::Text& corpus = Genesis();
    qel::SearchState search = M1Lists(corpus);
    qel::StopFlags stop;
    qel::T_SL_pELS& slot = search.SearchLists[1][0].Slots[qel::kPlainSlot];
    (void)qel::LinearElsSearch(search.SearchLists[1][0], corpus, qel::SilentProgress(), stop);
    if (count > 0 && count < slot.Count) slot.Count = count;
    qel::SimulationHooks sim;
    MatrixRunResult result{slot.Count, 0};
    for (auto _ : state) {
        qel::MatrixState matrices;
        matrices.CountOnly = countOnly;
        qel::MatrixParameters params = base;
        qel::MatrixEnvironment env{
            corpus, search, params, sim, qel::SilentMatrixObserver(), qel::SilentProgress(), stop};
        matrices.MatrixSearchRequested = true;
        qel::RunMatrixSearch(1, 1, env, matrices, threads);
        result.Matrices = matrices.MatricesCounted;
        if (matrices.MatrixCount() > 0) {
            state.counters["bytes_per_matrix"] =
                static_cast<double>(matrices.Matches.BytesReserved()) / matrices.MatrixCount();
        }
    }
    state.counters["MW_ELS"] = static_cast<double>(result.MasterEls);
    state.counters["matrices"] = static_cast<double>(result.Matrices);
    // Seconds per million matrices.
    state.counters["s_per_M"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(result.Matrices) / 1e6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    return result;
}

// M1 itself yields far too many matrices to keep (an ELS of skip 85 alone gives about 1.5
// million over its three splits), so the matrix phase is measured in two parts:
//
// Windows: every MasterWord ELS and split with its window and all five SlaveWord searches,
// but with limits that let no SlaveWord ELS through (f² 1 everywhere, l² 1): what any M1 run
// pays before it records anything.
void BM_M1_Windows(benchmark::State& state) {
    qel::MatrixParameters params = M1Parameters();
    params.F2 = 1;
    params.DisableF2InRows = false;
    params.L2Auto = false;
    params.L2 = 1;
    RunMatrices(state, params, 0, false, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_M1_Windows)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

qel::MatrixParameters M2Parameters() {
    qel::MatrixParameters p = M1Parameters();
    p.L2Auto = false;
    p.L2 = 25;
    return p;
}

// M2 complete, every matrix recorded; with 1 and 2 threads.
void BM_M2(benchmark::State& state) {
    RunMatrices(state, M2Parameters(), 0, false, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_M2)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_M2_CountOnly(benchmark::State& state) {
    RunMatrices(state, M2Parameters(), 0, true);
}
BENCHMARK(BM_M2_CountOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

// Recording: the M1 parameters over the MasterWord ELS of the shortest skips (1..9).
void BM_M1_FirstEls(benchmark::State& state) {
    RunMatrices(state, M1Parameters(), static_cast<std::int32_t>(state.range(0)));
}
BENCHMARK(BM_M1_FirstEls)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

// Counting instead of recording, over the same MasterWord ELS and over all of them.
void BM_M1_CountFirstEls(benchmark::State& state) {
    RunMatrices(state, M1Parameters(), static_cast<std::int32_t>(state.range(0)), true);
}
BENCHMARK(BM_M1_CountFirstEls)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_M1_CountOnly(benchmark::State& state) {
    RunMatrices(state, M1Parameters(), 0, true);
}
[[maybe_unused]] const bool kLongRegistered =
    std::getenv("QEL_BENCH_LONG") != nullptr &&
    benchmark::RegisterBenchmark("BM_M1_CountOnly", BM_M1_CountOnly)
            ->Unit(benchmark::kSecond)
            ->Iterations(1) != nullptr;

}  // namespace

BENCHMARK_MAIN();
