#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "corpus/BookBuilder.h"
#include "corpus/BookFiles.h"
#include "corpus/BookSwitch.h"
#include "corpus/DataRoot.h"
#include "corpus/VerseIndex.h"

namespace {

namespace fs = std::filesystem;

qel::TextKeySet Keys() {
    qel::TextKeySet keys{};
    for (std::size_t s = 0; s < keys.size(); ++s) keys[s].fill(static_cast<std::uint8_t>(s + 1));
    return keys;
}

// Two builds of one book: the new one has a verse more at the start, so that any file of one
// beside files of the other shifts the verse map.
qel::BookBuild Build(bool newer) {
    qel::BookBuild b;
    b.DescriptorStem = "SWITCH";
    b.CorpusStem = "SWITCHTEXT";
    b.Hebrew.BookNames = {"", "Genesis"};
    qel::SourceTranslation t{"SW", "Translation", {}};
    const int verses = newer ? 4 : 3;
    for (int v = 1; v <= verses; ++v) {
        b.Hebrew.Verses.push_back({1, 1, v, std::string(static_cast<std::size_t>(v), '\xE0'), ""});
        t.Lines.push_back((newer ? "new " : "old ") + std::to_string(v));
    }
    b.Translations.push_back(t);
    return b;
}

// "old" or "new" when the book opens whole as one of the builds, else what is wrong.
std::string OpenedBuild(const std::string& root, qel::Progress* progress = nullptr) {
    const qel::TextKeySet keys = Keys();
    const qeltest::OpenedBook o = qeltest::OpenTestBook(root, "SWITCH", &keys, progress);
    if (!o.Ok()) return o.Error;
    const qel::Book& c = *o.Book;
    std::string line;
    std::string error;
    if (!qel::ReadTranslationText(c, o.Translation, c.VerseCount, line, error)) return error;
    const std::string wanted = c.VerseCount == 4 ? "new 4" : "old 3";
    if (o.Text.TextLength != c.VerseCount * (c.VerseCount + 1) / 2 || line.substr(12) != wanted) {
        return "mixed: " + std::to_string(c.VerseCount) + " verses, " +
               std::to_string(o.Text.TextLength) + " letters, last line " + line;
    }
    return c.VerseCount == 4 ? "new" : "old";
}

std::vector<std::string> HiddenEntries(const fs::path& books) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(books)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.' && name != qel::kBuildLock && name != qel::kBuildCount) {
            names.push_back(name);
        }
    }
    return names;
}

// Wherever a build stops, the book is the whole old one (before the commit) or the whole new
// one (after it), and the next build clears up what the stopped one left.
TEST(BookSwitch, StoppedBuildLeavesOldOrNewBook) {
    int steps = 0;
    for (int stopAt = 0;; ++stopAt) {
        SCOPED_TRACE("stopped before step " + std::to_string(stopAt));
        qeltest::TempDir dir;
        const std::string root = dir.path().string();
        std::string error;
        ASSERT_TRUE(qel::WriteBookFiles(Build(false), Keys(), root, error)) << error;
        const bool done = qel::WriteBookFiles(Build(true), Keys(), root, error,
                                              [&](int step) { return step < stopAt; });
        EXPECT_EQ(OpenedBuild(root), stopAt == 0 ? "old" : "new");
        if (done) {
            steps = stopAt;
            break;
        }
        EXPECT_FALSE(HiddenEntries(dir.path() / "Books").empty());
        ASSERT_TRUE(qel::WriteBookFiles(Build(true), Keys(), root, error)) << error;
        EXPECT_EQ(OpenedBuild(root), "new");
        EXPECT_TRUE(HiddenEntries(dir.path() / "Books").empty());
    }
    // The commit, the moves of the nine files (two descriptors, four corpus files, three
    // translation files) and the clearing up.
    EXPECT_EQ(steps, 1 + 9 + 1);
}

