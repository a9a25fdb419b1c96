/*
 * Prepares and runs the monkey-text simulation of the matrix on display, then turns the outcome
 * into a text report. PrepareSimulation copies the matrix, its MasterWord's list, the parameters
 * and the text into a plan, and works out the bounding rectangle, A0, the skip limit, Eexp and the
 * number of trials; it sets Error whenever a run cannot start. RunSimulation gives the plan to
 * RunTrials, which makes SimulationWorkers through `make`. Each worker's Run reseeds from (seed,
 * trial), rebuilds its text and runs the matrix search: the fast method fills the window letter by
 * letter through the SubstituteLetter hook, while the real method shuffles the whole range. The
 * outcome is then tested against D0 and A0. `deliver` tallies the outcomes in trial order and
 * reports progress, and SimulationReportLines and WriteSimulationReport write the plan and the
 * result out.
 */
#include "simulation/Simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "corpus/FileIO.h"
#include "corpus/Positions.h"
#include "matrix/Distances.h"
#include "search/ElsEngine.h"
#include "search/Expected.h"
#include "simulation/TrialRunner.h"
#include "stats/MatrixStatistics.h"

namespace qel {
namespace {

// Steady-clock time in days; its epoch is arbitrary, so only differences between two calls mean
// anything.
double NowDays() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count() / 86400.0;
}

// Rounds half to even before printing, so 12.5 gives "12" and 13.5 gives "14".
std::string RoundedText(long double x) {
    return std::to_string(RoundHalfEven(x));
}

}  // namespace

bool ParseMonkeyTextCount(std::string_view text, std::int64_t& count, std::string& error) {
    // At most 12 digits keeps the value below 10^12, so the accumulation below cannot overflow;
    // signs, spaces and an empty string fail here.
    const bool digits =
        !text.empty() && text.size() <= 12 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::int64_t value = 0;
    if (digits) {
        for (char c : text) value = value * 10 + (c - '0');
    }
    // "0" or "000" passes the digit test but is refused for its value.
    if (!digits || value <= 0) {
        error = "The number of monkey texts must be a whole number above 0, not '" +
                std::string(text) + "'";
        return false;
    }
    count = value;
    return true;
}

std::uint64_t ClockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Kept below 2^53 so that the seed survives a trip through JSON numbers.
    return static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::microseconds>(now).count()) &
           ((std::uint64_t{1} << 53) - 1);
}

