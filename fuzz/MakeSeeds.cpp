// Writes the seed inputs of every fuzz target into OUT/seeds/TARGET/ (the files of a small
// book built here from a made-up verse table with one translation, and short hand-made
// inputs) and makes the folder OUT/corpus/TARGET/ the fuzzer adds its own inputs to.
// Usage: make_seeds OUT
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "corpus/BookBuilder.h"
#include "corpus/DataRoot.h"
#include "corpus/FileIO.h"
#include "project/ProjectFile.h"

namespace fs = std::filesystem;

namespace {

// A verse table of three books, long enough that its encrypted text has two chunk
// boundaries. Words of random letters, final forms at word ends, a maqaf now and then.
std::string MadeUpTable(int verses, std::string* translation) {
    // A linear congruential step with a fixed seed, so every run writes the same seeds. next(n)
    // keeps the bits from 16 up of the state, reduced mod n.
    std::uint32_t state = 12345;
    auto next = [&state](std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    const char* books[] = {"Alef", "Bet", "Gimel"};
    std::string table;
    for (int i = 0; i < verses; ++i) {
        // Verses are split into three near-equal books. (book*verses + 2)/3 is the first i of that
        // book, so inBook starts at 0; with 360 verses, book 1 starts at i = 120. At 20 verses a
        // chapter, inBook 45 is chapter 3, verse 6.
        const int book = i * 3 / verses;
        const int inBook = i - (book * verses + 2) / 3;
        const std::string reference = std::string(books[book]) + "\t" +
                                      std::to_string(inBook / 20 + 1) + "\t" +
                                      std::to_string(inBook % 20 + 1) + "\t";
        std::string text;
        // Each verse gets 3..10 words of 2..6 letters each, and about one joint in ten is a maqaf.
        const std::uint32_t words = 3 + next(8);
        for (std::uint32_t w = 0; w < words; ++w) {
            if (w > 0) text += next(10) == 0 ? "\xD6\xBE" : " ";  // maqaf or space
            const std::uint32_t length = 2 + next(5);
            for (std::uint32_t k = 0; k < length; ++k) {
                std::uint32_t letter = next(27);  // 0..26: U+05D0..U+05EA
                if (k + 1 < length && (letter == 10 || letter == 13 || letter == 15 ||
                                       letter == 19 || letter == 21)) {
                    ++letter;  // a final form only at the end of a word
                }
                text += static_cast<char>(0xD7);
                text += static_cast<char>(0x90 + letter);
            }
        }
        table += reference + text + "\n";
        // Each translation line repeats its verse's reference so that it can be aligned, and it
        // carries multi-byte UTF-8 text.
        if (translation != nullptr) {
            *translation += reference + "In the verse " + std::to_string(i + 1) +
                            ", caf\xC3\xA9 and \xE2\x80\x9Cquotes\xE2\x80\x9D.\n";
        }
    }
    return table;
}

// A small OSIS document covering lemma attributes, maqqef and sof-pasuq segments, a variant note
// with a reading, a segment inside a word, and one verse whose osisID lists two verses.
const char* kOsis =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<osis xmlns=\"http://www.bibletechnologies.net/2003/OSIS/namespace\"><osisText>"
    "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">\n"
    "<verse osisID=\"Gen.1.1\"><w lemma=\"b/7225\">\xD7\x91\xD6\xBC/\xD7\xA8\xD6\xB5"
    "\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7\xAA</w> <w>\xD7\x91\xD7\xA8\xD7\x90</w>"
    "<seg type=\"x-maqqef\">\xD6\xBE</seg><w>\xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D</w>"
    "<seg type=\"x-sof-pasuq\">\xD7\x83</seg></verse>\n"
    "<verse osisID=\"Gen.1.2\"><w>\xD7\x94\xD7\x99\xD7\xAA\xD7\x94</w>"
    "<note type=\"variant\"><rdg><w>\xD7\x9C\xD7\x90</w></rdg></note>"
    "<w><seg>\xD7\x95</seg>\xD7\x97\xD7\xA9\xD7\x9A</w></verse>\n"
    "</chapter><chapter osisID=\"Gen.2\"><verse osisID=\"Gen.2.1 Gen.2.2\">"
    "<w>\xD7\x95\xD7\x99\xD7\x9B\xD7\x9C\xD7\x95</w></verse></chapter></div>"
    "</osisText></osis>\n";

// The empty corpus folder is made for the fuzzer's own inputs. Folder errors are ignored here and
// surface as a failed write. A false return ends main's chain of writes.
bool Write(const fs::path& out, const std::string& target, const std::string& name,
           const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(out / "corpus" / target, ec);
    const fs::path folder = out / "seeds" / target;
    fs::create_directories(folder, ec);
    std::string error;
    if (!qel::WriteFileAtomic((folder / name).string(), bytes, error, false)) {
        std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
        return false;
    }
    return true;
}

// A 4-byte little-endian count, low byte first: 300 gives the bytes 2C 01 00 00.
std::string LittleEndian32(std::size_t n) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(n >> (8 * i));
    return out;
}

// A project of two MasterWords with a SlaveWord each, as the first byte (the folder's stamp)
// and the file: with a matrix on display, or with MasterWord 1 in PLS mode.
std::string ProjectSeed(bool pls) {
    qel::ProjectData p;
    p.BookName = "TANACH";
    p.RangeName = "TORAH";
    p.RangeFirst = 1;
    p.RangeLast = 304805;
    p.CurrentTranslation = 1;
    p.MasterWordCount = 2;
    p.AndMasterWordCount = 2;
    // Index 0 of the counts and of Lists stays empty, because MasterWords are numbered from 1.
    p.SlaveWordCounts = {0, 1, 1};
    p.AndSlaveWordCounts = {0, 1, 0};
    p.Lists.resize(3);
    for (std::size_t m = 1; m <= 2; ++m) {
        for (const char* letters : {"\xEE\xF9\xE4", "\xE0\xE4\xF8\xEF"}) {
            qel::T_SL_PLS e;
            e.Transliteration = "MSH";
            e.HebrewText = letters;
            e.Translation = "word";
            e.TermLetters = letters;
            e.FromSkip = -100;
            e.ToSkip = 100;
            e.AndOr = true;
            e.Expected = 3;
            p.Lists[m].push_back(e);
        }
    }
    // The Mode of the first entry of MasterWord 1 is the only difference between the two project
    // seeds.
    p.Lists[1][0].Mode = pls ? 1 : 0;
    p.View.CurrentMatrix = 2;
    p.View.CurrentMasterWord = 1;
    p.View.Colours = {{0, 0}, {255, 0}};
    p.View.Title = "title";
    p.View.Author = "author";
    return std::string(1, '\x04') + qel::SerializeProject(p);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUT\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path root = out / "book";
    std::error_code ec;
    // Old seeds are removed so none from an earlier run survive. The corpus folders, which hold
    // the fuzzer's own inputs, are kept.
    fs::remove_all(out / "seeds", ec);

    std::string translationTable;
    // 360 verses give a text with two chunk boundaries. The same call fills in the matching
    // translation table.
    const std::string table = MadeUpTable(360, &translationTable);
    qel::BookBuild build;
    build.DescriptorStem = "SEED";
    build.CorpusStem = "SEEDTEXT";
    build.Title = "Seed book";
    qel::SourceTranslation translation;
    translation.Code = "SEEDEN";
    translation.Name = "Seed English";
    std::string error;
    if (!qel::ParseVerseTableBook(table, "seed.tsv", build.Hebrew, error) ||
        !qel::ParseAlignedTranslation(translationTable, "seed-en.tsv", build.Hebrew, translation,
                                      error)) {
        std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
        return 1;
    }
    build.Translations.push_back(translation);
    // Fixed keys make the cipher files identical on every run and match the key_file seed written
    // below.
    const qel::TextKeySet keys = qelfuzz::FixedKeys();
    if (!qel::WriteBookFiles(build, keys, root.string() + "/", error)) {
        std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
        return 1;
    }
    const fs::path books = qel::DataDirectoriesOf(root.string() + "/").Books;
    // A book file that cannot be read ends the program, since the seeds built from it cannot be
    // made.
    auto file = [&](const std::string& name) {
        std::string bytes;
        if (!qel::ReadWholeFile((books / name).string(), bytes, error)) {
            std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
            std::exit(1);
        }
        return bytes;
    };
    const std::string cipher = file("SEEDTEXT.QELBc");
    std::string shortTranslation;
    // 12 verses (four per book) with a translation, and 45 verses without one, for the smaller
    // targets.
    const std::string shortTable = MadeUpTable(12, &shortTranslation);
    const std::string threeBooks = MadeUpTable(45, nullptr);

    // The && chain stops at the first failed write. Length-prefixed seeds put a 4-byte size before
    // the cipher, followed by its index. The short verse index claims 3 entries and keeps 3 * 32
    // bytes after the first 4. The partial cipher is cut at 37 bytes.
    const bool ok =
        Write(out, "descriptor", "book", file("SEED.Book")) &&
        Write(out, "descriptor", "translations",
              "TANACH - Hebrew Bible\r\nKJV - King James\r\nWEB -World English\n\nRV\r\n") &&
        Write(out, "verse_index", "corpus", file("SEEDTEXT.DAT")) &&
        Write(out, "verse_index", "translation", file("SEEDEN.DAT")) &&
        Write(out, "verse_index", "short",
              LittleEndian32(3) + file("SEEDTEXT.DAT").substr(4, 3 * 32)) &&
        Write(out, "book_list", "books", file("SEEDTEXT.LST")) &&
        Write(out, "chunk_index", "text",
              LittleEndian32(cipher.size()) + cipher + file("SEEDTEXT.IDX")) &&
        Write(out, "chunk_index", "translation",
              LittleEndian32(file("SEEDEN.QELBc").size()) + file("SEEDEN.QELBc") +
                  file("SEEDEN.IDX")) &&
        Write(out, "key_file", "keys", qel::FormatKeyFile(keys)) &&
        Write(out, "verse_table", "short", shortTable) &&
        Write(out, "verse_table", "three-books", threeBooks) &&
        Write(out, "verse_table", "translation", shortTranslation) &&
        Write(out, "osis", "genesis", kOsis) && Write(out, "cipher", "text", cipher) &&
        Write(out, "cipher", "partial", cipher.substr(0, 37)) &&
        Write(out, "book_roundtrip", "short", shortTable) &&
        Write(out, "book_roundtrip", "three-books", threeBooks) &&
        Write(out, "personal_dictionary", "words",
              "LIGHT\r\n2\r\n\xE0\xE5\xF8\r\nnoun\r\n\xEE\xE0\xE5\xF8\r\nnoun\r\n"
              "PEACE\r\n1\r\n\xF9\xEC\xE5\xED\r\nnoun\r\n") &&
        Write(out, "project", "matrix", ProjectSeed(false)) &&
        Write(out, "project", "pls", ProjectSeed(true));
    // The built book is only needed for its files, so it is removed even when a write failed.
    fs::remove_all(root, ec);
    return ok ? 0 : 1;
}