// A failure while the files are written leaves the old book and no build folder.
TEST(BookSwitch, FailedWriteKeepsTheOldBook) {
    qeltest::TempDir dir;
    const std::string root = dir.path().string();
    std::string error;
    ASSERT_TRUE(qel::WriteBookFiles(Build(false), Keys(), root, error)) << error;
    qel::BookBuild bad = Build(true);
    bad.Translations[0].Lines.pop_back();  // refused before anything is written
    EXPECT_FALSE(qel::WriteBookFiles(bad, Keys(), root, error));
    EXPECT_EQ(OpenedBuild(root), "old");
    EXPECT_TRUE(HiddenEntries(dir.path() / "Books").empty());

    // A build folder of a killed build that never committed is not read and goes with the
    // next build.
    fs::create_directory(dir.path() / "Books" / (std::string(qel::kBuildFolderPrefix) + "1"));
    qeltest::WriteFileBytes(
        dir.path() / "Books" / (std::string(qel::kBuildFolderPrefix) + "1") / "SWITCHTEXT.DAT",
        "junk");
    EXPECT_EQ(OpenedBuild(root), "old");
    {
        // While another build runs, its folder is not cleared up under it.
        const qel::BuildLock other((dir.path() / "Books").string() + "/");
        ASSERT_TRUE(other.Locked()) << other.Error();
        EXPECT_FALSE(qel::WriteBookFiles(Build(true), Keys(), root, error));
        EXPECT_NE(error.find("another build is writing"), std::string::npos) << error;
        EXPECT_EQ(HiddenEntries(dir.path() / "Books").size(), 1u);
    }
    ASSERT_TRUE(qel::WriteBookFiles(Build(true), Keys(), root, error)) << error;
    EXPECT_TRUE(HiddenEntries(dir.path() / "Books").empty());
    EXPECT_EQ(OpenedBuild(root), "new");
}

// Rebuilds the book when the open reports a position: 10 after the descriptor, 60 after the
// corpus, 80 after the verse index. Each rebuild swaps the old and the new build.
class RebuildWhileOpening : public qel::Progress {
public:
    RebuildWhileOpening(std::string root, std::int64_t at, int times)
        : root_(std::move(root)), at_(at), times_(times) {}
    void ProgressStep(std::int64_t position) override {
        if (position != at_ || rebuilds_ == times_) return;
        ++rebuilds_;
        std::string error;
        EXPECT_TRUE(qel::WriteBookFiles(Build(rebuilds_ % 2 == 1), Keys(), root_, error)) << error;
    }
    int rebuilds_ = 0;

private:
    std::string root_;
    std::int64_t at_;
    int times_;
};

// A build that commits while the book is opened, between the reads of two of its files, gives
// the reader the whole new book; builds that keep committing give a clear error.
TEST(BookSwitch, BuildBetweenReadsGivesOneWholeBuild) {
    for (const std::int64_t at : {10, 60, 80}) {
        SCOPED_TRACE("rebuilt at " + std::to_string(at));
        qeltest::TempDir dir;
        const std::string root = dir.path().string();
        std::string error;
        ASSERT_TRUE(qel::WriteBookFiles(Build(false), Keys(), root, error)) << error;
        RebuildWhileOpening once(root, at, 1);
        EXPECT_EQ(OpenedBuild(root, &once), "new");
        EXPECT_EQ(once.rebuilds_, 1);

        RebuildWhileOpening always(root, at, 1000);
        const std::string opened = OpenedBuild(root, &always);
        EXPECT_NE(opened.find("were rebuilt while they were read"), std::string::npos) << opened;
    }
}

// A book opened before a rebuild reads no verse line of the new files at the old offsets: it
// is told to open the book again.
TEST(BookSwitch, LinesOfABookRebuiltSinceItOpenedAreRefused) {
    qeltest::TempDir dir;
    const std::string root = dir.path().string();
    std::string error;
    ASSERT_TRUE(qel::WriteBookFiles(Build(false), Keys(), root, error)) << error;
    const qel::TextKeySet keys = Keys();
    const qeltest::OpenedBook o = qeltest::OpenTestBook(root, "SWITCH", &keys);
    ASSERT_TRUE(o.Ok()) << o.Error;
    std::string line;
    ASSERT_TRUE(qel::ReadVerseText(*o.Book, 3, line, error)) << error;
    ASSERT_TRUE(qel::ReadTranslationText(*o.Book, o.Translation, 3, line, error)) << error;

    ASSERT_TRUE(qel::WriteBookFiles(Build(true), Keys(), root, error)) << error;
    EXPECT_FALSE(qel::ReadVerseText(*o.Book, 3, line, error)) << line;
    EXPECT_NE(error.find("SWITCHTEXT.QELBc was rebuilt since the book was opened"),
              std::string::npos)
        << error;
    EXPECT_FALSE(qel::ReadTranslationText(*o.Book, o.Translation, 3, line, error)) << line;
    EXPECT_NE(error.find("SW.QELBc was rebuilt since the book was opened"), std::string::npos)
        << error;
}

}  // namespace