SimulationPlan PrepareSimulation(const SimulationSource& source, const SimulationOptions& options,
                                 std::string_view monkeyTextCount) {
    SimulationPlan plan;
    plan.Options = options;
    // The override is made in the plan's copy before `o` is bound, so every later read of `o` sees
    // the fast method with the MasterWord skip limited.
    if (options.Method == SimulationMethod::Fast) plan.Options.LimitMasterSkip = true;
    const SimulationOptions& o = plan.Options;
    // On a bad count the plan returns with only Options and Error filled.
    if (!ParseMonkeyTextCount(monkeyTextCount, plan.MonkeyTexts, plan.Error)) return plan;

    const T_MS_MATCHES& M = source.Display.Matrix;
    const std::int32_t m = source.MasterWord;
    const auto words = static_cast<std::size_t>(std::max(M.WordCount, 0));
    // The order matters: m is range-checked before it indexes SearchLists. Words is 1-based with
    // WordCount entries, and the list needs one entry per word, because entry u − 1 takes word u.
    if (M.WordCount < 1 || M.Words.size() <= words || m < 1 || m > source.Search.MasterWordCount ||
        source.Search.SearchLists[static_cast<std::size_t>(m)].size() < words) {
        plan.Error = "No matrix on display to simulate";
        return plan;
    }
    const Text& text = source.Text;
    const std::int32_t N = text.TextLength;
    const T_MS_ELS& master = M.Words[1];

    plan.Book = source.Book;
    plan.Matrix = M;
    plan.MasterWord = m;
    plan.SplitIndex = M.SplitIndex;
    plan.D0 = M.Distance;

    // The bounding rectangle of the matrix's words in the displayed window.
    MatrixRect r = WordRect(source.Display, master.Start, master.Skip, master.Length, text);
    // Starts from the MasterWord's rectangle (word 1) and unions in every other word.
    for (std::size_t u = 2; u <= words; ++u) {
        const T_MS_ELS& w = M.Words[u];
        r = RectUnion(r, WordRect(source.Display, w.Start, w.Skip, w.Length, text));
    }
    // Bounds are inclusive, so Left 3 and Right 7 give 5 columns.
    plan.Columns = r.Right - r.Left + 1;
    plan.Rows = r.Bottom - r.Top + 1;
    plan.A0 = RectArea(r);

    // The skips the MasterWord may take, and how many of its ELS chance gives with them.
    plan.SkipLimit = o.Method == SimulationMethod::Fast
                         ? std::abs(master.Skip)
                         : (master.Length > 1 ? (N - 1) / (master.Length - 1) : N - 1);
    // A toroidal MasterWord takes only positive skips. For the real method with N = 1000 and a
    // 5-letter term, SkipLimit = 999 / 4 = 249, the largest skip at which all its letters fit.
    const std::int32_t minSkip = master.Toroidal ? 1 : -plan.SkipLimit;
    // Expected ELS count: number of placements in the skip range times the chance of the term's
    // letters in this text.
    plan.Eexp = PlacementCount(N, master.TermLetters, master.Toroidal, minSkip, plan.SkipLimit) *
                TermProbability(N, master.TermLetters, text.LetterCounts);

    // The search box is square on the longer side, so a 5 × 8 rectangle gives 8 × 8.
    plan.Square = std::max(plan.Columns, plan.Rows);
    plan.Parameters = source.Parameters;
    plan.Parameters.SetColumns(plan.Square);
    plan.Parameters.SetRows(plan.Square);
    plan.Parameters.DisableSharingLetters = o.DisableSharing;

    // The MasterWord's list, rebuilt from the matrix: entry u − 1 takes word u. Entries past
    // the matrix's words keep their terms. Found ELS are not copied: the trials find their own.
    const std::vector<T_SL_PLS>& list = source.Search.SearchLists[static_cast<std::size_t>(m)];
    SearchState& s = plan.Search;
    // Element 0 stays unused; the copied list becomes MasterWord 1, the only one.
    s.SearchLists.assign(2, {});
    s.SearchLists[1] = list;
    s.MasterWordCount = 1;
    s.SlaveWordCounts = {0, source.Search.SlaveWordCounts[static_cast<std::size_t>(m)]};
    s.AndMasterWordCount = 0;
    s.AndSlaveWordCounts = {0, 0};
    // Every entry loses its found ELS, including entries past the matrix's words.
    for (T_SL_PLS& e : s.SearchLists[1]) {
        e.Slots = SlotSet{};
    }
    for (std::size_t u = 1; u <= words; ++u) {
        const T_MS_ELS& w = M.Words[u];
        T_SL_PLS& e = s.SearchLists[1][u - 1];
        e.TermLetters = w.TermLetters;
        e.SavedTermLetters = w.TermLetters;
        e.HebrewText = w.HebrewText;
        e.Translation = w.Translation;
        e.Transliteration = w.Transliteration;
        e.IsPalindrome = IsPalindromic(w.TermLetters);
        e.LetterCount = w.Length;
        e.Toroidal = w.Toroidal;
        e.Mode = w.Mode;
        // Each word gets its term's default skip range; the MasterWord's may be narrowed further
        // down.
        const SkipRange range = DefaultSkipRange(w.TermLetters, w.Toroidal, N);
        e.FromSkip = range.Min;
        e.ToSkip = range.Max;
        e.DefaultRange = true;
        T_SL_pELS& plain = e.Slots[kPlainSlot];
        plain.PerturbX = plain.PerturbY = plain.PerturbZ = 0;
        // Every word starts at f² limit 25; LimitSlaveF2 below replaces it for the SlaveWords.
        plain.F2Limit = 25.0L;
    }
    T_SL_PLS& mw = s.SearchLists[1][0];
    // Starts and Skips are 1-based with a 0 placeholder, so Count 1 names the single ELS at index
    // 1.
    if (o.Method == SimulationMethod::Fast) {
        // The fast method keeps the matrix's own MasterWord ELS, and only it.
        T_SL_pELS& plain = mw.Slots[kPlainSlot];
        plain.Count = 1;
        plain.Starts = {0, master.Start};
        plain.Skips = {0, master.Skip};
    }
    // A MasterWord skip of −37 gives the range −37..37; with the fast method this always applies.
    if (o.LimitMasterSkip) {
        mw.FromSkip = -std::abs(master.Skip);
        mw.ToSkip = std::abs(master.Skip);
        mw.DefaultRange = false;
    }
    if (o.LimitSlaveF2) {
        for (std::size_t u = 2; u <= words; ++u) {
            // Each SlaveWord may be no looser than its own intra-ELS distance in the displayed
            // matrix.
            s.SearchLists[1][u - 1].Slots[kPlainSlot].F2Limit = M.Words[u].IntraDistance;
        }
    }

    plan.Hooks.SimulationRunning = true;
    plan.Hooks.FastSimulation = o.Method == SimulationMethod::Fast;
    plan.Hooks.SimAreaLimit = plan.A0;
    plan.Hooks.SimDistanceLimit = plan.D0;
    plan.Hooks.LimitSlaveF2 = o.LimitSlaveF2;
    plan.Hooks.TestArea = o.TestArea;

    // The pristine letters: every worker's text starts from this copy, and fast trials restore
    // from it.
    plan.Saved = std::make_shared<const Text>(text);
    // For example, 1000 monkey texts × Eexp 0.0004 = 0.4 rounds to 0 trials, which is refused
    // below.
    plan.Trials = o.Method == SimulationMethod::Fast
                      ? RoundHalfEven(static_cast<long double>(plan.MonkeyTexts) * plan.Eexp)
                      : plan.MonkeyTexts;
    if (plan.Trials <= 0) {
        std::string eexp = FormatReal(10, 4, 1, plan.Eexp);
        // FormatReal pads to a width of 10; the leading spaces are stripped for the message.
        eexp.erase(0, eexp.find_first_not_of(' '));
        plan.Error = "The fast simulation would run no trial: " + std::to_string(plan.MonkeyTexts) +
                     " monkey texts x " + eexp +
                     " expected MasterWord ELS rounds to 0; ask for more monkey texts";
    }
    return plan;
}

