#include "matrix/MatrixSearch.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "corpus/TimeFormat.h"

namespace qel {

namespace {

double NowDays() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count() / 86400.0;
}

// A single MasterWord ELS may have hundreds of thousands of matrices. Its enumeration steps
// the gauge again at this interval, so that the window stays live and "Abort search" is
// seen; the clock is read only every so many candidates to keep the cost out of the loop.
constexpr auto kStepInterval = std::chrono::milliseconds(50);
constexpr std::int32_t kCandidatesPerClockRead = 4096;
// Gauge units per MasterWord ELS: the gauge moves on within a window of many matrices.
constexpr std::int64_t kStepsPerEls = 1000;

// 1234567 -> "1,234,567".
std::string GroupThousands(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

bool IsAborted(const StopFlags& stop) {
    return stop.MatrixSearchAborted.load(std::memory_order_relaxed);
}

// One run over MasterWords first..last.
class MatrixRun {
public:
    MatrixRun(MatrixEnvironment& env, MatrixState& state)
        : env_(env),
          corpus_(env.Corpus),
          params_(env.Parameters),
          st_(state),
          limits_{env.Parameters, env.Simulation} {}

    void Run(std::int32_t first, std::int32_t last);

private:
    void Start(std::int32_t first, std::int32_t last);
    void SearchMasterWord(std::int32_t m);
    void PrepareWords(std::int32_t m);
    void SearchSplit(std::int32_t k);
    bool NextMasterEls(std::int32_t k);
    bool BuildWindow(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t k);
    bool AcceptMaster(std::int32_t k);
    void Descend(std::int32_t u);
    void SetAbsent(std::int32_t u);
    void Normalise(std::int32_t u, std::int32_t start, std::int32_t skip);
    bool PlaceLetters(std::int32_t u);
    bool TestSlave(std::int32_t u);
    void Record();
    T_MS_ELS MakeWord(std::int32_t u, std::int32_t storedAt) const;
    void Finish(double started);
    bool Aborted() const { return IsAborted(env_.Stop); }
    // The enumeration ends on a stop request and at the matrix limit.
    bool Stopped() const { return limitReached_ || Aborted(); }
    std::int64_t ProgressPosition() const;
    void Step();
    void StepIfDue();
    void CountCandidate() {
        if (++sinceClockRead_ < kCandidatesPerClockRead) return;
        sinceClockRead_ = 0;
        StepIfDue();
    }
    void Report(MatrixNodeKind kind, std::int32_t e, std::int32_t place, std::string text) {
        if (countOnly_) return;
        const std::int32_t rowLen = kind == MatrixNodeKind::Matrix ? st_.RowLen : 0;
        env_.Observer.NodeAdded({kind, m_, k_, e, place, rowLen, std::move(text)});
    }

    MatrixEnvironment& env_;
    const CorpusState& corpus_;
    MatrixParameters& params_;
    MatrixState& st_;
    DistanceLimits limits_;
    std::int32_t m_ = 0;  // MasterWord being searched
    std::int32_t k_ = 0;  // row split
    std::int32_t n_ = 0;  // its SlaveWord count
    std::int32_t e_ = 0;  // matrices so far in the run
    std::int64_t counted_ = 0;
    bool countOnly_ = false;
    bool limitReached_ = false;
    std::int32_t columns_ = 0;
    std::int32_t rows_ = 0;
    std::chrono::steady_clock::time_point lastStep_{};
    std::int32_t sinceClockRead_ = 0;
};

// The MasterWord ELS done, and within the current one how far the depth-first enumeration
// went: each SlaveWord's choice (absent first for an Or word, then its ELS) splits the share
// of the words before it.
std::int64_t MatrixRun::ProgressPosition() const {
    const std::int64_t done = std::max(st_.SearchWords[0].Cursor - 1, 0);
    long double share = kStepsPerEls;
    long double within = 0;
    for (std::int32_t u = 1; u <= n_ && share >= 1; ++u) {
        const T_SL_ELS& w = st_.SearchWords[u];
        const std::int32_t choices = w.FoundCount + (w.AndOr ? 0 : 1);
        if (!st_.Included[u] || choices <= 1) continue;  // one choice: no share to split
        const std::int32_t index = w.AndOr ? w.Cursor - 1 : std::max(w.Cursor, 0);
        share /= choices;
        within += share * std::clamp(index, 0, choices - 1);
    }
    return done * kStepsPerEls + static_cast<std::int64_t>(within);
}

void MatrixRun::Step() {
    lastStep_ = std::chrono::steady_clock::now();
    env_.Reporter.ProgressStep(ProgressPosition());
}

void MatrixRun::StepIfDue() {
    if (std::chrono::steady_clock::now() - lastStep_ >= kStepInterval) Step();
}

void MatrixRun::Run(std::int32_t first, std::int32_t last) {
    if (!st_.MatrixSearchRequested) return;
    const double started = NowDays();
    Start(first, last);
    for (std::int32_t m = first; m <= last && !Stopped(); ++m) SearchMasterWord(m);
    Finish(started);
}

void MatrixRun::Start(std::int32_t first, std::int32_t last) {
    env_.Stop.MatrixSearchAborted = false;
    st_.MatricesAvailable = false;
    st_.MatrixDisplayed = false;
    st_.MatrixLimitReached = false;
    st_.MatricesCounted = 0;
    countOnly_ = st_.CountOnly;
    env_.Observer.TreesCleared();
    columns_ = params_.Columns;
    rows_ = params_.Rows;
    if (params_.F2Auto) params_.F2 = kSpinMaximum;
    if (params_.L2Auto) params_.L2 = kSpinMaximum;
    limits_.L2Limit = static_cast<long double>(static_cast<std::int64_t>(params_.L2));
    limits_.F2Met = false;
    limits_.L2Met = false;
    const auto count = static_cast<std::size_t>(env_.Search.MasterWordCount) + 1;
    st_.MatchLastIndex.resize(count, 0);
    st_.MatchLists.resize(count);
    st_.MatchLists[0].resize(1);
    // The lists this run fills give their memory back before it records anything.
    for (std::int32_t m = std::max(first, 1); m <= last && m < static_cast<std::int32_t>(count);
         ++m) {
        std::vector<T_MS_MATCHES>(1).swap(st_.MatchLists[m]);
    }
    st_.Closeness.Clear();
    st_.BestDistance = kInfiniteDistance;
    st_.BestArea = kInfiniteDistance;
    st_.CurrentArea = kInfiniteDistance;
    st_.LetterRow.resize(kMaxMatrixWords);
    st_.LetterCol.resize(kMaxMatrixWords);
    env_.Reporter.ShowStatus(PanelStatus, "Searching Matrices ...");
    st_.Unwrapped.Build(corpus_);
    e_ = 0;
}

void MatrixRun::SearchMasterWord(std::int32_t m) {
    m_ = m;
    k_ = 0;
    st_.CurrentMasterWord = m;
    const T_SL_PLS& master = env_.Search.SearchLists[m][0];
    const T_SL_pELS& els = master.Slots[kPlainSlot];
    std::vector<T_MS_MATCHES>(1).swap(st_.MatchLists[m]);
    st_.MatchLastIndex[m] = 0;
    Report(MatrixNodeKind::MasterWord, 0, 0, MasterWordNodeText(m, master.Translation));
    // A MasterWord without ELS has nothing to show; the others are still searched.
    if (els.Count <= 0) return;
    env_.Reporter.ProgressStart(std::int64_t{els.Count} * kStepsPerEls);
    PrepareWords(m);
    for (auto& row : st_.LetterRow) row.fill(-1);
    for (auto& col : st_.LetterCol) col.fill(-1);
    for (std::int32_t k = 1; k <= params_.Split && !Stopped(); ++k) SearchSplit(k);
}

void MatrixRun::PrepareWords(std::int32_t m) {
    n_ = std::min(env_.Search.SlaveWordCounts[m], kMaxMatrixWords - 1);
    auto& entries = env_.Search.SearchLists[m];
    n_ = std::min<std::int32_t>(n_, static_cast<std::int32_t>(entries.size()) - 1);
    const auto size = static_cast<std::size_t>(n_) + 1;
    st_.SearchWords.assign(size, T_SL_ELS{});
    for (std::int32_t u = 0; u <= n_; ++u) {
        T_SL_PLS& entry = entries[u];
        T_SL_ELS& w = st_.SearchWords[u];
        w.TermLetters = entry.TermLetters;
        w.IsPalindrome = entry.IsPalindrome;
        w.LetterCount = std::min(entry.LetterCount, kMaxMatrixLetters);
        w.FromSkip = entry.FromSkip;
        w.ToSkip = entry.ToSkip;
        w.DefaultRange = entry.DefaultRange;
        w.Toroidal = entry.Toroidal;
        w.Mode = entry.Mode;
        w.AndOr = entry.AndOr;
        w.F2Limit = params_.F2;
        entry.Slots[kPlainSlot].F2Limit = params_.F2;
    }
    st_.SearchWords[0].FoundCount = entries[0].Slots[kPlainSlot].Count;
    st_.Included.assign(size, true);
    for (auto* v :
         {&st_.BaseStart, &st_.BaseSkip, &st_.SignedSkip, &st_.WrappedStart, &st_.RawStart}) {
        v->assign(size, 0);
    }
    st_.F2.assign(size, 0);
    st_.L2.assign(size, 0);
    st_.D.assign(size, 0);
    st_.Rects.assign(size, MatrixRect{});
}

void MatrixRun::SearchSplit(std::int32_t k) {
    k_ = k;
    st_.Closeness.Clear();
    Report(MatrixNodeKind::Split, 0, 0, SplitNodeText(k));
    st_.SearchWords[0].Cursor = 0;
    for (std::int32_t s = 1; s <= n_; ++s) st_.SearchWords[s].Cursor = -1;
    while (NextMasterEls(k)) {
        if (!AcceptMaster(k)) continue;
        Descend(1);
        if (Stopped()) return;
    }
}

bool MatrixRun::NextMasterEls(std::int32_t k) {
    T_SL_ELS& master = st_.SearchWords[0];
    T_SL_pELS& els = env_.Search.SearchLists[m_][0].Slots[kPlainSlot];
    while (!Stopped()) {
        if (master.Cursor >= master.FoundCount) return false;
        els.Cursor = ++master.Cursor;
        Step();
        if (Aborted()) return false;  // the user may have pressed Stop meanwhile
        const std::int32_t a = els.Starts[master.Cursor];
        const std::int32_t b = els.Skips[master.Cursor];
        if (!BuildWindow(a, b, master.LetterCount, k)) continue;
        bool complete = true;
        for (std::int32_t s = 1; s <= n_ && complete; ++s) {
            T_SL_ELS& slave = st_.SearchWords[s];
            SearchWindowELS(!params_.DisableSkipOne, st_.Index, corpus_, slave, &st_.Unwrapped);
            st_.Included[s] = slave.FoundCount > 0;
            if (slave.AndOr && slave.FoundCount == 0) complete = false;
        }
        if (!complete) continue;
        return true;
    }
    return false;
}

bool MatrixRun::BuildWindow(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t k) {
    const std::int32_t n = corpus_.TextLength;
    const std::int64_t b1 = CircularSkip(b, n);
    const std::int32_t g = MatrixRowLength(b, k, n, columns_);
    std::int64_t h = a + b1 * (c / 2);
    if (c % 2 == 0) h -= std::int64_t{k / 2} * g;
    std::int64_t minV = 0, maxV = 0, minO = 0, maxO = 0;
    for (std::int32_t i = 0; i < c; ++i) {
        const std::int64_t p = a + b1 * i;
        const std::int64_t v = PositionToCell(p, g, 0).Row;
        const std::int64_t o = (std::llabs(p - h) + (g + 1) / 2) % g;
        minV = i == 0 ? v : std::min(minV, v);
        maxV = i == 0 ? v : std::max(maxV, v);
        minO = i == 0 ? o : std::min(minO, o);
        maxO = i == 0 ? o : std::max(maxO, o);
    }
    const std::int64_t budgetColumns = 2 * std::int64_t{columns_} - (maxO - minO + 1);
    const std::int64_t budgetRows = 2 * std::int64_t{rows_} - (maxV - minV + 1);
    if (budgetColumns < 0 || budgetRows < 0) return false;
    const auto x = static_cast<std::int32_t>(std::min<std::int64_t>(g, budgetColumns));
    const WindowExtents extents =
        WindowExtentsFor(WindowKind::Search, x, static_cast<std::int32_t>(budgetRows));
    MatrixWindow& w = st_.Window;
    LayoutWindow(h, g, extents, WindowKind::Search, params_.ToroidalMatrix, corpus_, w);
    const std::int32_t width = std::max(w.Extents.Width(), 0);
    const std::int32_t height = width > 0 ? std::max(w.Extents.Height(), 0) : 0;
    const SimulationHooks& sim = env_.Simulation;
    if (sim.FastSimulation && sim.SubstituteLetter) {
        for (std::int32_t j = 0; j < width; ++j) {
            for (std::int32_t i = 0; i < height; ++i) {
                w.MatrixLetters[j][i] = sim.SubstituteLetter(a, b, c, w.MatrixPositions[j][i]);
            }
        }
    }
    // The MasterWord's first letter, as the window holds it.
    bool found = false;
    for (std::int32_t i = 0; i < height && !found; ++i) {
        if (WrapPosition(w.MatrixPositions[0][i], corpus_) > a) continue;
        if (WrapPosition(w.MatrixPositions[width - 1][i], corpus_) < a) continue;
        for (std::int32_t j = 0; j < width; ++j) {
            if (WrapPosition(w.MatrixPositions[j][i], corpus_) == a) {
                st_.MatrixStart = w.MatrixPositions[j][i];
                found = true;
                break;
            }
        }
    }
    if (!found) return false;
    IndexWindow(w, corpus_, st_.Index);
    return true;
}

// Puts word u at (start, skip) in matrix coordinates: its lowest letter and a positive skip.
void MatrixRun::Normalise(std::int32_t u, std::int32_t start, std::int32_t skip) {
    const T_SL_ELS& w = st_.SearchWords[u];
    std::int32_t base = start;
    std::int32_t step = skip;
    if (w.Toroidal) step = CircularSkip(step, corpus_.TextLength);
    if (step < 0) {
        base += (w.LetterCount - 1) * step;
        step = -step;
    }
    st_.BaseStart[u] = base;
    st_.BaseSkip[u] = step;
}

bool MatrixRun::AcceptMaster(std::int32_t k) {
    const T_SL_ELS& master = st_.SearchWords[0];
    const T_SL_pELS& els = env_.Search.SearchLists[m_][0].Slots[kPlainSlot];
    const std::int32_t a = els.Starts[master.Cursor];
    const std::int32_t b = els.Skips[master.Cursor];
    st_.WrappedStart[0] = WrapPosition(a, corpus_);
    st_.SignedSkip[0] = CircularSkip(b, corpus_.TextLength);
    st_.RawStart[0] = a;
    Normalise(0, st_.MatrixStart, b);
    // A row shorter than one letter falls back to the box width; such an ELS has no f².
    st_.RowLen = MatrixRowLength(st_.BaseSkip[0], k, corpus_.TextLength, columns_);
    st_.Shift = CentreShift(st_.BaseStart[0], st_.RowLen);
    const MatrixCell first = PositionToCell(st_.BaseStart[0], st_.RowLen, st_.Shift);
    st_.Rects[0] = {first.Column, first.Row, first.Column, first.Row};
    if (!PlaceLetters(0)) return false;
    if (n_ == 0) {
        st_.F2[0] = 1.0L;
        return true;
    }
    const MasterF2Result f2 = MasterF2(k, b, corpus_.TextLength);
    if (f2.F2 == kInfiniteDistance) return false;
    limits_.AdaptF2(f2.F2);
    st_.F2[0] = f2.F2;
    st_.H = f2.H;
    return true;
}

// Row and column of every letter of word u, growing the bounding box from the previous word's;
// false as soon as the box outgrows Rows × Columns.
bool MatrixRun::PlaceLetters(std::int32_t u) {
    MatrixRect box = u == 0 ? st_.Rects[0] : st_.Rects[u - 1];
    auto& rowOf = st_.LetterRow[u];
    auto& colOf = st_.LetterCol[u];
    std::int64_t p = st_.BaseStart[u];
    const std::int32_t count = st_.SearchWords[u].LetterCount;
    for (std::int32_t i = 1; i <= count; ++i, p += st_.BaseSkip[u]) {
        // Rows split at multiples of the row length, also before the start of the text, so
        // every letter lands in a column 1..RowLen.
        const MatrixCell cell = PositionToCell(p, st_.RowLen, st_.Shift);
        rowOf[i] = cell.Row;
        colOf[i] = cell.Column;
        box.Left = std::min(box.Left, cell.Column);
        box.Right = std::max(box.Right, cell.Column);
        box.Top = std::min(box.Top, cell.Row);
        box.Bottom = std::max(box.Bottom, cell.Row);
        if (box.Right - box.Left + 1 > columns_ || box.Bottom - box.Top + 1 > rows_) return false;
    }
    st_.Rects[u] = box;
    return true;
}

void MatrixRun::SetAbsent(std::int32_t u) {
    st_.BaseSkip[u] = 0;
    st_.LetterCol[u][1] = -1;
    st_.Rects[u] = st_.Rects[u - 1];
}

bool MatrixRun::TestSlave(std::int32_t u) {
    const T_SL_ELS& w = st_.SearchWords[u];
    const std::int32_t start = w.Starts[w.Cursor];
    const std::int32_t skip = w.Skips[w.Cursor];
    st_.WrappedStart[u] = WrapPosition(start, corpus_);
    st_.SignedSkip[u] = CircularSkip(skip, corpus_.TextLength);
    st_.RawStart[u] = start;
    Normalise(u, start, skip);
    if (!PlaceLetters(u)) return false;
    const MasterPlacement master{
        st_.BaseStart[0], st_.BaseSkip[0], st_.SearchWords[0].LetterCount, st_.H,
        st_.RowLen,       st_.F2[0]};
    const SlaveCandidate slave{skip, st_.BaseStart[u], st_.BaseSkip[u], w.LetterCount, w.F2Limit};
    limits_.CurrentArea = st_.CurrentArea;
    const SlaveScore score =
        TestSlaveWord(limits_, master, slave, st_.Rects[u], corpus_.TextLength);
    st_.CurrentArea = limits_.CurrentArea;
    st_.F2[u] = score.F2;
    st_.L2[u] = score.L2;
    st_.D[u] = score.D;
    return score.Passed;
}

// Depth-first over the SlaveWords from u on: an Or word absent first, then each of its ELS
// in the window; an And word each of its ELS. Every complete assignment is a matrix.
void MatrixRun::Descend(std::int32_t u) {
    if (u > n_) {
        if (Stopped()) return;
        Record();
        StepIfDue();
        return;
    }
    T_SL_ELS& w = st_.SearchWords[u];
    if (!st_.Included[u] || !w.AndOr) {
        w.Cursor = -1;
        SetAbsent(u);
        Descend(u + 1);
    }
    if (st_.Included[u]) {
        for (w.Cursor = 1; w.Cursor <= w.FoundCount && !Stopped(); ++w.Cursor) {
            if (TestSlave(u)) Descend(u + 1);
            CountCandidate();
        }
    }
    w.Cursor = w.AndOr ? 0 : -1;
}

void MatrixRun::Record() {
    if (countOnly_) {
        ++counted_;
        return;
    }
    // The run keeps the first MatrixLimit matrices and stops before the next.
    if (params_.MatrixLimit > 0 && e_ >= params_.MatrixLimit) {
        limitReached_ = true;
        return;
    }
    const std::int32_t e = ++e_;
    counted_ = e;
    st_.MatchLastIndex[m_] = e;
    st_.MatchLists[m_].resize(static_cast<std::size_t>(e) + 1);
    T_MS_MATCHES& mx = st_.MatchLists[m_][e];
    mx.SplitIndex = k_;
    mx.MatrixSkip = st_.SignedSkip[0] / k_;
    mx.WordCount = 1;
    mx.Distance = 0;
    mx.Closeness = 0;
    if (n_ == 0) {
        mx.Distance = 1.0L;
        mx.Closeness = 1.0L;
    }
    std::int32_t present = 0;
    for (std::int32_t s = 1; s <= n_; ++s) {
        if (st_.SearchWords[s].Cursor < 1) continue;
        ++present;
        mx.Distance += st_.D[s];
        mx.Closeness += 1.0L / st_.D[s];
    }

    T_MS_MATCHES& header = st_.MatchLists[0][0];
    header.WordCount = e;
    if (e == 1) {
        st_.BestArea = st_.CurrentArea;
        st_.BestDistance = mx.Distance;
        header.CentrePos = 1;
    } else {
        if (st_.CurrentArea < st_.BestArea) {
            st_.BestArea = st_.CurrentArea;
            header.MatrixSkip = e;
        }
        if (mx.Distance < st_.BestDistance) {
            st_.BestDistance = mx.Distance;
            header.CentrePos = e;
        }
    }

    // The distance tree breaks ties on the number of words, so the key counts them already.
    const ClosenessKey key{mx.Closeness, 1 + present, mx.MatrixSkip};
    const std::int32_t place = st_.Closeness.Insert(key, st_.RowLen);
    Report(MatrixNodeKind::Matrix, e, place, MatrixNodeText(e, st_.RowLen));
    Report(MatrixNodeKind::MasterWordEls, e, 0,
           ElsNodeText(st_.WrappedStart[0], st_.SignedSkip[0], st_.SearchWords[0].LetterCount));
    for (std::int32_t s = 1; s <= n_; ++s) {
        if (st_.SearchWords[s].Cursor < 1) continue;
        Report(MatrixNodeKind::SlaveWordEls, e, 0,
               ElsNodeText(st_.WrappedStart[s], st_.SignedSkip[s], st_.SearchWords[s].LetterCount));
    }

    const MatrixRect& box = st_.Rects[n_];
    mx.CentrePos = ((box.Top + box.Bottom) / 2) * st_.RowLen +
                   (st_.RowLen - (box.Left + box.Right) / 2) - st_.Shift;
    mx.Words.assign(2, T_MS_ELS{});
    mx.Words[1] = MakeWord(0, 1);
    for (std::int32_t s = 1; s <= n_; ++s) {
        if (st_.SearchWords[s].Cursor < 1) continue;
        mx.Words.push_back(MakeWord(s, mx.WordCount + 1));
        mx.WordCount += 1;
    }
}

T_MS_ELS MatrixRun::MakeWord(std::int32_t u, std::int32_t storedAt) const {
    const T_SL_PLS& entry = env_.Search.SearchLists[m_][u];
    const T_SL_pELS& slot = entry.Slots[kPlainSlot];
    T_MS_ELS w;
    w.Transliteration = entry.Transliteration;
    w.HebrewText = entry.HebrewText;
    w.Translation = entry.Translation;
    w.TermLetters = entry.TermLetters;
    w.IsPalindrome = std::equal(w.TermLetters.begin(), w.TermLetters.end(), w.TermLetters.rbegin());
    w.Length = st_.SearchWords[u].LetterCount;
    w.Start = st_.WrappedStart[u];
    w.MatrixStart = u == 0 ? st_.MatrixStart : st_.RawStart[u];
    w.Skip = st_.SignedSkip[u];
    w.Toroidal = entry.Toroidal;
    w.Mode = entry.Mode;
    w.PerturbX = slot.PerturbX;
    w.PerturbY = slot.PerturbY;
    w.PerturbZ = slot.PerturbZ;
    const std::int32_t skip = st_.BaseSkip[u];
    const std::int32_t master = st_.BaseSkip[0];
    w.PlainText = std::abs(st_.SignedSkip[u]) == 1;
    w.WithinRow = std::int64_t{st_.RowLen} >= std::int64_t{w.Length - 1} * skip + 1;
    w.Aligned = !w.WithinRow && skip != 0 &&
                (skip % st_.RowLen == 0 || skip % master == 0 || master % skip == 0);
    if (w.Aligned) {
        const std::int32_t step = std::min(master, skip);
        w.OnMasterLine = WrapPosition(st_.BaseStart[u], corpus_) % step ==
                         WrapPosition(st_.BaseStart[0], corpus_) % step;
    }
    w.SameSkip = skip == master;
    w.TextCount = slot.SkipOneCount;
    w.IntraDistance = st_.F2[u];
    w.DistanceToMW = u == 0 ? 0 : st_.D[u];
    const std::int32_t* colours = params_.HighlightColours;
    w.CellColour = storedAt <= 1 ? colours[0] : colours[(storedAt - 2) % 5 + 1];
    w.FontColour =
        (w.CellColour == 0xFF0000 || w.CellColour == 0x0000FF) ? kWhite : kWindowTextColour;
    return w;
}

void MatrixRun::Finish(double started) {
    st_.SearchWords.resize(std::min<std::size_t>(st_.SearchWords.size(), 1));
    st_.Closeness.Clear();
    Progress& out = env_.Reporter;
    st_.MatricesCounted = counted_;
    if (Aborted()) {
        st_.MatrixSearchRequested = false;
        st_.MatricesAvailable = false;
        out.ShowStatus(PanelStatus, "Matrix search canceled by user");
        return;
    }
    out.ProgressDone();
    st_.MatrixSearchTime = NowDays() - started;
    st_.MatrixSearchRequested = false;
    if (limitReached_) {
        // Stopped like an abort, but what was found stays to be seen.
        st_.MatrixLimitReached = true;
        st_.MatricesAvailable = true;
        out.ShowStatus(PanelStatus, MatrixLimitMessage(params_.MatrixLimit));
        return;
    }
    const std::string time = FormatLongTime(env_.Search.SearchTimeTotal + st_.MatrixSearchTime);
    if (countOnly_) {
        out.ShowStatus(PanelStatus, GroupThousands(counted_) +
                                        (counted_ == 1 ? " Matrix" : " Matrices") + " counted in " +
                                        time);
        return;
    }
    out.ShowStatus(PanelStatus, std::to_string(e_) +
                                    (e_ > 1 ? " Matrices found in " : " Matrix found in ") + time);
    st_.MatricesAvailable = true;
}

}  // namespace

void RunMatrixSearch(std::int32_t first, std::int32_t last, MatrixEnvironment& env,
                     MatrixState& state) {
    MatrixRun(env, state).Run(first, last);
}

std::string MatrixLimitMessage(std::int64_t limit) {
    return "Matrix search stopped at " + GroupThousands(limit) +
           " matrices: narrow the search (l², box, SlaveWords)";
}

void ShuffleTermLetters(SearchState& search, std::int32_t m, std::int32_t s, bool rejectPlain,
                        const RandomBelow& random, Progress& progress) {
    T_SL_PLS& entry = search.SearchLists[m][s];
    const std::string& saved = entry.SavedTermLetters;
    progress.ShowStatus(PanelStatus, "Shuffling expression letters...");
    const std::string reversed(saved.rbegin(), saved.rend());
    // Letters all alike, or two letters, have no arrangement other than the saved one and its
    // reverse; one pass is all there is to do.
    const bool possible =
        saved.size() >= 3 &&
        saved.find_first_not_of(saved.empty() ? '\0' : saved[0]) != std::string::npos;
    std::string out;
    do {
        out = saved;
        for (auto i = static_cast<std::int32_t>(out.size()); i >= 2; --i) {
            const std::int32_t j = random(i);
            if (out[i - 1] != out[j]) std::swap(out[i - 1], out[j]);
        }
    } while (rejectPlain && possible && (out == saved || out == reversed));
    entry.TermLetters = out;
}

}  // namespace qel
