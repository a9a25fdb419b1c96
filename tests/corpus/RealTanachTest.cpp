// The real texts, built into book files once for this program and opened like the window does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "TestSupport.h"
#include "corpus/BookBuilder.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/OsisReader.h"
#include "corpus/VerseIndex.h"
#include "corpus/VerseTable.h"

namespace {

// Builds one shared set of book files for the whole suite, so each test opens the same files
// instead of rebuilding them; the static members below hold the state every test shares.
class RealTanach : public ::testing::Test {
protected:
    // Steps must stay in this order: the translation is aligned against b.Hebrew, so b.Hebrew is
    // moved into source_ only after WriteBookFiles has used it. An ASSERT failure here returns
    // from this function early and leaves the later steps undone.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<qeltest::TempDir>();
        source_ = std::make_unique<qel::SourceBook>();
        const std::string corpus = qeltest::CorpusDir();
        qel::BookBuild b;
        b.DescriptorStem = "BERESHIT";
        b.CorpusStem = "TANACH";
        b.Title = "Hebrew Bible";
        std::string error;
        ASSERT_TRUE(qel::ReadVerseTableBook(corpus + "/tanach-wlc.tsv", b.Hebrew, error)) << error;
        qel::SourceTranslation kjv{"KJV", "English (King James Version)", {}};
        ASSERT_TRUE(qel::ReadAlignedTranslation(corpus + "/translations/KJV-aligned.tsv", b.Hebrew,
                                                kjv, error))
            << error;
        b.Translations.push_back(std::move(kjv));
        // The keys are freshly generated, not fixed, so tests must open the files with keys_
        // rather than with a key file.
        ASSERT_TRUE(qel::GenerateTextKeys(keys_, error));
        ASSERT_TRUE(qel::WriteBookFiles(b, keys_, dir_->path().string(), error)) << error;
        *source_ = std::move(b.Hebrew);
    }
    // Releases the shared directory and source text after the last test of the suite.
    static void TearDownTestSuite() {
        dir_.reset();
        source_.reset();
    }

    // Opens a stem with the suite's keys_. The failure is only an EXPECT, so callers still go on
    // to dereference o.Book.
    static qeltest::OpenedBook Open(const std::string& stem) {
        qeltest::OpenedBook o = qeltest::OpenTestBook(dir_->path().string(), stem, &keys_);
        EXPECT_TRUE(o.Ok()) << o.Error;
        return o;
    }

    // Turns readable UTF-8 Hebrew into the letter bytes that ReadVerseText returns, so expected
    // verses can be written as plain text.
    static std::string Hebrew(const char* utf8) {
        std::string out;
        std::string error;
        EXPECT_TRUE(qel::Utf8VerseTextToLetterBytes(utf8, out, error)) << error;
        return out;
    }

    // static inline members are shared by every test: KorenTorah writes its own files into the
    // same dir_, with the same keys_.
    static inline std::unique_ptr<qeltest::TempDir> dir_;
    static inline std::unique_ptr<qel::SourceBook> source_;
    static inline qel::TextKeySet keys_{};
};

TEST_F(RealTanach, LetterCountsRangesAndGenesisOneOne) {
    const qeltest::OpenedBook o = Open("BERESHIT");
    const qel::Book& c = *o.Book;
    EXPECT_EQ(o.Text.TextLength, 1197042);
    EXPECT_EQ(o.Text.RangeName, "TANACH");
    EXPECT_EQ(c.BookCount, 39);
    EXPECT_EQ(c.VerseCount, 23213);
    // BookLastLetter(c, 5) is 304850, so letter 304850 must fall in the last verse of book 5 and
    // letter 304851 in the first verse of book 6. The two checks below test both sides of that
    // border.
    EXPECT_EQ(qel::BookLastLetter(c, 5), 304850);
    EXPECT_EQ(qel::CanonicalRangeName(c, 1, 304850), "TORAH");
    EXPECT_EQ(qel::VerseReference(c, qel::VerseOfPosition(c, o.Text, 304851)), "Joshua 1:1");
    EXPECT_EQ(qel::VerseReference(c, qel::VerseOfPosition(c, o.Text, 304850)), "Deuteronomy 34:12");

    std::string line, error;
    const std::int32_t v = qel::FindVerse(c, 1, 1, 1);
    ASSERT_TRUE(qel::ReadVerseText(c, v, line, error)) << error;
    // Only the part of the line after its first 12 characters is compared.
    EXPECT_EQ(line.substr(12), Hebrew("בראשית ברא אלהים את השמים ואת הארץ"));
    ASSERT_TRUE(qel::ReadTranslationText(c, o.Translation, v, line, error)) << error;
    EXPECT_EQ(line.substr(12), "In the beginning God created the heaven and the earth.");
    // A verse deep in the text, past the first 500 chunks; the maqaf reads as '-'.
    ASSERT_TRUE(qel::ReadVerseText(c, c.VerseCount, line, error)) << error;
    // The expected last verse comes straight from the source text, with each '\xAF' byte replaced
    // by '-' to match how ReadVerseText gives it.
    std::string expected = source_->Verses.back().Text;
    std::replace(expected.begin(), expected.end(), '\xAF', '-');
    EXPECT_EQ(line.substr(12), expected);
}

TEST_F(RealTanach, OsisGivesTheSameBook) {
    qel::SourceBook osis;
    std::string error;
    ASSERT_TRUE(qel::ReadOsisFolder(qeltest::CorpusDir() + "/wlc-osis", osis, error)) << error;
    EXPECT_EQ(osis.BookNames, source_->BookNames);
    std::vector<qel::VerseRecord> a, b;
    const std::string fromTable = qel::HebrewPlaintext(*source_, a);
    const std::string fromOsis = qel::HebrewPlaintext(osis, b);
    ASSERT_EQ(fromOsis.size(), fromTable.size());
    // EXPECT_TRUE on == is used instead of EXPECT_EQ, so a mismatch does not print both texts in
    // full. The size check comes first, to give a short message when the lengths already differ.
    EXPECT_TRUE(fromOsis == fromTable);
    EXPECT_EQ(qel::FormatVerseIndex(a), qel::FormatVerseIndex(b));
}

TEST_F(RealTanach, KorenTorah) {
    qel::BookBuild b;
    b.DescriptorStem = b.CorpusStem = "KOREN";
    std::string error;
    ASSERT_TRUE(qel::ReadVerseTableBook(qeltest::CorpusDir() + "/koren-torah.tsv", b.Hebrew, error))
        << error;
    // These files go into the shared directory under their own stem, beside BERESHIT.
    ASSERT_TRUE(qel::WriteBookFiles(b, keys_, dir_->path().string(), error)) << error;
    const qeltest::OpenedBook o = Open("KOREN");
    EXPECT_EQ(o.Text.TextLength, 304805);
    EXPECT_EQ(o.Text.RangeName, "TORAH");
    // This book was built with no translations, so none must be found when it is opened.
    EXPECT_EQ(o.Book->TranslationCount, 0);
}

}  // namespace