// ---- trials ----

SimulationWorker::SimulationWorker(const SimulationPlan& plan)
    : plan_(plan),
      text_(*plan.Saved),
      search_(plan.Search),
      params_(plan.Parameters),
      hooks_(plan.Hooks) {
    matrix_.IndexSlaveWords = true;
    // The SlaveWords' terms, searched at skips -1..1 only.
    adjacent_ = search_.SearchLists[1];
    // Only the fast method installs the hook. It captures `this`, so the worker must stay at its
    // address while hooks_ is in use.
    if (hooks_.FastSimulation) {
        hooks_.SubstituteLetter = [this](std::int32_t a, std::int32_t b, std::int32_t c,
                                         std::int32_t p) { return Substitute(a, b, c, p); };
    }
}

// Fast method: positions on the MasterWord ELS keep their saved letter. Any other position takes
// the letter at a uniformly drawn position of the saved range, so letter frequencies follow the
// real text.
std::uint8_t SimulationWorker::Substitute(std::int32_t start, std::int32_t skip,
                                          std::int32_t length, std::int32_t position) {
    const Text& saved = *plan_.Saved;
    const std::int32_t p = WrapPosition(position, text_);
    std::uint8_t letter = 0;
    bool onMaster = false;
    // The offsets use 64-bit arithmetic so that k × skip cannot overflow before wrapping; the loop
    // stops at the first match.
    for (std::int32_t k = 0; k < length && !onMaster; ++k) {
        onMaster = WrapPosition(std::int64_t{start} + std::int64_t{k} * skip, text_) == p;
    }
    if (onMaster) {
        letter = saved.At(p);
    } else {
        const std::int64_t c = saved.RangeFirst + UniformBelow(stream_, saved.TextLength);
        letter = saved.At(c);
    }
    // The SlaveWords of the window are read from the worker's text: the letter goes there.
    text_.Letters[static_cast<std::size_t>(p - text_.RangeFirst + 1)] = letter;
    written_.push_back(p);
    return letter;
}

