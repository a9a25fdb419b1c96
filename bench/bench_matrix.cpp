// Matrix search benchmark on the real text.
//
//   M1  Genesis; MasterWord משה over |skip| <= 100, linear; SlaveWords אהרן, תורה, מצרים, לוי,
//       יעקב, all "or", default skip ranges; Columns = Rows = 40, Split 3, f² 25, auto l².
//
// The ELS phase (the MasterWord's ELS in the whole text) and the matrix phase are measured
// separately; the counters give the MasterWord ELS and the matrices found.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/Alphabet.h"
#include "corpus/VerseTable.h"
#include "matrix/MatrixSearch.h"
#include "search/ElsEngine.h"
#include "search/Expected.h"

namespace {

std::string CorpusDir() {
    if (const char* env = std::getenv("QEL_CORPUS_DIR"); env && *env) return env;
    return QEL_CORPUS_DIR_DEFAULT;
}

// Genesis from the WLC verse table, the range covering all of it.
qel::CorpusState LoadGenesis() {
    const std::string path = CorpusDir() + "/tanach-wlc.tsv";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::vector<qel::VerseRow> rows;
    std::string error;
    if (!qel::ParseVerseTable(ss.str(), path, rows, error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    std::string plain;
    for (const auto& row : rows) {
        if (row.Book != rows.front().Book) break;
        std::string hebrew;
        char32_t bad = 0;
        if (!qel::Utf8HebrewToWindows1255(row.Text, hebrew, bad)) std::exit(1);
        plain += hebrew + " ";
    }
    qel::CorpusState corpus;
    qel::LoadCorpusText(plain, corpus);
    corpus.RangeFirst = 1;
    corpus.RangeLast = corpus.TextLength;
    for (std::int64_t i = 1; i <= corpus.RangeLast; ++i) ++corpus.LetterCounts[corpus.Letters[i]];
    return corpus;
}

const qel::CorpusState& Genesis() {
    static const qel::CorpusState corpus = LoadGenesis();
    return corpus;
}

// Search form of a Hebrew term: letter bytes in their normal forms.
std::string Letters(const std::u16string& hebrew) {
    std::string out = qel::WideToHebrew(hebrew);
    for (char& c : out) c = static_cast<char>(qel::ToNormalForm(static_cast<std::uint8_t>(c)));
    return out;
}

qel::T_SL_PLS Term(const std::u16string& hebrew, bool isAnd, const qel::CorpusState& corpus) {
    qel::T_SL_PLS t;
    t.TermLetters = Letters(hebrew);
    t.LetterCount = static_cast<std::int32_t>(t.TermLetters.size());
    t.IsPalindrome = qel::IsPalindromic(t.TermLetters);
    const qel::SkipRange range = qel::DefaultSkipRange(t.TermLetters, false, corpus.TextLength);
    t.FromSkip = range.Min;
    t.ToSkip = range.Max;
    t.DefaultRange = true;
    t.AndOr = isAnd;
    return t;
}

qel::SearchState M1Lists(const qel::CorpusState& corpus) {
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
    p.Columns = 40;
    p.Rows = 40;
    p.Split = 3;
    p.F2 = 25;
    p.L2Auto = true;
    return p;
}

void BM_M1_ElsPhase(benchmark::State& state) {
    const qel::CorpusState& corpus = Genesis();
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

void BM_M1_MatrixPhase(benchmark::State& state) {
    const qel::CorpusState& corpus = Genesis();
    qel::SearchState search = M1Lists(corpus);
    qel::StopFlags stop;
    (void)qel::LinearElsSearch(search.SearchLists[1][0], corpus, qel::SilentProgress(), stop);
    qel::MatrixState matrices;
    qel::SimulationHooks sim;
    std::int64_t found = 0;
    for (auto _ : state) {
        qel::MatrixParameters params = M1Parameters();
        qel::MatrixEnvironment env{
            corpus, search, params, sim, qel::SilentMatrixObserver(), qel::SilentProgress(), stop};
        matrices.MatrixSearchRequested = true;
        qel::RunMatrixSearch(1, 1, env, matrices);
        found = matrices.MatchLastIndex[1];
    }
    state.counters["MW_ELS"] = search.SearchLists[1][0].Slots[qel::kPlainSlot].Count;
    state.counters["matrices"] = static_cast<double>(found);
}
BENCHMARK(BM_M1_MatrixPhase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
