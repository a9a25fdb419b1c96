#include "search/ElsEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>
#include <vector>

#include "corpus/Positions.h"
#include "corpus/TimeFormat.h"
#include "search/ElsScan.h"
#include "search/ElsSort.h"

namespace qel {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The shared state of one run: what every worker reads, and where they take their next
// batch of first-anchor occurrences from.
struct ScanShared {
    const ElsLetterPlan& Plan;
    const ElsAnchorLists& Lists;
    const CorpusState& Corpus;
    ElsKeyPacking Packing;
    std::int64_t Lo = 0;  // skip interval (toroidal: in the scanned frame)
    std::int64_t Hi = 0;
    std::int32_t FromSkip = 0;
    std::int32_t ToSkip = 0;
    bool Palindrome = false;
    StopFlags& Stop;
    std::atomic<std::size_t> Next{0};
    std::atomic<bool> Aborted{false};
    std::size_t Batch = 1;
};

bool Matches(const LetterCheck* checks, std::size_t count, std::int64_t anchor, std::int64_t skip) {
    for (std::size_t c = 0; c < count; ++c) {
        if (!TestBit(checks[c].Bits, anchor + checks[c].Rel * skip)) return false;
    }
    return true;
}

// Every ELS whose first anchor stands at offset `so` on the straight text.
void ScanLinearAnchor(const ScanShared& sh, std::int32_t so, std::vector<std::uint64_t>& out) {
    const auto& plan = sh.Plan;
    const std::int64_t first = sh.Corpus.RangeFirst;
    const std::int64_t s = first + so;
    const SkipLimits bounds =
        SkipBounds(plan.A, s, static_cast<std::int32_t>(plan.R.size()), first, sh.Corpus.RangeLast);
    std::int64_t lo = std::max<std::int64_t>(bounds.MinSkip, sh.FromSkip);
    const std::int64_t hi = std::min<std::int64_t>(bounds.MaxSkip, sh.ToSkip);
    if (sh.Palindrome) lo = std::max<std::int64_t>(lo, 1);  // its backward ELS are the same
    if (lo > hi) return;

    const std::int64_t d = plan.D;
    const auto& seconds = sh.Lists.SecondAnchorList[static_cast<std::size_t>(so % d)];
    const std::int64_t qs = so / d;
    const auto begin = std::lower_bound(seconds.begin(), seconds.end(), qs + lo,
                                        [](std::int32_t v, std::int64_t x) { return v < x; });
    const auto end = std::upper_bound(begin, seconds.end(), qs + hi,
                                      [](std::int64_t x, std::int32_t v) { return x < v; });
    const LetterCheck* checks = sh.Lists.Checks.data();
    const std::size_t count = sh.Lists.Checks.size();
    const std::int64_t back = plan.A - 1;
    // Checks from `from` on have not been made yet.
    const auto record = [&](std::int64_t skip, std::size_t from) {
        if (skip != 0 && Matches(checks + from, count - from, so, skip)) {
            out.push_back(sh.Packing.Pack(skip, s - skip * back));
        }
    };
    if (count == 0) {
        for (auto it = begin; it != end; ++it) {
            const std::int64_t skip = *it - qs;
            if (skip != 0) out.push_back(sh.Packing.Pack(skip, s - skip * back));
        }
        return;
    }
    // Most candidates fail the first check. It is done without a branch over a block of
    // candidates, keeping the indexes of the few that pass; only those go on.
    const std::uint64_t* bits = checks[0].Bits;
    const std::int64_t rel = checks[0].Rel;
    const std::int64_t base = so - rel * qs;  // offset of the checked letter = base + rel * q
    constexpr std::size_t kBlock = 256;
    std::uint32_t passed[kBlock + 16];
    for (auto block = begin; block < end; block += std::min<std::ptrdiff_t>(kBlock, end - block)) {
        const std::int32_t* q = &*block;
        const auto length = static_cast<std::size_t>(std::min<std::ptrdiff_t>(kBlock, end - block));
        std::size_t m = FirstCheckBlock(q, length, base, rel, bits, passed);
        if (count >= 2) {  // the second check, also without a branch, over the survivors
            const std::uint64_t* bits2 = checks[1].Bits;
            const std::int64_t rel2 = checks[1].Rel;
            const std::int64_t base2 = so - rel2 * qs;
            std::size_t kept = 0;
            for (std::size_t h = 0; h < m; ++h) {
                const std::uint32_t index = passed[h];
                const std::int64_t p = base2 + rel2 * q[index];
                passed[kept] = index;
                kept += (bits2[p >> 6] >> (p & 63)) & 1U;
            }
            for (std::size_t h = 0; h < kept; ++h) record(q[passed[h]] - qs, 2);
        } else {
            for (std::size_t h = 0; h < m; ++h) record(q[passed[h]] - qs, 1);
        }
    }
}

// Positions on the circle: offset x (possibly far outside 0..N-1) reduced modulo N.
struct CircleMod {
    std::int64_t N;
    std::int64_t Bias;  // a multiple of N that makes every offset the scan forms non-negative
    bool Fast;
    FastMod Mod;
    std::int64_t operator()(std::int64_t x) const {
        const std::int64_t y = x + Bias;
        return Fast ? Mod(static_cast<std::uint32_t>(y)) : y % N;
    }
};

bool MatchesOnCircle(const LetterCheck* checks, std::size_t count, std::int64_t anchor,
                     std::int64_t skip, const CircleMod& wrap) {
    for (std::size_t c = 0; c < count; ++c) {
        if (!TestBit(checks[c].Bits, wrap(anchor + checks[c].Rel * skip))) return false;
    }
    return true;
}

// Every ELS whose first anchor stands at offset `so` on the circle. The second anchor is the
// next letter of the term, so the candidates are its occurrences at offsets so+Lo..so+Hi,
// walked round the circle in increasing order: the rest of this lap, then possibly the
// beginning of the next one.
void ScanToroidalAnchor(const ScanShared& sh, const CircleMod& wrap, std::int32_t so,
                        std::vector<std::uint64_t>& out) {
    const auto& seconds = sh.Lists.SecondAnchorList[0];
    if (seconds.empty() || sh.Lo > sh.Hi) return;
    const std::int64_t n = wrap.N;
    std::int64_t x0 = so + sh.Lo;
    std::int64_t lap = 0;
    if (x0 >= n) {
        x0 -= n;
        lap = n;
    }
    const std::int64_t x1 = so + sh.Hi - lap;  // may reach into the next lap

    const LetterCheck* checks = sh.Lists.Checks.data();
    const std::size_t count = sh.Lists.Checks.size();
    const auto& plan = sh.Plan;
    const std::int64_t first = sh.Corpus.RangeFirst;
    const auto length = static_cast<std::int64_t>(plan.R.size());
    const auto record = [&](std::int64_t skip) {
        if (count > 1 && !MatchesOnCircle(checks + 1, count - 1, so, skip, wrap)) return;
        if (plan.Reversed) {
            out.push_back(sh.Packing.Pack(n - skip, first + wrap(so + (length - plan.A) * skip)));
        } else {
            out.push_back(sh.Packing.Pack(skip, first + wrap(so - skip * (plan.A - 1))));
        }
    };
    // Occurrences at offsets lo..hi of one lap; as in the linear scan, the first check runs
    // without a branch over blocks of candidates.
    const auto segment = [&](std::int64_t lo, std::int64_t hi, std::int64_t lapOffset) {
        const auto begin = std::lower_bound(seconds.begin(), seconds.end(), lo);
        const auto end = std::upper_bound(begin, seconds.end(), hi);
        const std::int64_t add = lapOffset - so;  // skip = occurrence + add
        if (count == 0) {
            for (auto it = begin; it != end; ++it) record(*it + add);
            return;
        }
        const std::uint64_t* bits = checks[0].Bits;
        const std::int64_t rel = checks[0].Rel;
        constexpr std::ptrdiff_t kBlock = 256;
        std::uint32_t passed[kBlock];
        for (auto block = begin; block < end; block += std::min(kBlock, end - block)) {
            const std::int32_t* q = &*block;
            const auto size = static_cast<std::size_t>(std::min(kBlock, end - block));
            std::size_t m = 0;
            for (std::size_t i = 0; i < size; ++i) {
                const std::int64_t p = wrap(so + rel * (q[i] + add));
                passed[m] = static_cast<std::uint32_t>(i);
                m += (bits[p >> 6] >> (p & 63)) & 1U;
            }
            for (std::size_t h = 0; h < m; ++h) record(q[passed[h]] + add);
        }
    };
    segment(x0, std::min(x1, n - 1), lap);
    if (x1 >= n) segment(0, x1 - n, lap + n);
}

// One worker: takes batches of first-anchor occurrences until none are left or a stop is
// requested. The calling thread's worker also reports progress.
void RunWorker(ScanShared& sh, bool toroidal, const CircleMod& wrap, Progress* progress,
               std::vector<std::uint64_t>& out) {
    const auto& firsts = sh.Lists.FirstAnchorList;
    for (;;) {
        const std::size_t begin = sh.Next.fetch_add(sh.Batch);
        if (begin >= firsts.size()) return;
        const std::size_t end = std::min(firsts.size(), begin + sh.Batch);
        for (std::size_t i = begin; i < end; ++i) {
            if (progress) progress->ProgressStep(static_cast<std::int64_t>(i + 1));
            if (sh.Stop.ElsSearchAborted.load(std::memory_order_relaxed) ||
                sh.Aborted.load(std::memory_order_relaxed)) {
                sh.Aborted = true;
                return;
            }
            if (toroidal) {
                ScanToroidalAnchor(sh, wrap, firsts[i], out);
            } else {
                ScanLinearAnchor(sh, firsts[i], out);
            }
        }
    }
}

// Runs the scan on `threads` workers and returns every ELS found as packed keys, or sets
// sh.Aborted.
std::vector<std::uint64_t> Scan(ScanShared& sh, bool toroidal, int threads, std::int32_t expected,
                                Progress& progress) {
    const std::size_t f = sh.Lists.FirstAnchorList.size();
    const int workers = static_cast<int>(std::clamp<std::size_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), f / 64 + 1), 1, 64));
    sh.Batch = std::max<std::size_t>(1, std::min<std::size_t>(256, f / (workers * 32) + 1));
    if (workers == 1) sh.Batch = f + 1;

    const std::int64_t n = sh.Corpus.TextLength;
    const auto length = static_cast<std::int64_t>(sh.Plan.R.size());
    CircleMod wrap{n, n * std::max<std::int64_t>(length, 1), false,
                   FastMod(static_cast<std::uint32_t>(n))};
    wrap.Fast = n > 0 && (2 * length + 1) * n < (std::int64_t{1} << 32);

    std::vector<std::vector<std::uint64_t>> results(static_cast<std::size_t>(workers));
    const auto reserve = static_cast<std::size_t>(std::clamp<std::int64_t>(expected, 0, 1 << 24));
    results[0].reserve(reserve);
    // A worker that runs out of memory stops the others; the run then throws, saying how many
    // ELS had been collected.
    std::atomic<bool> outOfMemory{false};
    auto work = [&sh, toroidal, &wrap, &results, &outOfMemory](int w, Progress* reporter) {
        try {
            RunWorker(sh, toroidal, wrap, reporter, results[static_cast<std::size_t>(w)]);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            sh.Aborted = true;
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(work, w, nullptr);
    work(0, &progress);
    for (auto& t : pool) t.join();

    std::size_t found = 0;
    for (const auto& r : results) found += r.size();
    if (outOfMemory) throw ElsOutOfMemory(static_cast<std::int64_t>(found));
    try {
        std::vector<std::uint64_t> keys = std::move(results[0]);
        keys.reserve(found);
        for (std::size_t w = 1; w < results.size(); ++w) {
            keys.insert(keys.end(), results[w].begin(), results[w].end());
            std::vector<std::uint64_t>().swap(results[w]);
        }
        return keys;
    } catch (const std::bad_alloc&) {
        throw ElsOutOfMemory(static_cast<std::int64_t>(found));
    }
}

// The skip interval the toroidal scan walks in its own frame. A mirrored term is scanned
// with the complementary skips so that the recorded skips stay inside [FromSkip, ToSkip];
// a palindrome needs only half the circle, its skips k and N - k giving the same letters.
void ToroidalInterval(const T_SL_PLS& entry, const ElsLetterPlan& plan, std::int64_t n,
                      ScanShared& sh) {
    const std::int64_t lo = std::max<std::int64_t>(entry.FromSkip, 1);
    const std::int64_t hi = std::min<std::int64_t>(entry.ToSkip, n - 1);
    if (entry.IsPalindrome) {
        sh.Lo = lo;
        sh.Hi = std::min(hi, n / 2);
    } else if (plan.Reversed) {
        sh.Lo = n - hi;
        sh.Hi = n - lo;
    } else {
        sh.Lo = lo;
        sh.Hi = hi;
    }
}

ElsRunReport RunEls(T_SL_PLS& entry, const CorpusState& corpus, Progress& progress, StopFlags& stop,
                    int threads, bool toroidal) {
    const auto started = std::chrono::steady_clock::now();
    T_SL_pELS& slot = entry.Slots[kPlainSlot];
    slot.Sorted = false;
    slot.SkipOneCount = 0;
    entry.Found = 0;
    entry.Time = 0;
    stop.ElsSearchAborted = false;
    progress.ShowStatus(PanelError, "No error");

    const ElsLetterPlan plan = PlanElsLetters(
        entry.TermLetters, corpus, toroidal ? LetterOrderRule::Toroidal : LetterOrderRule::Linear);
    // Two letters that are not wildcards are enough to anchor the scan.
    const bool searchable = plan.R.size() >= 3 && plan.Kmax >= 2 && corpus.TextLength > 0;
    ElsAnchorLists lists;
    if (searchable) lists = BuildAnchorLists(plan, corpus);

    ScanShared sh{plan,
                  lists,
                  corpus,
                  ElsKeyPacking(corpus.RangeLast),
                  0,
                  0,
                  entry.FromSkip,
                  entry.ToSkip,
                  entry.IsPalindrome,
                  stop};
    if (toroidal) ToroidalInterval(entry, plan, corpus.TextLength, sh);

    progress.ShowStatus(PanelStatus, "Searching ELS ...");
    progress.ProgressStart(static_cast<std::int64_t>(lists.FirstAnchorList.size()));
    std::vector<std::uint64_t> keys;
    if (searchable) keys = Scan(sh, toroidal, threads, entry.Expected, progress);
    const bool aborted = sh.Aborted.load();
    if (aborted) keys.clear();

    slot.Cursor = 0;
    if (!aborted) progress.ShowStatus(PanelStatus, "Sorting ELS by skip...");
    try {
        StoreSortedKeys(keys, sh.Packing, slot);
    } catch (const std::bad_alloc&) {
        throw ElsOutOfMemory(static_cast<std::int64_t>(keys.size()));
    }
    keys = {};

    ElsRunReport report;
    report.Count = slot.Count;
    report.Aborted = aborted;
    report.Days =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
        kSecondsPerDay;
    if (aborted) {
        progress.ShowStatus(PanelStatus, "ELS search canceled by user");
    } else {
        entry.Found = report.Count;
        entry.Time = report.Days;
        progress.ShowStatus(PanelStatus, std::to_string(report.Count) + " ELS found in " +
                                             FormatLongTime(report.Days));
    }
    return report;
}

void RunArmed(SearchState& state, int m, int k, const CorpusState& corpus, Progress& progress,
              StopFlags& stop, int threads, bool toroidal) {
    if (!state.ElsSearchArmed) return;
    state.ElsFoundTotal = 0;
    T_SL_PLS& entry = state.SearchLists[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)];
    const ElsRunReport report = RunEls(entry, corpus, progress, stop, threads, toroidal);
    state.SearchTimeTotal += report.Days;
    state.ElsFoundTotal += report.Count;
    state.ElsSearchArmed = false;
}

}  // namespace

ElsRunReport LinearElsSearch(T_SL_PLS& entry, const CorpusState& corpus, Progress& progress,
                             StopFlags& stop, int threads) {
    return RunEls(entry, corpus, progress, stop, threads, false);
}

ElsRunReport ToroidalElsSearch(T_SL_PLS& entry, const CorpusState& corpus, Progress& progress,
                               StopFlags& stop, int threads) {
    return RunEls(entry, corpus, progress, stop, threads, true);
}

void LinearElsSearch(SearchState& state, int m, int k, const CorpusState& corpus,
                     Progress& progress, StopFlags& stop, int threads) {
    RunArmed(state, m, k, corpus, progress, stop, threads, false);
}

void ToroidalElsSearch(SearchState& state, int m, int k, const CorpusState& corpus,
                       Progress& progress, StopFlags& stop, int threads) {
    RunArmed(state, m, k, corpus, progress, stop, threads, true);
}

void SortElsLists(SearchState& state, int m, int k, int slotNumber) {
    SortElsLists(state.SearchLists[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)]
                     .Slots[static_cast<std::size_t>(slotNumber)]);
}

}  // namespace qel
