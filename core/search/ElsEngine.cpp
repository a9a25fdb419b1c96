#include "search/ElsEngine.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "corpus/Positions.h"
#include "corpus/TimeFormat.h"
#include "search/ElsScan.h"
#include "search/ElsSort.h"

namespace qel {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The shared state of one run: what every worker reads, and where they take their next
// batch of first-anchor occurrences from.
struct Prepared;

struct ScanShared {
    // The scan of entry over its skip range, with the interval the toroidal frame walks.
    ScanShared(const T_SL_PLS& entry, const Prepared& prepared, const Text& text, StopFlags& stop,
               bool toroidal);

    const ElsLetterPlan& Plan;
    const ElsAnchorLists& Lists;
    const qel::Text& Text;
    ElsKeyPacking Packing;
    std::int64_t Lo = 0;  // skip interval (toroidal: in the scanned frame)
    std::int64_t Hi = 0;
    std::int32_t FromSkip = 0;
    std::int32_t ToSkip = 0;
    bool Palindrome = false;
    StopFlags& Stop;
    std::atomic<std::size_t> Next{0};    // the next batch of first-anchor occurrences
    std::atomic<std::int64_t> Done{0};   // occurrences taken in this pass, by all workers
    std::atomic<std::int64_t> Found{0};  // ELS found in this pass so far, by all workers
    std::atomic<bool> Aborted{false};    // a stop, or memory ran out
    std::atomic<bool> Switch{false};     // too many keys: the lists are written in place
    std::size_t Batch = 1;
    std::int64_t ProgressBase = 0;  // progress position = (ProgressBase + Done) / ProgressDivisor
    std::int64_t ProgressDivisor = 1;
};

bool Matches(const LetterCheck* checks, std::size_t count, std::int64_t anchor, std::int64_t skip) {
    for (std::size_t c = 0; c < count; ++c) {
        if (!TestBit(checks[c].Bits, anchor + checks[c].Rel * skip)) return false;
    }
    return true;
}

// Every ELS whose first anchor stands at offset `so` on the straight text, handed to
// sink(skip, start) in increasing order of skip.
template <typename Sink>
void ScanLinearAnchor(const ScanShared& sh, std::int32_t so, Sink& sink) {
    const auto& plan = sh.Plan;
    const std::int64_t first = sh.Text.RangeFirst;
    const std::int64_t s = first + so;
    const SkipLimits bounds =
        SkipBounds(plan.A, s, static_cast<std::int32_t>(plan.R.size()), first, sh.Text.RangeLast);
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
            sink(skip, s - skip * back);
        }
    };
    if (count == 0) {
        for (auto it = begin; it != end; ++it) {
            const std::int64_t skip = *it - qs;
            if (skip != 0) sink(skip, s - skip * back);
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
        } else if constexpr (requires { sink.Tally(std::int64_t{}, std::int64_t{}); }) {
            // A count needs no ELS one by one: every survivor is one, but for skip 0.
            std::int64_t zero = 0;
            std::int64_t one = 0;
            if (q[0] <= qs + 1 && q[length - 1] >= qs) {
                for (std::size_t h = 0; h < m; ++h) {
                    zero += q[passed[h]] == qs;
                    one += q[passed[h]] == qs + 1;
                }
            }
            sink.Tally(static_cast<std::int64_t>(m) - zero, one);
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
// beginning of the next one. For one recorded skip, the starts of successive anchors follow
// each other round the circle.
template <typename Sink>
void ScanToroidalAnchor(const ScanShared& sh, const CircleMod& wrap, std::int32_t so, Sink& sink) {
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
    const std::int64_t first = sh.Text.RangeFirst;
    const auto length = static_cast<std::int64_t>(plan.R.size());
    const auto record = [&](std::int64_t skip) {
        if (count > 1 && !MatchesOnCircle(checks + 1, count - 1, so, skip, wrap)) return;
        if (plan.Reversed) {
            sink(n - skip, first + wrap(so + (length - plan.A) * skip));
        } else {
            sink(skip, first + wrap(so - skip * (plan.A - 1)));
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

// Where a scan puts the ELS it finds: sink(skip, start), and sink.Full() after each anchor.

// Packed sort keys, for lists small enough to be sorted as a whole; full past the budget.
struct KeySink {
    std::vector<std::uint64_t>& Keys;
    const ElsKeyPacking& Packing;
    std::size_t Budget;
    void operator()(std::int64_t skip, std::int64_t start) {
        Keys.push_back(Packing.Pack(skip, start));
    }
    bool Full() const { return Keys.size() > Budget; }
    std::int64_t Collected() const { return static_cast<std::int64_t>(Keys.size()); }
};

// Only the numbers.
struct TallySink {
    std::int64_t Count = 0;
    std::int64_t SkipOne = 0;
    void operator()(std::int64_t skip, std::int64_t) {
        ++Count;
        SkipOne += skip == 1;
    }
    void Tally(std::int64_t count, std::int64_t skipOne) {
        Count += count;
        SkipOne += skipOne;
    }
    static bool Full() { return false; }
    std::int64_t Collected() const { return Count; }
};

// The number of ELS of each skip, at index skip - Low.
struct HistogramSink {
    std::int32_t* PerSkip;
    std::int64_t Low;
    std::int64_t Count = 0;
    void operator()(std::int64_t skip, std::int64_t) {
        ++PerSkip[skip - Low];
        ++Count;
    }
    static bool Full() { return false; }
    std::int64_t Collected() const { return Count; }
};

// The place of a skip's group in list order (|skip| ascending, the negative skip first).
inline std::int64_t GroupOf(std::int64_t skip) {
    return skip < 0 ? -2 * skip - 2 : 2 * skip - 1;
}

// Each ELS to the next free place of its bucket (a run of consecutive groups) in the lists:
// Next[bucket] belongs to this worker. The list is written at a few thousand places at a
// time, each moving forward, rather than at one place per skip.
struct BucketSink {
    std::int32_t* Starts;
    std::int32_t* Skips;
    std::int64_t* Next;
    int Shift;  // bucket = group >> Shift
    void operator()(std::int64_t skip, std::int64_t start) {
        const std::int64_t at = Next[GroupOf(skip) >> Shift]++;
        Starts[at] = static_cast<std::int32_t>(start);
        Skips[at] = static_cast<std::int32_t>(skip);
    }
    static bool Full() { return false; }
    // The second pass writes ELS already counted.
    static std::int64_t Collected() { return 0; }
};

// Scans first-anchor occurrences begin..end-1 in order. Stops early when a stop is requested
// or a sink is full (sh.Switch). The progress position counts the occurrences done by all
// workers, and sh.Found the ELS they found, brought up to date every few occurrences.
template <typename Sink>
void ScanAnchors(ScanShared& sh, bool toroidal, const CircleMod& wrap, Progress* progress,
                 Sink& sink, std::size_t begin, std::size_t end) {
    const auto& firsts = sh.Lists.FirstAnchorList;
    std::int64_t counted = sink.Collected();
    for (std::size_t i = begin; i < end; ++i) {
        const std::int64_t done = sh.Done.fetch_add(1, std::memory_order_relaxed) + 1;
        if ((i & 63) == 0) {
            const std::int64_t now = sink.Collected();
            const std::int64_t found =
                sh.Found.fetch_add(now - counted, std::memory_order_relaxed) + now - counted;
            counted = now;
            if (progress) progress->ProgressCount(found);
        }
        if (progress) progress->ProgressStep((sh.ProgressBase + done) / sh.ProgressDivisor);
        if (sh.Stop.ElsSearchAborted.load(std::memory_order_relaxed) ||
            sh.Aborted.load(std::memory_order_relaxed)) {
            sh.Aborted = true;
            return;
        }
        if (sh.Switch.load(std::memory_order_relaxed)) return;
        if (toroidal) {
            ScanToroidalAnchor(sh, wrap, firsts[i], sink);
        } else {
            ScanLinearAnchor(sh, firsts[i], sink);
        }
        if (sink.Full()) {
            sh.Switch = true;
            break;
        }
    }
    sh.Found.fetch_add(sink.Collected() - counted, std::memory_order_relaxed);
}

// Takes batches of first-anchor occurrences from the shared counter until none are left.
template <typename Sink>
void ScanBatches(ScanShared& sh, bool toroidal, const CircleMod& wrap, Progress* progress,
                 Sink& sink) {
    const std::size_t f = sh.Lists.FirstAnchorList.size();
    for (;;) {
        const std::size_t begin = sh.Next.fetch_add(sh.Batch);
        if (begin >= f) return;
        ScanAnchors(sh, toroidal, wrap, progress, sink, begin, std::min(f, begin + sh.Batch));
        if (sh.Aborted || sh.Switch) return;
    }
}

// Runs work(w, progress) for w = 0..workers-1, worker 0 on the calling thread and the only
// one given the progress. A worker that runs out of memory stops the others; returns whether
// one did.
template <typename Work>
bool RunWorkers(ScanShared& sh, int workers, Progress& progress, const Work& work) {
    std::atomic<bool> outOfMemory{false};
    auto run = [&sh, &work, &outOfMemory](int w, Progress* reporter) {
        try {
            work(w, reporter);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            sh.Aborted = true;
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(run, w, nullptr);
    run(0, &progress);
    for (auto& t : pool) t.join();
    return outOfMemory;
}

int WorkerCount(const ScanShared& sh, int threads) {
    const std::size_t f = sh.Lists.FirstAnchorList.size();
    return static_cast<int>(std::clamp<std::size_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), f / 64 + 1), 1, 64));
}

void StartPass(ScanShared& sh, int workers, std::int64_t progressBase, std::int64_t divisor) {
    const std::size_t f = sh.Lists.FirstAnchorList.size();
    sh.Batch = std::max<std::size_t>(
        1, std::min<std::size_t>(256, f / (static_cast<std::size_t>(workers) * 32) + 1));
    if (workers == 1) sh.Batch = f + 1;
    sh.Next = 0;
    sh.Done = 0;
    sh.Found = 0;
    sh.ProgressBase = progressBase;
    sh.ProgressDivisor = divisor;
}

CircleMod MakeCircleMod(const ScanShared& sh) {
    const std::int64_t n = sh.Text.TextLength;
    const auto length = static_cast<std::int64_t>(sh.Plan.R.size());
    CircleMod wrap{n, n * std::max<std::int64_t>(length, 1), false,
                   FastMod(static_cast<std::uint32_t>(n))};
    wrap.Fast = n > 0 && (2 * length + 1) * n < (std::int64_t{1} << 32);
    return wrap;
}

// The first pass of a list run: every ELS as a packed key, unless some worker collects more
// than `budget` of them, which sets sh.Switch. A stop sets sh.Aborted.
std::vector<std::uint64_t> ScanKeys(ScanShared& sh, bool toroidal, int threads,
                                    std::int32_t expected, std::int64_t budget,
                                    Progress& progress) {
    const int workers = WorkerCount(sh, threads);
    StartPass(sh, workers, 0, 1);
    const CircleMod wrap = MakeCircleMod(sh);
    std::vector<std::vector<std::uint64_t>> results(static_cast<std::size_t>(workers));
    const auto perWorker = static_cast<std::size_t>(std::max<std::int64_t>(budget, 0));
    results[0].reserve(
        std::min(perWorker + 1, static_cast<std::size_t>(std::clamp(expected, 0, 1 << 24))));
    const bool outOfMemory = RunWorkers(sh, workers, progress, [&](int w, Progress* reporter) {
        KeySink sink{results[static_cast<std::size_t>(w)], sh.Packing, perWorker};
        ScanBatches(sh, toroidal, wrap, reporter, sink);
    });
    std::size_t found = 0;
    for (const auto& r : results) found += r.size();
    if (outOfMemory) throw ElsOutOfMemory(static_cast<std::int64_t>(found));
    if (sh.Switch || sh.Aborted) return {};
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

// Cuts the first-anchor occurrences into `workers` consecutive stretches of about equal
// work, an occurrence weighing one plus its number of admissible skips; returns the
// workers + 1 boundaries.
std::vector<std::size_t> Stretches(const ScanShared& sh, bool toroidal, int workers) {
    const auto& firsts = sh.Lists.FirstAnchorList;
    std::vector<std::int64_t> weight(firsts.size(), 1);
    if (!toroidal) {
        const std::int64_t first = sh.Text.RangeFirst;
        const auto length = static_cast<std::int32_t>(sh.Plan.R.size());
        for (std::size_t i = 0; i < firsts.size(); ++i) {
            const SkipLimits b =
                SkipBounds(sh.Plan.A, first + firsts[i], length, first, sh.Text.RangeLast);
            const std::int64_t lo = std::max<std::int64_t>(b.MinSkip, sh.FromSkip);
            const std::int64_t hi = std::min<std::int64_t>(b.MaxSkip, sh.ToSkip);
            weight[i] += std::max<std::int64_t>(hi - lo + 1, 0);
        }
    }
    std::int64_t total = 0;
    for (const auto w : weight) total += w;
    std::vector<std::size_t> cut{0};
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < firsts.size() && static_cast<int>(cut.size()) < workers; ++i) {
        sum += weight[i];
        if (sum * workers >= total * static_cast<std::int64_t>(cut.size())) cut.push_back(i + 1);
    }
    while (static_cast<int>(cut.size()) <= workers) cut.push_back(firsts.size());
    return cut;
}

// A zeroed list of `size` entries. A long one asks for huge pages before its first write (far
// fewer page faults, and fewer address translation misses for the scattered writes), and
// its pages are brought in by `threads` threads at once: clearing fresh memory is a large
// part of writing a long list. Gigabytes take seconds to bring in, so they come in pieces,
// and between its pieces the calling thread reports progress (the window lets events run
// there, so a click on Abort is seen) and looks for a stop: on a stop the list comes back
// empty and sh.Aborted is set.
std::vector<std::int32_t> LargeList(std::size_t size, int threads, ScanShared& sh,
                                    Progress& progress, std::int64_t position) {
    std::vector<std::int32_t> list;
    list.reserve(size);
#ifdef __linux__
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    const auto begin = (reinterpret_cast<std::uintptr_t>(list.data()) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(list.data() + size)) & ~(kHuge - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        static constexpr std::uintptr_t kPiece = 8 * kHuge;  // 16 MiB
        std::atomic<std::uintptr_t> next{begin};
        const auto populate = [&sh, &next, &progress, end, position](bool caller) {
            for (;;) {
                if (sh.Aborted.load(std::memory_order_relaxed)) return;
                const std::uintptr_t from = next.fetch_add(kPiece);
                if (from >= end) return;
                madvise(reinterpret_cast<void*>(from), std::min(kPiece, end - from),
                        MADV_POPULATE_WRITE);
                if (caller) {
                    progress.ProgressStep(position);
                    if (sh.Stop.ElsSearchAborted.load(std::memory_order_relaxed)) sh.Aborted = true;
                }
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < std::max(threads, 1); ++t) pool.emplace_back(populate, false);
        populate(true);
        for (auto& t : pool) t.join();
        if (sh.Aborted) return {};
#else
        (void)sh;
        (void)progress;
        (void)position;
#endif
    }
#else
    (void)threads;
    (void)sh;
    (void)progress;
    (void)position;
#endif
    list.resize(size);
    return list;
}

// Where the second pass of ScanInPlace writes: buckets of 2^Shift consecutive skip groups, a
// few thousand in all. Next[w][b]: where worker w writes its next ELS of bucket b;
// BucketBegin[b]: where bucket b starts (BucketBegin[Buckets] is one past the last ELS).
struct BucketPlan {
    int Shift = 0;
    std::size_t Buckets = 0;
    std::vector<std::vector<std::int64_t>> Next;
    std::vector<std::int64_t> BucketBegin;
    std::int64_t Found = 0;
};

// The first pass: each worker counts the ELS of each skip low..high in its stretch into
// perSkip[w]. False when stopped.
bool CountPerSkip(ScanShared& sh, bool toroidal, const CircleMod& wrap,
                  const std::vector<std::size_t>& cut, std::int64_t low, std::size_t span,
                  Progress& progress, std::vector<std::vector<std::int32_t>>& perSkip) {
    const int workers = static_cast<int>(perSkip.size());
    StartPass(sh, workers, 0, 2);
    const bool outOfMemory = RunWorkers(sh, workers, progress, [&](int w, Progress* reporter) {
        auto& counts = perSkip[static_cast<std::size_t>(w)];
        counts.assign(span, 0);
        HistogramSink sink{counts.data(), low};
        const auto i = static_cast<std::size_t>(w);
        ScanAnchors(sh, toroidal, wrap, reporter, sink, cut[i], cut[i + 1]);
    });
    if (outOfMemory) {
        std::int64_t counted = 0;  // by the workers that had room to count
        for (const auto& counts : perSkip) {
            for (const auto c : counts) counted += c;
        }
        throw ElsOutOfMemory(counted);
    }
    return !sh.Aborted;
}

// Lays the buckets out from the counts, each worker's part of a bucket after the part of the
// worker before it. perSkip[0] becomes the total count of each skip; the others are freed.
BucketPlan PlanBuckets(std::vector<std::vector<std::int32_t>>& perSkip, std::int64_t low,
                       std::int64_t high) {
    const auto span = static_cast<std::size_t>(high - low + 1);
    const std::int64_t groups = GroupOf(std::max(-low, high)) + 2;
    BucketPlan plan;
    plan.Shift =
        std::max(0, static_cast<int>(std::bit_width(static_cast<std::uint64_t>(groups >> 11))));
    plan.Buckets = static_cast<std::size_t>((groups >> plan.Shift) + 1);
    plan.Next.assign(perSkip.size(), std::vector<std::int64_t>(plan.Buckets, 0));
    std::vector<std::int32_t>& total = perSkip[0];
    for (std::size_t i = 0; i < span; ++i) {
        const std::int64_t skip = low + static_cast<std::int64_t>(i);
        if (skip == 0) continue;
        const auto b = static_cast<std::size_t>(GroupOf(skip) >> plan.Shift);
        for (std::size_t w = 0; w < perSkip.size(); ++w) plan.Next[w][b] += perSkip[w][i];
        for (std::size_t w = 1; w < perSkip.size(); ++w) total[i] += perSkip[w][i];
    }
    for (std::size_t w = 1; w < perSkip.size(); ++w) std::vector<std::int32_t>().swap(perSkip[w]);
    std::int64_t found = 0;
    plan.BucketBegin.resize(plan.Buckets + 1);
    for (std::size_t b = 0; b < plan.Buckets; ++b) {
        plan.BucketBegin[b] = found + 1;
        for (auto& n : plan.Next) {
            const std::int64_t here = n[b];
            n[b] = found + 1;
            found += here;
        }
    }
    plan.BucketBegin[plan.Buckets] = found + 1;
    plan.Found = found;
    return plan;
}

// Turns the count of each skip into the place where its group begins in the lists, the groups
// in the order -1, 1, -2, 2, ... in which the lists hold them.
void PlaceSkipGroups(std::vector<std::int32_t>& total, std::int64_t low, std::int64_t high) {
    std::int64_t at = 1;
    const auto place = [&](std::int64_t skip) {
        if (skip < low || skip > high) return;
        auto& c = total[static_cast<std::size_t>(skip - low)];
        const std::int64_t here = c;
        c = static_cast<std::int32_t>(at);
        at += here;
    };
    const std::int64_t widest = std::max(-low, high);
    for (std::int64_t m = 1; m <= widest; ++m) {
        place(-m);
        place(m);
    }
}

// Puts one bucket [begin, begin + size) of the lists in order by a counting sort on the skip;
// groupAt[skip - low] is where the skip's group goes next. On the circle each skip's starts
// are then rotated so that they run in order round it.
void SortBucket(T_SL_pELS& slot, bool toroidal, std::vector<std::int32_t>& groupAt,
                std::int64_t low, std::int64_t begin, std::size_t size,
                std::vector<std::int32_t>& starts, std::vector<std::int32_t>& skips) {
    starts.resize(size);
    skips.resize(size);
    std::int32_t* allStarts = slot.Starts.data();
    std::int32_t* allSkips = slot.Skips.data();
    for (std::int64_t i = begin; i < begin + static_cast<std::int64_t>(size); ++i) {
        const std::int32_t skip = allSkips[i];
        const auto to =
            static_cast<std::size_t>(groupAt[static_cast<std::size_t>(skip - low)]++ - begin);
        starts[to] = allStarts[i];
        skips[to] = skip;
    }
    std::copy(starts.begin(), starts.end(), allStarts + begin);
    std::copy(skips.begin(), skips.end(), allSkips + begin);
    if (!toroidal) return;
    for (std::size_t i = 0; i < size;) {
        std::size_t j = i + 1;
        std::size_t turn = 0;
        for (; j < size && skips[j] == skips[i]; ++j) {
            if (turn == 0 && starts[j] < starts[j - 1]) turn = j;
        }
        if (turn != 0) {
            std::rotate(allStarts + begin + static_cast<std::int64_t>(i),
                        allStarts + begin + static_cast<std::int64_t>(turn),
                        allStarts + begin + static_cast<std::int64_t>(j));
        }
        i = j;
    }
}

// The second way of a list run, for lists too long to sort as keys. A first scan counts the
// ELS of each skip per worker; a second scan over the same stretches of anchors writes each
// ELS into the part of the lists that holds its bucket, a run of consecutive skip groups;
// then each bucket is put in order by a counting sort on the skip. Every step keeps the
// order in which a worker found the ELS of one skip, which is the order of their first
// anchors, and the workers' stretches follow each other, so the starts of a skip come out
// in order (on the circle, in order round it: one rotation puts them right).
void ScanInPlace(ScanShared& sh, bool toroidal, int threads, std::int64_t low, std::int64_t high,
                 Progress& progress, T_SL_pELS& slot) {
    const auto empty = [&slot] {
        // Fresh vectors, so that a stop gives the memory of long lists back at once.
        slot.Starts = std::vector<std::int32_t>{0};
        slot.Skips = std::vector<std::int32_t>{0};
        slot.Count = 0;
        slot.Sorted = true;
    };
    empty();
    if (low > high) return;  // no skip to find
    const int workers = WorkerCount(sh, threads);
    const std::vector<std::size_t> cut = Stretches(sh, toroidal, workers);
    const CircleMod wrap = MakeCircleMod(sh);
    const auto span = static_cast<std::size_t>(high - low + 1);
    const auto f = static_cast<std::int64_t>(sh.Lists.FirstAnchorList.size());
    std::vector<std::vector<std::int32_t>> perSkip(static_cast<std::size_t>(workers));
    sh.Switch = false;
    if (!CountPerSkip(sh, toroidal, wrap, cut, low, span, progress, perSkip)) return;

    BucketPlan plan = PlanBuckets(perSkip, low, high);
    const std::int64_t found = plan.Found;
    if (found > std::numeric_limits<std::int32_t>::max() - 1) throw ElsOutOfMemory(found);
    std::vector<std::int32_t>& total = perSkip[0];  // then: where each skip's group begins
    const std::int64_t skipOne =
        low <= 1 && 1 <= high ? total[static_cast<std::size_t>(1 - low)] : 0;
    PlaceSkipGroups(total, low, high);
    try {
        slot.Starts = LargeList(static_cast<std::size_t>(found + 1), workers, sh, progress, f / 2);
        if (!sh.Aborted)
            slot.Skips =
                LargeList(static_cast<std::size_t>(found + 1), workers, sh, progress, f / 2);
    } catch (const std::bad_alloc&) {
        empty();
        throw ElsOutOfMemory(found);
    }

    if (sh.Aborted) {
        empty();
        return;
    }

    StartPass(sh, workers, f, 2);
    sh.Found = found;
    progress.ProgressCount(found);
    bool outOfMemory = RunWorkers(sh, workers, progress, [&](int w, Progress* reporter) {
        const auto i = static_cast<std::size_t>(w);
        BucketSink sink{slot.Starts.data(), slot.Skips.data(), plan.Next[i].data(), plan.Shift};
        ScanAnchors(sh, toroidal, wrap, reporter, sink, cut[i], cut[i + 1]);
    });
    if (outOfMemory) {
        empty();
        throw ElsOutOfMemory(found);
    }
    if (sh.Aborted) return;
    progress.ShowPhase(Phase::Sorting, "Sorting ELS by skip...");

    // Each bucket in order, the workers taking buckets in turn.
    std::atomic<std::size_t> nextBucket{0};
    outOfMemory = RunWorkers(sh, workers, progress, [&](int, Progress* reporter) {
        std::vector<std::int32_t> starts;
        std::vector<std::int32_t> skips;
        for (std::size_t b; (b = nextBucket.fetch_add(1)) < plan.Buckets;) {
            if (reporter != nullptr) {
                reporter->ProgressStep(f);
                if (sh.Stop.ElsSearchAborted.load(std::memory_order_relaxed)) sh.Aborted = true;
            }
            if (sh.Aborted.load(std::memory_order_relaxed)) return;
            const std::int64_t begin = plan.BucketBegin[b];
            const auto size = static_cast<std::size_t>(plan.BucketBegin[b + 1] - begin);
            if (size != 0) SortBucket(slot, toroidal, total, low, begin, size, starts, skips);
        }
    });
    if (outOfMemory) {
        empty();
        throw ElsOutOfMemory(found);
    }
    if (sh.Aborted) {
        empty();
        return;
    }
    slot.Count = static_cast<std::int32_t>(found);
    slot.SkipOneCount = static_cast<std::int32_t>(skipOne);
    slot.Sorted = true;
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

// The anchors and letter checks of a run; Searchable is false when the term cannot be
// anchored (fewer than two letters that are not wildcards) or the range is empty.
struct Prepared {
    ElsLetterPlan Plan;
    ElsAnchorLists Lists;
    bool Searchable = false;
};

Prepared Prepare(const T_SL_PLS& entry, const Text& text, bool toroidal) {
    Prepared p;
    p.Plan = PlanElsLetters(entry.TermLetters, text,
                            toroidal ? LetterOrderRule::Toroidal : LetterOrderRule::Linear);
    p.Searchable = p.Plan.R.size() >= 3 && p.Plan.Kmax >= 2 && text.TextLength > 0;
    if (p.Searchable) p.Lists = BuildAnchorLists(p.Plan, text);
    return p;
}

ScanShared::ScanShared(const T_SL_PLS& entry, const Prepared& prepared, const qel::Text& text,
                       StopFlags& stop, bool toroidal)
    : Plan(prepared.Plan),
      Lists(prepared.Lists),
      Text(text),
      Packing(text.RangeLast),
      FromSkip(entry.FromSkip),
      ToSkip(entry.ToSkip),
      Palindrome(entry.IsPalindrome),
      Stop(stop) {
    if (toroidal) ToroidalInterval(entry, prepared.Plan, text.TextLength, *this);
}

// The recorded skips a run can yield lie in [low, high].
struct SkipSpan {
    std::int64_t Low;
    std::int64_t High;
};

SkipSpan RecordedSkips(const T_SL_PLS& entry, const Text& text, bool toroidal) {
    const std::int64_t n = text.TextLength;
    if (toroidal) {
        return {std::max<std::int64_t>(entry.FromSkip, 1),
                std::min<std::int64_t>(entry.ToSkip, n - 1)};
    }
    return {std::max<std::int64_t>(entry.FromSkip, -n), std::min<std::int64_t>(entry.ToSkip, n)};
}

double DaysSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
           kSecondsPerDay;
}

ElsRunReport RunEls(T_SL_PLS& entry, const Text& text, Progress& progress, StopFlags& stop,
                    int threads, bool toroidal, std::int64_t keyBudget) {
    const auto started = std::chrono::steady_clock::now();
    T_SL_pELS& slot = entry.Slots[kPlainSlot];
    slot.Sorted = false;
    slot.SkipOneCount = 0;
    entry.Found = 0;
    entry.Time = 0;
    stop.ElsSearchAborted = false;

    const Prepared prepared = Prepare(entry, text, toroidal);
    ScanShared sh(entry, prepared, text, stop, toroidal);

    progress.ShowPhase(Phase::Searching, "Searching ELS ...");
    progress.ProgressStart(static_cast<std::int64_t>(prepared.Lists.FirstAnchorList.size()));
    std::vector<std::uint64_t> keys;
    if (prepared.Searchable) {
        // A list expected to be far longer than the keys may hold goes straight in place.
        if (entry.Expected > 4 * keyBudget * std::max(threads, 1)) {
            sh.Switch = true;
        } else {
            keys = ScanKeys(sh, toroidal, threads, entry.Expected, keyBudget, progress);
        }
    }
    slot.Cursor = 0;
    const bool inPlace = sh.Switch && !sh.Aborted;
    if (inPlace) {
        // Too many to sort as keys: the lists are written in place.
        std::vector<std::uint64_t>().swap(keys);
        const SkipSpan span = RecordedSkips(entry, text, toroidal);
        ScanInPlace(sh, toroidal, threads, span.Low, span.High, progress, slot);
    }
    const bool aborted = sh.Aborted.load();
    if (aborted || !inPlace) {
        if (!aborted) progress.ShowPhase(Phase::Sorting, "Sorting ELS by skip...");
        if (aborted) keys.clear();
        try {
            StoreSortedKeys(keys, sh.Packing, slot);
        } catch (const std::bad_alloc&) {
            throw ElsOutOfMemory(static_cast<std::int64_t>(keys.size()));
        }
        keys = {};
    }

    ElsRunReport report;
    report.Count = slot.Count;
    report.Aborted = aborted;
    report.Days = DaysSince(started);
    if (aborted) {
        progress.ShowPhase(Phase::Canceled, "ELS search canceled by user");
    } else {
        entry.Found = report.Count;
        entry.Time = report.Days;
        progress.ShowPhase(Phase::Finished, std::to_string(report.Count) + " ELS found in " +
                                                FormatLongTime(report.Days));
    }
    return report;
}

void RunArmed(SearchState& state, int m, int k, const Text& text, Progress& progress,
              StopFlags& stop, int threads, bool toroidal) {
    if (!state.ElsSearchArmed) return;
    state.ElsFoundTotal = 0;
    T_SL_PLS& entry = state.SearchLists[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)];
    const ElsRunReport report =
        RunEls(entry, text, progress, stop, threads, toroidal, kElsKeyBudget);
    state.SearchTimeTotal += report.Days;
    state.ElsFoundTotal += report.Count;
    state.ElsSearchArmed = false;
}

}  // namespace

ElsRunReport LinearElsSearch(T_SL_PLS& entry, const Text& text, Progress& progress, StopFlags& stop,
                             int threads, std::int64_t keyBudget) {
    return RunEls(entry, text, progress, stop, threads, false, keyBudget);
}

ElsRunReport ToroidalElsSearch(T_SL_PLS& entry, const Text& text, Progress& progress,
                               StopFlags& stop, int threads, std::int64_t keyBudget) {
    return RunEls(entry, text, progress, stop, threads, true, keyBudget);
}

ElsCount CountEls(const T_SL_PLS& entry, const Text& text, Progress& progress, StopFlags& stop,
                  int threads) {
    const auto started = std::chrono::steady_clock::now();
    const bool toroidal = entry.Toroidal;
    stop.ElsSearchAborted = false;
    const Prepared prepared = Prepare(entry, text, toroidal);
    ScanShared sh(entry, prepared, text, stop, toroidal);

    progress.ShowPhase(Phase::Searching, "Searching ELS ...");
    progress.ProgressStart(static_cast<std::int64_t>(prepared.Lists.FirstAnchorList.size()));
    ElsCount result;
    if (prepared.Searchable) {
        const int workers = WorkerCount(sh, threads);
        StartPass(sh, workers, 0, 1);
        const CircleMod wrap = MakeCircleMod(sh);
        std::vector<TallySink> tallies(static_cast<std::size_t>(workers));
        RunWorkers(sh, workers, progress, [&](int w, Progress* reporter) {
            ScanBatches(sh, toroidal, wrap, reporter, tallies[static_cast<std::size_t>(w)]);
        });
        for (const auto& t : tallies) {
            result.Count += t.Count;
            result.SkipOneCount += t.SkipOne;
        }
    }
    result.Aborted = sh.Aborted.load();
    result.Days = DaysSince(started);
    if (result.Aborted) {
        result = ElsCount{0, 0, result.Days, true};
        progress.ShowPhase(Phase::Canceled, "ELS search canceled by user");
    } else {
        progress.ShowPhase(Phase::Finished, std::to_string(result.Count) + " ELS found in " +
                                                FormatLongTime(result.Days));
    }
    return result;
}

void LinearElsSearch(SearchState& state, int m, int k, const Text& text, Progress& progress,
                     StopFlags& stop, int threads) {
    RunArmed(state, m, k, text, progress, stop, threads, false);
}

void ToroidalElsSearch(SearchState& state, int m, int k, const Text& text, Progress& progress,
                       StopFlags& stop, int threads) {
    RunArmed(state, m, k, text, progress, stop, threads, true);
}

void SortElsLists(SearchState& state, int m, int k, int slotNumber) {
    SortElsLists(state.SearchLists[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)]
                     .Slots[static_cast<std::size_t>(slotNumber)]);
}

}  // namespace qel