TrialOutcome SimulationWorker::Run(std::int64_t trial) {
    // The stream, parameters and stop flags are reset each trial, so an outcome depends on (seed,
    // trial) alone, not on which worker ran it or what it ran before.
    stream_ = TrialStream(plan_.Options.Seed, trial);
    params_ = plan_.Parameters;
    stop_.ElsSearchAborted = false;
    stop_.MatrixSearchAborted = false;
    const Text& saved = *plan_.Saved;
    if (hooks_.FastSimulation) {
        // Undo the letters the last trial drew.
        for (std::int32_t p : written_) {
            text_.Letters[static_cast<std::size_t>(p - text_.RangeFirst + 1)] = saved.At(p);
        }
        written_.clear();
    } else {
        // Every trial shuffles a fresh copy of the range's own letters. A shuffle of a shuffle has
        // the same distribution as one shuffle, so this is the same experiment as shuffling the
        // text again and again, and it makes each trial depend on its own stream alone.
        std::copy(saved.Letters.begin(), saved.Letters.end(), text_.Letters.begin());
        ShuffleRange(text_, stream_);
        // Only what the matrix search of this MasterWord reads is searched again: the
        // MasterWord's ELS in full, and of each SlaveWord only its ELS count at skip ±1 (the
        // matrices' text count). The SlaveWords' ELS in each window come from the text itself,
        // never from their lists, so searching those lists in full would change nothing.
        std::vector<T_SL_PLS>& list = search_.SearchLists[1];
        LinearElsSearch(list[0], text_, SilentProgress(), stop_, 1);
        const std::int32_t count = search_.SlaveWordCounts[1];
        for (std::int32_t u = 1; u <= count; ++u) {
            T_SL_PLS& entry = list[static_cast<std::size_t>(u)];
            T_SL_PLS& near = adjacent_[static_cast<std::size_t>(u)];
            // The range is clipped to −1..1. An entry whose range is 2..100 gets From 2 > To 1,
            // skips the search and records 0.
            near.FromSkip = std::max(entry.FromSkip, -1);
            near.ToSkip = std::min(entry.ToSkip, 1);
            std::int32_t skipOne = 0;
            if (near.FromSkip <= near.ToSkip) {
                LinearElsSearch(near, text_, SilentProgress(), stop_, 1);
                skipOne = near.Slots[kPlainSlot].SkipOneCount;
            }
            entry.Slots[kPlainSlot].SkipOneCount = skipOne;
        }
    }
    matrix_.MatrixSearchRequested = true;
    MatrixEnvironment env{text_, search_, params_, hooks_, SilentMatrixObserver(), SilentProgress(),
                          stop_};
    // Matrix search on the plan's only MasterWord, list 1.
    RunMatrixSearch(1, 1, env, matrix_, 1);

    TrialOutcome out;
    out.BestDistance = matrix_.BestDistance;
    out.BestArea = matrix_.BestArea;
    out.Matrices = matrix_.MatricesCounted;
    const SimulationOptions& o = plan_.Options;
    // Each enabled test must hold; with both tests off, every trial succeeds.
    out.Success = (!o.TestArea || matrix_.BestArea <= plan_.A0) &&
                  (!o.TestWrr || matrix_.BestDistance <= plan_.D0);
    // A picture is taken only on success, with snapshots asked for, a best matrix recorded (index
    // above 0) and a book to lay it on.
    if (out.Success && o.Snapshots && matrix_.BestDistanceMatrix > 0 && plan_.Book) {
        const T_MS_MATCHES record = matrix_.Matrix(matrix_.BestDistanceMatrix);
        out.Snapshot = std::make_unique<SimulationSnapshot>();
        out.Snapshot->Trial = trial;
        out.Snapshot->Display =
            BuildMatrixDisplay(record, DisplaySkip(record, text_), params_, *plan_.Book, text_);
    }
    return out;
}

void ShuffleRange(Text& text, std::mt19937_64& stream) {
    std::uint8_t* letters = text.Letters.data();
    const std::int64_t first = text.RangeFirst;
    // Index i maps to letters[i − first + 1]. For the range 10..12, i = 12 draws j in 10..12, then
    // i = 11 draws j in 10..11.
    for (std::int64_t i = text.RangeLast; i >= first + 1; --i) {
        const std::int64_t j =
            first + UniformBelow(stream, static_cast<std::int32_t>(i - first + 1));
        if (j != i) std::swap(letters[i - first + 1], letters[j - first + 1]);
    }
}

std::string PValueText(std::int64_t successes, std::int64_t monkeyTexts) {
    // 0 of 500 gives "< 1/500"; 3 gives "= 3/500".
    if (successes == 0) return "< 1/" + std::to_string(monkeyTexts);
    return "= " + std::to_string(successes) + "/" + std::to_string(monkeyTexts);
}

std::int64_t MonkeyTextsOf(const SimulationPlan& plan, std::int64_t trials) {
    if (plan.Options.Method == SimulationMethod::Real) return trials;
    // Guards the division below; with no expected ELS, no monkey texts are counted.
    if (plan.Eexp <= 0) return 0;
    // 200 fast trials with Eexp 0.4 stand for 500 monkey texts.
    return RoundHalfEven(static_cast<long double>(trials) / plan.Eexp);
}

