// ELS engine and rank benchmarks on the real texts.
//
//   W1  תורה in Genesis, whole default range
//   W2  תורה in the Torah, whole default range
//   W3  משה in the Tanach, |skip| <= 1000
//   W4  ירושלים in the Tanach, whole default range
//   T2  תורה in the Torah on the circle, whole default range (1..N-1)
//   W5  משה in the Tanach, whole default range (about 243 million ELS; run on its own)
//
// Before the Google Benchmark runs, each workload is timed once with the engine and once with
// a straightforward indexed search (every occurrence of the term's first letter times every
// skip), and both counts are printed, so the ratio and the agreement are visible.
// Options of our own: --no-reference skips the indexed search; --reference-w4 includes it for
// W4 (about a minute); --w2-memory runs W2 once and prints the peak resident size;
// --w5 [--threads N] runs W5 once with its sorted list kept, then its count alone, and
// prints times and peak resident sizes (measure the whole process with /usr/bin/time -v).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "search/ElsEngine.h"
#include "search/Expected.h"
#include "search/SearchLists.h"
#include "stats/Rank.h"

namespace {

const qel::Text& Genesis() {
    static const qel::Text c = qelbench::LoadBooks(1, 1);
    return c;
}
const qel::Text& Torah() {
    static const qel::Text c = qelbench::LoadBooks(1, 5);
    return c;
}
const qel::Text& Tanach() {
    static const qel::Text c = qelbench::LoadBooks(1, 39);
    return c;
}

const std::string kTorahWord = "\xFA\xE5\xF8\xE4";              // תורה
const std::string kMoshe = "\xEE\xF9\xE4";                      // משה
const std::string kJerusalem = "\xE9\xF8\xE5\xF9\xEC\xE9\xEE";  // ירושלים

struct Workload {
    const char* name;
    const qel::Text& (*corpus)();
    std::string term;
    std::int32_t maxSkip;  // 0: the whole default range
    bool toroidal = false;
};

const Workload kWorkloads[] = {
    {"W1", Genesis, kTorahWord, 0},     {"W2", Torah, kTorahWord, 0},
    {"W3", Tanach, kMoshe, 1000},       {"W4", Tanach, kJerusalem, 0},
    {"T2", Torah, kTorahWord, 0, true},
};

qel::T_SL_PLS MakeEntry(const Workload& w, const qel::Text& c) {
    qel::T_SL_PLS e;
    e.TermLetters = w.term;
    e.LetterCount = static_cast<std::int32_t>(w.term.size());
    e.IsPalindrome = qel::IsPalindromic(w.term);
    e.Toroidal = w.toroidal;
    const qel::SkipRange range = qel::DefaultSkipRange(w.term, w.toroidal, c.TextLength);
    e.FromSkip = w.maxSkip ? std::max(range.Min, -w.maxSkip) : range.Min;
    e.ToSkip = w.maxSkip ? std::min(range.Max, w.maxSkip) : range.Max;
    e.Expected = qel::RoundToInt32(
        qel::ComputeExpectation(w.term, w.toroidal, {e.FromSkip, e.ToSkip}, c).Expected);
    return e;
}

// The straightforward indexed search: every occurrence of the first letter, every skip.
std::int64_t IndexedSearch(const qel::T_SL_PLS& e, const qel::Text& c) {
    const auto first = static_cast<std::uint8_t>(e.TermLetters[0]);
    const std::int64_t length = e.LetterCount;
    std::int64_t found = 0;
    for (std::int64_t s = c.RangeFirst; s <= c.RangeLast; ++s) {
        if (c.At(s) != first) continue;
        for (std::int64_t skip = e.FromSkip; skip <= e.ToSkip; ++skip) {
            const std::int64_t end = s + (length - 1) * skip;
            if (skip == 0 || end < c.RangeFirst || end > c.RangeLast) continue;
            std::int64_t k = 1;
            while (k < length &&
                   c.At(s + k * skip) == static_cast<std::uint8_t>(e.TermLetters[k])) {
                ++k;
            }
            found += k == length;
        }
    }
    return found;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

qel::ElsRunReport RunEngine(const Workload& w, int threads, qel::T_SL_PLS* keep = nullptr) {
    const auto& c = w.corpus();
    qel::T_SL_PLS e = MakeEntry(w, c);
    qel::StopFlags stop;
    const auto report = w.toroidal
                            ? qel::ToroidalElsSearch(e, c, qel::SilentProgress(), stop, threads)
                            : qel::LinearElsSearch(e, c, qel::SilentProgress(), stop, threads);
    if (keep) *keep = std::move(e);
    return report;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall time and processor time (all threads) of one engine run.
struct Timed {
    qel::ElsRunReport report;
    double wall = 0;
    double cpu = 0;
};

Timed TimeEngine(const Workload& w, int threads) {
    Timed t;
    const double cpu = CpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    t.report = RunEngine(w, threads);
    t.wall = Seconds(wall);
    t.cpu = CpuSeconds() - cpu;
    return t;
}

void PrintSummary(bool reference, bool referenceW4) {
    std::printf("%-4s %9s | %-19s | %-19s | %-19s %9s\n", "", "", "engine, 1 thread",
                "engine, 2 threads", "indexed reference", "");
    std::printf("%-4s %9s | %9s %9s | %9s %9s | %9s %9s %9s\n", "work", "ELS", "wall", "cpu",
                "wall", "cpu", "wall", "cpu", "ELS");
    for (const auto& w : kWorkloads) {
        w.corpus();  // load outside the timings
        const Timed one = TimeEngine(w, 1);
        const Timed two = TimeEngine(w, 2);
        std::printf("%-4s %9d | %8.3fs %8.3fs | %8.3fs %8.3fs |", w.name, one.report.Count,
                    one.wall, one.cpu, two.wall, two.cpu);
        const bool runReference =
            reference && !w.toroidal && (std::strcmp(w.name, "W4") != 0 || referenceW4);
        if (runReference) {
            const double cpu = CpuSeconds();
            const auto t = std::chrono::steady_clock::now();
            const auto count = IndexedSearch(MakeEntry(w, w.corpus()), w.corpus());
            std::printf(" %8.3fs %8.3fs %9lld", Seconds(t), CpuSeconds() - cpu,
                        static_cast<long long>(count));
        }
        if (two.report.Count != one.report.Count)
            std::printf("  (2 threads: %d!)", two.report.Count);
        std::printf("\n");
        std::fflush(stdout);
    }
}

void PrintW2Memory() {
    const auto& c = Torah();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    qel::T_SL_PLS keep;
    const auto report = RunEngine(kWorkloads[1], 1, &keep);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("W2: %d ELS; peak resident %.1f MB (%.1f MB before the search, text %d letters)\n",
                report.Count, after.ru_maxrss / 1024.0, before.ru_maxrss / 1024.0, c.TextLength);
}

// W5 once with the list kept, then counted without a list.
void RunW5(int threads) {
    const Workload w5{"W5", Tanach, kMoshe, 0};
    const auto& c = Tanach();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    qel::T_SL_PLS keep;
    auto wall = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    const auto report = RunEngine(w5, threads, &keep);
    std::printf("W5 list: %d ELS, SkipOneCount %d, %.2fs wall, %.2fs cpu, %d threads\n",
                report.Count, keep.Slots[qel::kPlainSlot].SkipOneCount, Seconds(wall),
                CpuSeconds() - cpu, threads);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("W5 list: peak resident %.1f MB (%.1f MB before the search, text %d letters)\n",
                after.ru_maxrss / 1024.0, before.ru_maxrss / 1024.0, c.TextLength);
    keep = {};
    qel::StopFlags stop;
    wall = std::chrono::steady_clock::now();
    cpu = CpuSeconds();
    const auto count = qel::CountEls(MakeEntry(w5, c), c, qel::SilentProgress(), stop, threads);
    std::printf("W5 count: %lld ELS, SkipOneCount %lld, %.2fs wall, %.2fs cpu\n",
                static_cast<long long>(count.Count), static_cast<long long>(count.SkipOneCount),
                Seconds(wall), CpuSeconds() - cpu);
}

void BM_Engine(benchmark::State& state, const Workload* w, int threads) {
    w->corpus();
    std::int32_t count = 0;
    for (auto _ : state) count = RunEngine(*w, threads).Count;
    state.counters["ELS"] = count;
}

// Rank of a 4-letter word of the Torah standing at skip 10,000.
void BM_Rank(benchmark::State& state, bool toroidal) {
    const auto& c = Torah();
    std::int32_t rank = 0;
    for (auto _ : state) {
        rank = qel::ComputeRank(kTorahWord, false, toroidal, 10000, c).Rank;
    }
    state.counters["rank"] = rank;
}

}  // namespace

int main(int argc, char** argv) {
    bool reference = true;
    bool referenceW4 = false;
    std::vector<char*> rest;
    bool w5 = false;
    int w5Threads = 2;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--w5") == 0) {
            w5 = true;
            continue;
        }
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            w5Threads = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        if (std::strcmp(argv[i], "--no-reference") == 0) {
            reference = false;
        } else if (std::strcmp(argv[i], "--reference-w4") == 0) {
            referenceW4 = true;
        } else if (std::strcmp(argv[i], "--w2-memory") == 0) {
            PrintW2Memory();
            return 0;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (w5) {
        RunW5(w5Threads);
        return 0;
    }
    PrintSummary(reference, referenceW4);

    for (const auto& w : kWorkloads) {
        for (const int threads : {1, 2}) {
            benchmark::RegisterBenchmark(
                (std::string("ELS/") + w.name + "/threads:" + std::to_string(threads)).c_str(),
                BM_Engine, &w, threads)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }
    benchmark::RegisterBenchmark("Rank/linear/skip:10000", BM_Rank, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Rank/toroidal/skip:10000", BM_Rank, true)
        ->Unit(benchmark::kMillisecond);

    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
