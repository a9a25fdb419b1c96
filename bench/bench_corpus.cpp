// Opening the default book and reading single verses.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "corpus/BookBuilder.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"

namespace {

namespace fs = std::filesystem;

// The default book (Tanach with the KJV) built once into a temporary data root.
struct DefaultBook {
    // Scratch data root with a random suffix so parallel or leftover runs do not collide; the
    // destructor deletes it.
    fs::path Root;
    qel::TextKeySet Keys{};
    bool Ok = false;

    // Reads the verse table, then the aligned KJV translation, then generates text keys. The &&
    // chain stops at the first failure, and error holds that step's message. The files are written
    // only when all three succeeded; Ok false makes every benchmark skip.
    DefaultBook() {
        Root = fs::temp_directory_path() / ("qel-bench-" + std::to_string(std::random_device{}()));
        const std::string corpus = qel::CorpusFolder();
        qel::BookBuild b;
        b.DescriptorStem = "BERESHIT";
        b.CorpusStem = "TANACH";
        qel::SourceTranslation kjv{"KJV", "English (King James Version)", {}};
        std::string error;
        Ok = qel::ReadVerseTableBook(corpus + "/tanach-wlc.tsv", b.Hebrew, error) &&
             qel::ReadAlignedTranslation(corpus + "/translations/KJV-aligned.tsv", b.Hebrew, kjv,
                                         error) &&
             qel::GenerateTextKeys(Keys, error);
        // The move must follow ReadAlignedTranslation, which fills kjv. It runs even after a
        // failure, but WriteBookFiles is then skipped.
        b.Translations.push_back(std::move(kjv));
        Ok = Ok && qel::WriteBookFiles(b, Keys, Root.string(), error);
        if (!Ok) std::fprintf(stderr, "cannot build the default book: %s\n", error.c_str());
    }
    ~DefaultBook() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(Root, ec);
    }
    // The book with its first translation and whole text.
    struct Opened {
        std::shared_ptr<const qel::Book> Book;
        qel::OpenTranslation Translation;
        qel::Text Text;
    };
    // Hands the book the keys made at build time and marks them loaded before opening the files.
    // On failure it returns false and leaves o unchanged.
    bool Open(Opened& o) const {
        qel::Book current;
        current.TextKeys = Keys;
        current.TextKeysLoaded = true;
        qel::OpenBookResult r =
            qel::OpenBookFiles(current, Root.string(), "BERESHIT", qel::SilentProgress());
        if (!r.Ok) return false;
        o.Book = std::move(r.Book);
        o.Translation = std::move(r.Translation);
        o.Text = qel::WholeBookText(*o.Book);
        return true;
    }
};

// Function-local static: the book is built on the first call only and shared by every benchmark.
// Its destructor removes the data root at program exit.
const DefaultBook& Book() {
    static const DefaultBook book;
    return book;
}

void BM_OpenDefaultBook(benchmark::State& state) {
    if (!Book().Ok) return state.SkipWithError("no default book");
    // Each iteration opens the files again, so the time covers the whole open, not just the first.
    for (auto _ : state) {
        DefaultBook::Opened c;
        if (!Book().Open(c)) return state.SkipWithError("cannot open");
        benchmark::DoNotOptimize(c.Text.TextLength);
    }
}
BENCHMARK(BM_OpenDefaultBook)->Unit(benchmark::kMillisecond);

// The fixed seed gives the same verse sequence every run. 1 + rng() % VerseCount keeps v in
// 1..VerseCount; for example, VerseCount 10 and rng() 37 give verse 8.
void ReadVerses(benchmark::State& state, bool translation) {
    DefaultBook::Opened o;
    if (!Book().Ok || !Book().Open(o)) return state.SkipWithError("no default book");
    const qel::Book& c = *o.Book;
    std::mt19937 rng(1);
    std::string text, error;
    for (auto _ : state) {
        const auto v = static_cast<std::int32_t>(1 + rng() % c.VerseCount);
        const bool ok = translation ? qel::ReadTranslationText(c, o.Translation, v, text, error)
                                    : qel::ReadVerseText(c, v, text, error);
        // The first failed read ends the benchmark with the reader's error message.
        if (!ok) return state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_ReadVerseText(benchmark::State& state) {
    ReadVerses(state, false);
}
void BM_ReadTranslationText(benchmark::State& state) {
    ReadVerses(state, true);
}
BENCHMARK(BM_ReadVerseText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTranslationText)->Unit(benchmark::kMicrosecond);

// Positions are drawn from 1..TextLength with seed 2, so they differ from the verse benchmarks'
// sequence.
void BM_VerseOfPosition(benchmark::State& state) {
    DefaultBook::Opened o;
    if (!Book().Ok || !Book().Open(o)) return state.SkipWithError("no default book");
    std::mt19937 rng(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            qel::VerseOfPosition(*o.Book, o.Text, 1 + rng() % o.Text.TextLength));
    }
}
BENCHMARK(BM_VerseOfPosition);

}  // namespace

BENCHMARK_MAIN();
