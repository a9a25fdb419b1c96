// Whatever the book builder accepts from a verse table, the loader opens with the same
// letters, verses and book names. Each input is built into one data root of the process
// (under /dev/shm when there is one, so the disk is not touched) and opened from there.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "corpus/Alphabet.h"
#include "corpus/BookBuilder.h"
#include "corpus/BookFiles.h"
#include "corpus/RangeSelection.h"

namespace fs = std::filesystem;

namespace {

// One folder per process, named by its pid so that parallel fuzzing processes do not share files.
// It is removed when the static instance is destroyed at exit.
class DataRoot {
public:
    DataRoot() {
        std::error_code ec;
        fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path_ = base / ("qel-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path_, ec);
    }
    ~DataRoot() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Returned with a trailing slash, the form in which the book writer and loader take their
    // root.
    std::string path() const { return path_.string() + "/"; }

private:
    fs::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both statics are made once, and every input rewrites the same FUZZ files in the same root.
    static const DataRoot root;
    static const qel::TextKeySet keys = qelfuzz::FixedKeys();

    qel::BookBuild build;
    build.DescriptorStem = "FUZZ";
    build.CorpusStem = "FUZZ";
    build.Title = "Fuzz";
    std::string error;
    // Input that the parser or the writer rejects is simply not tested.
    if (!qel::ParseVerseTableBook(qelfuzz::AsBytes(data, size), "t.tsv", build.Hebrew, error) ||
        !qel::WriteBookFiles(build, keys, root.path(), error)) {
        return 0;
    }

    qel::Book current;
    // The loader is given the same keys the writer used, marked as loaded.
    current.TextKeys = keys;
    current.TextKeysLoaded = true;
    const qel::OpenBookResult opened =
        qel::OpenBookFiles(current, root.path(), "FUZZ", qel::SilentProgress());
    // The reason is printed before Require aborts, so the crash log shows it.
    if (!opened.Ok) std::fprintf(stderr, "open: %s\n", opened.Error.c_str());
    qelfuzz::Require(opened.Ok, "a book the builder wrote opens");
    const qel::Book& corpus = *opened.Book;
    const qel::Text text = qel::WholeBookText(corpus);

    const qel::SourceBook& source = build.Hebrew;
    qelfuzz::Require(corpus.BookList == source.BookNames, "the same book names");
    qelfuzz::Require(corpus.VerseCount == static_cast<std::int32_t>(source.Verses.size()),
                     "the same number of verses");
    // Element 0 makes positions 1-based, as in VerseIndex. A first verse of 3 letters then has
    // FirstLetter 1 and LetterCount 3, leaving letters.size() at 4.
    std::vector<std::uint8_t> letters{0};
    for (std::size_t i = 0; i < source.Verses.size(); ++i) {
        const qel::SourceVerse& v = source.Verses[i];
        const qel::VerseRecord& r = corpus.VerseIndex[i + 1];
        qelfuzz::Require(r.Book == v.Book && r.Chapter == v.Chapter && r.Verse == v.Verse,
                         "each verse keeps its reference");
        qelfuzz::Require(r.FirstLetter == static_cast<std::int32_t>(letters.size()),
                         "each verse starts after the letters before it");
        // Only bytes that IsHebrewLetter accepts are counted, each in its normal form, so the
        // loader must have dropped everything else.
        for (char c : v.Text) {
            const auto b = static_cast<std::uint8_t>(c);
            if (qel::IsHebrewLetter(b)) letters.push_back(qel::ToNormalForm(b));
        }
        qelfuzz::Require(r.FirstLetter + r.LetterCount == static_cast<std::int32_t>(letters.size()),
                         "each verse holds its own letters");
    }
    qelfuzz::Require(corpus.Letters == letters, "the same letters in the same order");
    // TextLength leaves out element 0, so it is one less than letters.size().
    qelfuzz::Require(text.TextLength == static_cast<std::int32_t>(letters.size() - 1) &&
                         text.RangeFirst == 1 && text.RangeLast == text.TextLength &&
                         text.Letters == letters,
                     "the whole book is the range");
    return 0;
}