SimulationResult RunSimulation(const SimulationPlan& plan, SimulationObserver& observer,
                               const std::atomic<bool>& stop) {
    SimulationResult result;
    if (plan.Refused()) return result;
    const double started = NowDays();
    // The reservation is capped at 2^20 records, so a huge trial count allocates nothing up front;
    // the vector grows past it.
    result.PerTrial.reserve(static_cast<std::size_t>(std::min<std::int64_t>(plan.Trials, 1 << 20)));
    const std::function<std::unique_ptr<SimulationWorker>()> make = [&plan] {
        return std::make_unique<SimulationWorker>(plan);
    };
    const std::function<TrialOutcome(SimulationWorker&, std::int64_t)> run =
        [](SimulationWorker& worker, std::int64_t trial) { return worker.Run(trial); };
    // Called on the calling thread in trial order, so trial + 1 is the number delivered so far.
    const std::function<void(std::int64_t, TrialOutcome &&)> deliver = [&](std::int64_t trial,
                                                                           TrialOutcome&& outcome) {
        if (outcome.Success) ++result.Successes;
        result.PerTrial.push_back({outcome.Success, outcome.BestDistance, outcome.BestArea});
        if (outcome.Snapshot) observer.Snapshot(*outcome.Snapshot);
        SimulationProgress p;
        p.Trials = trial + 1;
        p.Successes = result.Successes;
        p.MonkeyTexts = MonkeyTextsOf(plan, p.Trials);
        p.PValue = PValueText(p.Successes, p.MonkeyTexts);
        const double elapsed = NowDays() - started;
        // Remaining = elapsed × total / done − elapsed: 10 of 40 trials in 0.01 days leaves 0.03,
        // clamped at 0.
        p.RemainingDays = std::max(
            0.0,
            elapsed * static_cast<double>(plan.Trials) / static_cast<double>(p.Trials) - elapsed);
        observer.TrialDone(trial, outcome, p);
    };
    const std::function<void()> pump = [&observer] { observer.Pump(); };
    const TrialRunReport report = RunTrials<SimulationWorker, TrialOutcome>(
        plan.Trials, plan.Options.Threads, make, run, deliver, pump, stop);
    result.Trials = report.Delivered;
    result.Aborted = report.Stopped;
    // A complete run reports the typed count; only a stopped run derives its denominator from the
    // trials delivered.
    result.MonkeyTexts = result.Aborted ? MonkeyTextsOf(plan, result.Trials) : plan.MonkeyTexts;
    result.PValue = PValueText(result.Successes, result.MonkeyTexts);
    return result;
}

std::vector<std::string> SimulationReportLines(const SimulationPlan& plan,
                                               const SimulationResult& result) {
    const SimulationOptions& o = plan.Options;
    // The MasterWord's upper skip, limited or default, shown in either case.
    const std::string to = std::to_string(plan.Search.SearchLists[1][0].ToSkip);
    const std::string square = std::to_string(plan.Square);
    return {
        "Simulation Report : ",
        "",
        std::string(o.Method == SimulationMethod::Fast ? "Fast Simulation" : "Real Simulation") +
            " performed on " + std::to_string(result.MonkeyTexts) + " monkey texts",
        "Row spliting: limited to " + std::to_string(plan.SplitIndex),
        "MasterWord: skip " + (o.LimitMasterSkip ? "limited to " + to : "unlimited (" + to + ")"),
        std::string("SlaveWord(s): intra-ELS distance ") +
            (o.LimitSlaveF2 ? "limited" : "unlimited"),
        std::string("ELS ") + (o.DisableSharing ? "can't share letters" : "can share letters"),
        "Matrix area: limited to " + (o.TestArea ? RoundedText(plan.A0) + " letters"
                                                 : square + " columns & " + square + " rows"),
        "Matrix distance : limited to " + (o.TestWrr ? RoundedText(plan.D0) : "area"),
        "p-value " + result.PValue,
        "Seed: " + std::to_string(o.Seed),
    };
}

bool WriteSimulationReport(const std::string& folder, const std::vector<std::string>& lines,
                           std::string& error) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    std::string path = folder;
    // A slash is added only when the folder lacks one; the file is then replaced whole.
    if (!path.empty() && path.back() != '/') path += '/';
    path += kSimulationReportFile;
    return WriteFileAtomic(path, bytes, error);
}

}  // namespace qel
