// Monkey-text simulation benchmark on the real text.
//
//   S1  the Torah; MasterWord משה over |skip| <= 100 with the SlaveWords אהרן and לוי (both
//       present, default skip ranges); Columns = Rows = 40, Split 1, f² 25, l² 25. The
//       closest matrix is simulated.
//
// BM_S1_Real/threads: the real method (shuffle, ELS search of the list, matrix search) over
// QEL_BENCH_TEXTS monkey texts (default 100), on 1 and 2 worker threads; the counters give the
// trials per second. BM_S1_Fast: the fast method over the same number of monkey texts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "corpus/FileIO.h"
#include "corpus/VerseTable.h"
#include "matrix/MatrixDisplay.h"
#include "session/Session.h"
#include "simulation/Simulation.h"

namespace {

// The session after S1's full search, plus the display of its closest matrix that the simulations
// start from.
struct Find {
    qel::Session Session;
    qel::MatrixDisplay Display;
};

// Built once on the first call by an immediately invoked lambda. It loads books 1–5, runs the S1
// search on two threads and exits the program when the text cannot be read or no matrix is found.
const Find& S1() {
    static const std::unique_ptr<Find> find = [] {
        auto f = std::make_unique<Find>();
        const std::string path = qel::CorpusFolder() + "/tanach-wlc.tsv";
        std::string bytes;
        std::string error;
        auto book = std::make_shared<qel::Book>();
        if (!qel::ReadWholeFile(path, bytes, error) ||
            !qel::LoadVerseTableBooks(bytes, path, 1, 5, *book, error)) {
            std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), error.c_str());
            std::exit(1);
        }
        qel::Session& s = f->Session;
        s.Book = book;
        s.Text = qel::MakeText(*book, 1, book->Length, "TORAH");
        std::vector<qel::T_SL_PLS> list{qelbench::Term(u"משה", true, s.Text)};
        // The MasterWord is narrowed to skips −100..100; DefaultRange false records that the range
        // was set by hand.
        list[0].FromSkip = -100;
        list[0].ToSkip = 100;
        list[0].DefaultRange = false;
        // isAnd true makes both SlaveWords And words, which must be present. SlaveWordCounts below
        // gets 2 to match the two terms appended.
        for (const char16_t* slave : {u"אהרן", u"לוי"})
            list.push_back(qelbench::Term(slave, true, s.Text));
        s.Search.SearchLists.push_back(list);
        s.Search.MasterWordCount = 1;
        s.Search.SlaveWordCounts.push_back(2);
        // Auto l² is off so l² stays at 25, and MatrixLimit 0 is set before RunSearch reads the
        // parameters.
        s.MatrixParams.L2Auto = false;
        s.MatrixParams.L2 = 25;
        s.MatrixParams.MatrixLimit = 0;
        qel::RunSearch(s, qel::SilentProgress(), 2);
        // A BestDistanceMatrix of 0 or less means no matrix to simulate.
        if (s.Matrix.BestDistanceMatrix <= 0) {
            std::fprintf(stderr, "S1 found no matrix\n");
            std::exit(1);
        }
        const qel::T_MS_MATCHES m = s.Matrix.Matrix(s.Matrix.BestDistanceMatrix);
        f->Display = qel::BuildMatrixDisplay(m, qel::DisplaySkip(m, s.Text), s.MatrixParams,
                                             *s.Book, s.Text);
        std::fprintf(stderr, "S1: %d matrices, closest distance %.0Lf, MasterWord skip %d\n",
                     s.Matrix.MatrixCount(), m.Distance, m.Words[1].Skip);
        return f;
    }();
    return *find;
}

// The count is passed as text to PrepareSimulation; it is 100 when the variable is unset.
std::string Texts() {
    const char* env = std::getenv("QEL_BENCH_TEXTS");
    return env ? env : "100";
}

// The thread count comes from the benchmark argument, and the seed is fixed at 1. Only
// RunSimulation is timed, because the plan is prepared before the loop.
void Run(benchmark::State& state, qel::SimulationMethod method) {
    const Find& f = S1();
    const qel::Session& s = f.Session;
    qel::SimulationOptions o;
    o.Method = method;
    o.Seed = 1;
    o.Snapshots = false;
    o.Threads = static_cast<int>(state.range(0));
    const qel::SimulationSource source{s.Book, s.Text, s.Search, s.MatrixParams, f.Display, 1};
    const qel::SimulationPlan plan = qel::PrepareSimulation(source, o, Texts());
    if (plan.Refused()) {
        state.SkipWithError(plan.Error.c_str());
        return;
    }
    qel::SimulationObserver silent;
    std::atomic<bool> stop{false};
    qel::SimulationResult r;
    // r keeps the last iteration's result, which the counters below report.
    for (auto _ : state) r = qel::RunSimulation(plan, silent, stop);
    state.counters["trials"] = static_cast<double>(r.Trials);
    // A rate counter divides trials × iterations by the elapsed time; for example, 100 trials in
    // one 4 s iteration give 25 per second.
    state.counters["trials/s"] =
        benchmark::Counter(static_cast<double>(r.Trials) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["successes"] = static_cast<double>(r.Successes);
    state.counters["Eexp"] = static_cast<double>(plan.Eexp);
}

void BM_S1_Real(benchmark::State& state) {
    Run(state, qel::SimulationMethod::Real);
}
void BM_S1_Fast(benchmark::State& state) {
    Run(state, qel::SimulationMethod::Fast);
}

// Args 1 and 2 are the worker threads. Real time is used because the work runs on worker threads,
// and each configuration runs once.
BENCHMARK(BM_S1_Real)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_S1_Fast)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
