// What the window's matrix trees cost a matrix search: M2 (Genesis; משה at skips −100..100
// with five Or SlaveWords, box 40 × 40, split 3, f² 25, l² 25; 1,514,653 matrices) run with a
// silent observer and with the Matrix Search page's trees, events handled at every step of
// the gauge as the window does. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "BenchSupport.h"
#include "QEL_AppState.h"
#include "QEL_MatrixSearchPage.h"
#include "corpus/Alphabet.h"
#include "matrix/MatrixSearch.h"
#include "search/ElsEngine.h"
#include "search/Expected.h"

namespace {

using qelbench::Term;

// Handles the window's events at every step, as the window's gauge does.
struct EventProgress : qel::Progress {
    void ProgressStep(std::int64_t) override { QCoreApplication::processEvents(); }
};

void RunM2(benchmark::State& state, bool trees) {
    qelui::AppState app;
    app.Text = qelbench::LoadBooks(1, 1);
    std::vector<qel::T_SL_PLS> list{Term(u"משה", true, app.Text)};
    list[0].FromSkip = -100;
    list[0].ToSkip = 100;
    for (const char16_t* slave : {u"אהרן", u"תורה", u"מצרים", u"לוי", u"יעקב"})
        list.push_back(Term(slave, false, app.Text));
    app.Search.SearchLists.push_back(list);
    app.Search.MasterWordCount = 1;
    app.Search.SlaveWordCounts.push_back(5);
    qel::StopFlags stop;
    (void)qel::LinearElsSearch(app.Search.SearchLists[1][0], app.Text, qel::SilentProgress(), stop);
    qelui::MatrixSearchPage page(app);
    qel::SimulationHooks sim;
    EventProgress progress;
    std::int64_t matrices = 0;
    for (auto _ : state) {
        qel::MatrixParameters params;
        params.MatrixLimit = 0;
        params.Split = 3;
        params.L2Auto = false;
        params.L2 = 25;
        app.MatrixParams = params;
        qel::MatrixObserver& observer = trees ? page.TreeObserver() : qel::SilentMatrixObserver();
        qel::MatrixEnvironment env{app.Text, app.Search, app.MatrixParams, sim, observer,
                                   progress, stop};
        app.Matrix.MatrixSearchRequested = true;
        if (trees) page.OnSearchRunningChanged(true);
        qel::RunMatrixSearch(1, 1, env, app.Matrix, 2);
        if (trees) page.OnSearchRunningChanged(false);
        matrices = app.Matrix.MatricesCounted;
    }
    state.counters["matrices"] = static_cast<double>(matrices);
}

void BM_M2_SilentObserver(benchmark::State& state) {
    RunM2(state, false);
}
BENCHMARK(BM_M2_SilentObserver)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_M2_Trees(benchmark::State& state) {
    RunM2(state, true);
}
BENCHMARK(BM_M2_Trees)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
