/*
 * Tests reading, writing and converting project files against bytes laid out by a local encoder
 * instead of the program's writer. Fixture writes one MasterWord with two SlaveWords in formats 1
 * to 4 and can plant a wrong value in any field. ParseProject must read each format by the folder
 * stamp, SerializeProject must give the bytes back in format 4, and every truncation or impossible
 * value must fail with a fixed message. The folder tests cover UpdateProjects with its
 * Projects.QEL stamp, refusing pipes and oversized files, and saves that fail without harming the
 * previous file. The last test passes a parsed project through ApplyProject into a Session and
 * back out through CaptureProject.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "project/ProjectFile.h"
#include "search/SearchLists.h"
#include "session/Session.h"

namespace {

namespace fs = std::filesystem;

// Field encoders written from the file layout, independent of the program's writer.
struct Bytes {
    // Each encoder appends to this string and returns *this, so fields can be chained in file
    // order.
    std::string b;
    // Signed values are cast to unsigned first, so −500 is written as its two's-complement bytes,
    // low byte first.
    Bytes& I32(std::int32_t v) { return Le(static_cast<std::uint32_t>(v), 4); }
    Bytes& I64(std::int64_t v) { return Le(static_cast<std::uint64_t>(v), 8); }
    Bytes& U8(std::uint8_t v) { return Le(v, 1); }
    // A text is its byte count as an Int32 followed by its bytes with no terminator: "me" becomes
    // 02 00 00 00 'm' 'e'.
    Bytes& Text(const std::string& t) {
        I32(static_cast<std::int32_t>(t.size()));
        b += t;
        return *this;
    }
    // 80-bit extended: sign and 15-bit exponent (bias 16383), 64-bit significand with its
    // integer bit. Only whole and half numbers are needed here.
    Bytes& Ext(double v) {
        std::uint64_t mantissa = 0;
        std::uint16_t exponent = 0;
        if (std::isnan(v) || std::isinf(v)) {
            // Infinity sets only the significand's integer bit, and NaN also sets the bit below
            // it; both use the all-ones exponent.
            mantissa = std::isnan(v) ? 0xC000000000000000u : 0x8000000000000000u;
            exponent = 0x7FFF;
        } else if (v != 0) {
            int e = 0;
            // Since f·2^e equals (2f)·2^(e−1), scaling f by 2^64 puts its leading bit at bit 63,
            // the explicit integer bit, and the exponent is e − 1 plus the bias. For example, 12.5
            // = 0.78125·2^4 gives significand 0xC800000000000000 and exponent 16386.
            const double f = std::frexp(std::fabs(v), &e);  // v = f * 2^e, f in [0.5, 1)
            mantissa = static_cast<std::uint64_t>(std::ldexp(f, 64));
            exponent = static_cast<std::uint16_t>(e - 1 + 16383);
        }
        // Zero leaves both parts 0. The sign is the exponent's top bit, and the exponent is
        // written after the eight significand bytes.
        if (v < 0) exponent |= 0x8000;
        Le(mantissa, 8);
        return Le(exponent, 2);
    }
    Bytes& Raw(const std::string& raw) {
        b += raw;
        return *this;
    }

private:
    // Writes the low n bytes of v, least significant byte first.
    Bytes& Le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
};

const std::string kMoshe = "\xEE\xF9\xE4";  // משה
const std::string kAharon = "\xE0\xE4\xF8\xEF";
const std::string kAba = "\xE0\xE1\xE0";  // a palindrome

// A project with one MasterWord and its SlaveWords, in the layout of format `Version`. The
// other members put impossible values in the right places.
struct Fixture {
    // Version decides which fields Write emits, while VersionField is the number stored in the
    // file, so a test can make them differ to plant a wrong version.
    std::int32_t Version = 4;  // 1..4: which fields are there
    std::int32_t VersionField = 4;
    std::int32_t Translation = 3;
    std::int32_t Masters = 1;
    std::int32_t AndMasters = 1;
    std::int32_t Slaves = 2;
    std::int32_t AndSlaves = 1;
    std::uint8_t Mode = 0;
    // When set, this replaces only the title's length field; the title's 15 bytes are still
    // written, so a false length can be tested.
    std::optional<std::int32_t> TitleLength;  // the title's own length when empty
    double Columns = 12.5;
    double F2 = 7.5;
    bool MatrixSection = true;
    std::int32_t Matrix = 3;
    std::int32_t MatrixMasterWord = 1;
    std::string Trailing;
    std::string Book = "TORAH";

    std::string Write() const {
        Bytes w;
        // Formats 1 and 2 have no version field and begin with the book name's length.
        if (Version >= 3) w.I32(VersionField);
        w.Text(Book).Text("Genesis").I64(1).I64(78064);
        w.U8(1).U8(0).U8(1);  // QWERTY, scheme CO, Hebrew keys
        if (Version == 1) {
            w.U8(1);
        } else {
            w.I32(Translation);
        }
        w.U8(0).U8(1);  // reverse words off, in the dictionary on
        w.I32(Masters).I32(AndMasters);
        // At most one MasterWord's records are written whatever Masters says, so an out-of-range
        // count still sits in front of an ordinary body.
        const std::int32_t masters = std::min(Masters, 1);
        for (std::int32_t m = 0; m < masters; ++m) w.I32(Slaves).I32(AndSlaves);
        for (std::int32_t m = 0; m < masters; ++m) {
            w.Text("MSH").Text(kMoshe).Text("Moses").Text(kMoshe).I32(-500).I32(500);
            w.U8(Mode).U8(0).U8(1).I32(42);
            // At most two SlaveWords are written. The second has skips 2 to 2000, is toroidal, is
            // not "and", and expects 2.
            for (std::int32_t j = 1; j <= std::min(Slaves, 2); ++j) {
                const std::string& letters = j == 1 ? kAharon : kAba;
                w.Text(j == 1 ? "AHRN" : "ABA").Text(letters).Text(j == 1 ? "Aaron" : "father");
                w.Text(letters).I32(j).I32(1000 * j).U8(0).U8(j == 2).U8(j == 1).I32(j);
            }
        }
        // These are five extended values, 50 bytes; with the four flag bytes of format 4 the
        // parameters take 54 bytes.
        w.Ext(Columns).Ext(40).Ext(2).Ext(F2).Ext(25);
        if (Version >= 4) w.U8(1);  // f² in rows
        w.U8(1);                    // sharing letters
        if (Version >= 3) w.U8(1);  // skip +1
        w.U8(0);                    // toroidal matrix
        if (MatrixSection) {
            w.I32(Matrix);
            if (Matrix != 0) {
                w.I32(MatrixMasterWord).I32(0xD0DFEA);
                // One colour pair is written for each v in 0..Slaves, which gives three pairs with
                // the default two SlaveWords.
                for (std::int32_t v = 0; v <= Slaves; ++v) w.I32(0x100 + v).I32(0x200 + v);
                w.I32(5).I32(6).I32(7).I32(8);
                const std::string title = "Moses and Aaron";
                w.I32(TitleLength.value_or(static_cast<std::int32_t>(title.size())));
                w.Raw(title).Text("me").I32(2);
            }
        }
        return w.Raw(Trailing).b;
    }
};

// Parse expects success and shows the parser's error if it fails. Reject expects failure and
// returns the message so it can be compared.
qel::ProjectData Parse(const std::string& bytes, std::int32_t stamp) {
    qel::ProjectData p;
    std::string error;
    EXPECT_TRUE(qel::ParseProject(bytes, stamp, p, error)) << error;
    return p;
}

std::string Reject(const std::string& bytes, std::int32_t stamp) {
    qel::ProjectData p;
    std::string error;
    EXPECT_FALSE(qel::ParseProject(bytes, stamp, p, error));
    return error;
}

TEST(ProjectFile, ReadsEveryFormatByItsStamp) {
    // Each case pairs a fixture format with the folder stamp it is read under. A version-3 file
    // read under stamp 4 still reads as version 3, and stamp 0 reads a version-2 file as stamp 2
    // does.
    struct Case {
        std::int32_t version;
        std::int32_t stamp;
        std::int32_t translation;
        bool f2InRows;
        bool skipOne;
    };
    // v1 ignores its translation flag; fields 21 and 23 appear in formats 4 and 3 on.
    const Case cases[] = {{1, 1, 1, false, false}, {2, 2, 3, false, false}, {2, 0, 3, false, false},
                          {3, 3, 3, false, true},  {3, 4, 3, false, true},  {4, 4, 3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + " stamp " + std::to_string(c.stamp));
        Fixture f;
        f.Version = c.version;
        f.VersionField = c.version;
        const qel::ProjectData p = Parse(f.Write(), c.stamp);
        EXPECT_EQ(p.Version, c.version);
        EXPECT_EQ(p.BookName, "TORAH");
        EXPECT_EQ(p.RangeName, "Genesis");
        EXPECT_EQ(p.RangeFirst, 1);
        EXPECT_EQ(p.RangeLast, 78064);
        EXPECT_TRUE(p.KeyboardQwerty);
        EXPECT_FALSE(p.SchemeMC);
        EXPECT_TRUE(p.KeyboardHebrew);
        EXPECT_EQ(p.CurrentTranslation, c.translation);
        EXPECT_FALSE(p.ReverseHebrewWords);
        EXPECT_TRUE(p.ReverseHebrewWordsDictionary);
        ASSERT_EQ(p.MasterWordCount, 1);
        EXPECT_EQ(p.AndMasterWordCount, 1);
        // The per-MasterWord counts are 1-based: entry 0 is a 0 placeholder and entry 1 belongs to
        // MasterWord 1.
        EXPECT_EQ(p.SlaveWordCounts, (std::vector<std::int32_t>{0, 2}));
        EXPECT_EQ(p.AndSlaveWordCounts, (std::vector<std::int32_t>{0, 1}));
        ASSERT_EQ(p.Lists.size(), 2u);
        ASSERT_EQ(p.Lists[1].size(), 3u);
        const qel::T_SL_PLS& master = p.Lists[1][0];
        EXPECT_EQ(master.Transliteration, "MSH");
        EXPECT_EQ(master.HebrewText, kMoshe);
        EXPECT_EQ(master.Translation, "Moses");
        EXPECT_EQ(master.TermLetters, kMoshe);
        EXPECT_EQ(master.FromSkip, -500);
        EXPECT_EQ(master.ToSkip, 500);
        EXPECT_EQ(master.Mode, 0);
        EXPECT_FALSE(master.Toroidal);
        EXPECT_TRUE(master.AndOr);
        EXPECT_EQ(master.Expected, 42);
        const qel::T_SL_PLS& aba = p.Lists[1][2];
        EXPECT_EQ(aba.TermLetters, kAba);
        EXPECT_EQ(aba.ToSkip, 2000);
        EXPECT_TRUE(aba.Toroidal);
        EXPECT_FALSE(aba.AndOr);
        EXPECT_EQ(aba.Expected, 2);
        // 12.5 and 7.5 are exact in the 80-bit encoding, so exact equality holds.
        EXPECT_EQ(p.Columns, 12.5L);
        EXPECT_EQ(p.Rows, 40.0L);
        EXPECT_EQ(p.Split, 2.0L);
        EXPECT_EQ(p.F2, 7.5L);
        EXPECT_EQ(p.DisableF2InRows, c.f2InRows);
        EXPECT_TRUE(p.DisableSharingLetters);
        EXPECT_EQ(p.DisableSkipOne, c.skipOne);
        EXPECT_FALSE(p.ToroidalMatrix);
        EXPECT_TRUE(p.HasMatrixSection);
        qel::ProjectMatrixView view;
        view.CurrentMatrix = 3;
        view.CurrentMasterWord = 1;
        view.MatrixColour = 0xD0DFEA;
        view.Colours = {{0x100, 0x200}, {0x101, 0x201}, {0x102, 0x202}};
        view.TopRow = 5;
        view.LeftCol = 6;
        view.Col = 7;
        view.Row = 8;
        view.Title = "Moses and Aaron";
        view.Author = "me";
        view.PageIndex = 2;
        EXPECT_EQ(p.View, view);
    }
}

TEST(ProjectFile, WritesFormatFourByteForByte) {
    // The layout's own bytes come back unchanged; an older file comes back in format 4 and
    // reads as it did.
    const std::string four = Fixture{}.Write();
    // A format-4 file parses and serializes back to identical bytes.
    EXPECT_EQ(qel::SerializeProject(Parse(four, 4)), four);
    for (std::int32_t version : {1, 2, 3}) {
        Fixture f;
        f.Version = version;
        f.VersionField = version;
        const qel::ProjectData old = Parse(f.Write(), version);
        const std::string written = qel::SerializeProject(old);
        qel::ProjectData again = Parse(written, 4);
        EXPECT_EQ(again.Version, 4);
        // Version is set back so that the second serialization compares every other field with the
        // first write.
        again.Version = old.Version;
        EXPECT_EQ(qel::SerializeProject(again), written) << "version " << version;
        EXPECT_EQ(again.CurrentTranslation, old.CurrentTranslation);
        EXPECT_EQ(again.DisableSkipOne, old.DisableSkipOne);
    }
}

TEST(ProjectFile, MatrixSectionEndsEarlyForPlsOrNoMatrix) {
    // MasterWord 1 in PLS mode: the file ends after the parameters.
    Fixture pls;
    // Mode 1 puts the MasterWord in PLS mode, and the parser then expects no matrix section at
    // all.
    pls.Mode = 1;
    pls.MatrixSection = false;
    const std::string plsBytes = pls.Write();
    const qel::ProjectData p = Parse(plsBytes, 4);
    EXPECT_FALSE(p.HasMatrixSection);
    EXPECT_EQ(p.View.CurrentMatrix, 0);
    EXPECT_EQ(qel::SerializeProject(p), plsBytes);
    pls.MatrixSection = true;
    // When the section is written anyway, all 81 of its bytes (4 + 4 + 4 + 24 + 16 + 19 + 6 + 4)
    // are left over after the end.
    EXPECT_EQ(Reject(pls.Write(), 4), "81 bytes follow the end of the project");

    // No matrix on display: e = 0 is the last field.
    Fixture none;
    none.Matrix = 0;
    const std::string noneBytes = none.Write();
    // With e = 0 the section is just that one Int32, 4 bytes more than the PLS file.
    EXPECT_EQ(noneBytes.size(), plsBytes.size() + 4);
    EXPECT_EQ(qel::SerializeProject(Parse(noneBytes, 4)), noneBytes);
    none.Trailing = "x";
    EXPECT_EQ(Reject(none.Write(), 4), "1 bytes follow the end of the project");

    // Without MasterWords the section is a single 0, whatever the view says.
    qel::ProjectData empty;
    // The view names matrix 9 of MasterWord 1 even though the project has no MasterWords.
    empty.View.CurrentMatrix = 9;
    empty.View.CurrentMasterWord = 1;
    const std::string emptyBytes = qel::SerializeProject(empty);
    EXPECT_EQ(emptyBytes.substr(emptyBytes.size() - 4), std::string(4, '\0'));
    EXPECT_EQ(Parse(emptyBytes, 4).View, qel::ProjectMatrixView{});
}

TEST(ProjectFile, RejectsFilesCutShort) {
    const std::string whole = Fixture{}.Write();
    std::string lastError;
    // Every strict prefix must fail, either inside some part or on a length that reaches past the
    // end.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        qel::ProjectData p;
        std::string error;
        ASSERT_FALSE(qel::ParseProject(whole.substr(0, n), 4, p, error)) << n;
        EXPECT_EQ(error.rfind("the file ends inside ", 0) == 0 ||
                      error.find("more than the file holds") != std::string::npos,
                  true)
            << n << ": " << error;
    }
    // Fields 1 to 11, then the lists; the parameters take 54 bytes and the matrix section
    // (e, m, colour, three pairs, the grid, title, author, page) the rest.
    const std::size_t header = 4 + (4 + 5) + (4 + 7) + 16 + 3 + 4 + 2;
    const std::size_t matrixSection = 4 + 4 + 4 + 3 * 8 + 16 + (4 + 15) + (4 + 2) + 4;
    // This is the offset where the parameters begin, found from the end: the 81-byte section and
    // the 54 parameter bytes are taken off the total.
    const std::size_t parameters = whole.size() - matrixSection - 54;
    const struct {
        std::size_t length;
        const char* error;
    } cuts[] = {
        {0, "the file ends inside the header"},
        {header - 1, "the file ends inside the header"},
        {header + 3, "the file ends inside the search lists"},
        {parameters - 1, "the file ends inside the search lists"},
        {parameters + 5, "the file ends inside the matrix parameters"},
        {parameters + 53, "the file ends inside the matrix parameters"},
        {parameters + 54, "the file ends inside the matrix section"},
        {whole.size() - 1, "the file ends inside the matrix section"},
    };
    // A cut at 56 bytes ends 3 bytes into the search lists. A cut at parameters + 54 holds every
    // parameter byte and nothing of the section.
    for (const auto& cut : cuts) EXPECT_EQ(Reject(whole.substr(0, cut.length), 4), cut.error);
}

TEST(ProjectFile, RejectsImpossibleValues) {
    struct Case {
        const char* error;
        std::function<void(Fixture&)> change;
        std::int32_t stamp = 4;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"unknown format version 5", [](Fixture& f) { f.VersionField = 5; }},
        {"unknown format version 0", [](Fixture& f) { f.VersionField = 0; }},
        {"the MasterWord count -1 is negative", [](Fixture& f) { f.Masters = -1; }},
        {"101 MasterWords are more than 100", [](Fixture& f) { f.Masters = 101; }},
        {"the \"and\" MasterWord count 2 is outside 0..1", [](Fixture& f) { f.AndMasters = 2; }},
        {"the \"and\" MasterWord count -1 is outside 0..1", [](Fixture& f) { f.AndMasters = -1; }},
        {"MasterWord 1 has 101 SlaveWords, outside 0..100", [](Fixture& f) { f.Slaves = 101; }},
        {"MasterWord 1 has -1 SlaveWords, outside 0..100", [](Fixture& f) { f.Slaves = -1; }},
        {"MasterWord 1: the \"and\" SlaveWord count 3 is outside 0..2",
         [](Fixture& f) { f.AndSlaves = 3; }},
        {"MasterWord 1, word 0: mode 2 is neither ELS (0) nor PLS (1)",
         [](Fixture& f) { f.Mode = 2; }},
        {"Columns is not a finite number", [inf](Fixture& f) { f.Columns = inf; }},
        {"f² is not a finite number",
         [](Fixture& f) { f.F2 = std::numeric_limits<double>::quiet_NaN(); }},
        {"the matrix number -1 is negative", [](Fixture& f) { f.Matrix = -1; }},
        {"the matrix's MasterWord 0 is outside 1..1", [](Fixture& f) { f.MatrixMasterWord = 0; }},
        {"the matrix's MasterWord 2 is outside 1..1", [](Fixture& f) { f.MatrixMasterWord = 2; }},
        {"a text in the matrix section has a negative length (-3)",
         [](Fixture& f) { f.TitleLength = -3; }},
        {"a text in the matrix section claims 100000 bytes, more than the file holds",
         [](Fixture& f) { f.TitleLength = 100000; }},
        {"2 bytes follow the end of the project", [](Fixture& f) { f.Trailing = "ab"; }},
        // The book name becomes a file name in the books folder: no other folder may be named.
        {"the book name \"../Keys/QEL\" is not a book's file name",
         [](Fixture& f) { f.Book = "../Keys/QEL"; }},
        {"the book name \"..\" is not a book's file name", [](Fixture& f) { f.Book = ".."; }},
        // A version-2 file read as format 4: its book name's length is taken for the version.
        {"unknown format version 5",
         [](Fixture& f) {
             f.Version = 2;
             f.VersionField = 2;
         }},
    };
    // Each case starts from a valid fixture and changes one field, so the message must be the one
    // for that field.
    for (const Case& c : cases) {
        Fixture f;
        c.change(f);
        EXPECT_EQ(Reject(f.Write(), c.stamp), c.error);
    }
}

// Reads the Int32 at the start of bytes.
std::int32_t FirstInt32(const std::string& bytes) {
    std::int32_t v = 0;
    // Copies the first four bytes in host order; the file stores them low byte first.
    std::memcpy(&v, bytes.data(), 4);
    return v;
}

TEST(ProjectFolder, ConvertsOlderFilesAndStampsTheFolder) {
    qeltest::TempDir dir;
    const fs::path& folder = dir.path();
    // A folder with no stamp file reads as 0, and so does a stamp file of only two bytes.
    EXPECT_EQ(qel::ProjectFormatStamp(folder.string()), 0);
    qeltest::WriteFileBytes(folder / "Projects.QEL", "\x02\x00");
    EXPECT_EQ(qel::ProjectFormatStamp(folder.string()), 0) << "a stamp of two bytes";
    qeltest::WriteFileBytes(folder / "Projects.QEL", std::string("\x02\x00\x00\x00", 4));
    ASSERT_EQ(qel::ProjectFormatStamp(folder.string()), 2);

    Fixture v2;
    v2.Version = 2;
    qeltest::WriteFileBytes(folder / "b.prj", v2.Write());
    v2.Matrix = 0;
    qeltest::WriteFileBytes(folder / "a.prj", v2.Write());
    // A version-2 header is 45 bytes (9 + 11 + 16 + 3 + 4 + 2), so a cut at 48 ends 3 bytes into
    // the MasterWord count, inside the search lists.
    const std::string broken = v2.Write().substr(0, 48);  // the header and a little more
    qeltest::WriteFileBytes(folder / "c.prj", broken);
    qeltest::WriteFileBytes(folder / "notes.txt", "kept");

    // The folder is stamped 2, so each .prj file is converted to format 4 and the folder is
    // stamped 4; other files stay untouched.
    const qel::ProjectConversion done = qel::UpdateProjects(folder.string(), 4);
    EXPECT_TRUE(done.Ran);
    // Names come back sorted. The file that fails keeps its bytes and is listed with its error.
    EXPECT_EQ(done.Converted, (std::vector<std::string>{"a.prj", "b.prj"}));
    EXPECT_EQ(done.Failed,
              (std::vector<std::string>{"c.prj: the file ends inside the search lists"}));
    EXPECT_EQ(qeltest::ReadFileBytes(folder / "c.prj"), broken);
    EXPECT_EQ(qeltest::ReadFileBytes(folder / "notes.txt"), "kept");
    EXPECT_EQ(qeltest::ReadFileBytes(folder / "Projects.QEL"), std::string("\x04\x00\x00\x00", 4));
    ASSERT_EQ(qel::ProjectFormatStamp(folder.string()), 4);

    for (const char* name : {"a.prj", "b.prj"}) {
        const std::string bytes = qeltest::ReadFileBytes(folder / name);
        EXPECT_EQ(FirstInt32(bytes), 4) << name;
        qel::ProjectData p;
        std::string error;
        ASSERT_TRUE(qel::LoadProjectFile((folder / name).string(), 4, p, error)) << error;
        EXPECT_EQ(p.BookName, "TORAH");
        EXPECT_EQ(p.CurrentTranslation, 3);
        // Fields that format 2 lacks read as false after conversion, while sharing letters keeps
        // its stored 1.
        EXPECT_FALSE(p.DisableF2InRows);
        EXPECT_FALSE(p.DisableSkipOne);
        EXPECT_TRUE(p.DisableSharingLetters);
    }
    // Under stamp 4 there is nothing to convert, so a second call does not run.
    EXPECT_EQ(qel::UpdateProjects(folder.string(), 4).Ran, false);

    // A conversion stopped after its first file: that file is in format 4 under the old
    // stamp, and the next start counts it as done, not as a file it could not update.
    qeltest::WriteFileBytes(folder / "Projects.QEL", std::string("\x02\x00\x00\x00", 4));
    const std::string converted = qeltest::ReadFileBytes(folder / "a.prj");
    qeltest::WriteFileBytes(folder / "b.prj", v2.Write());
    fs::remove(folder / "c.prj");
    // a.prj is already in format 4; it is counted as converted and its bytes stay as they were.
    const qel::ProjectConversion resumed = qel::UpdateProjects(folder.string(), 4);
    EXPECT_EQ(resumed.Converted, (std::vector<std::string>{"a.prj", "b.prj"}));
    // Failed is indexed only when the check fails, which is when it has an entry.
    EXPECT_TRUE(resumed.Failed.empty()) << resumed.Failed[0];
    EXPECT_EQ(qeltest::ReadFileBytes(folder / "a.prj"), converted);
    EXPECT_EQ(FirstInt32(qeltest::ReadFileBytes(folder / "b.prj")), 4);
    qeltest::WriteFileBytes(folder / "c.prj", broken);

    qel::ProjectData p;
    std::string error;
    EXPECT_FALSE(qel::LoadProjectFile((folder / "c.prj").string(), 2, p, error));
    // Load errors are prefixed with the file's path.
    EXPECT_EQ(error, (folder / "c.prj").string() + ": the file ends inside the search lists");
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ProjectFolder, WhatCannotBeAProjectIsRefusedUnread) {
    qeltest::TempDir dir;
    const fs::path fifo = dir.path() / "pipe.prj";
    // Opening a pipe for reading waits for a writer, so the load must refuse it by its type before
    // reading.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path sparse = dir.path() / "huge.prj";
    qeltest::WriteFileBytes(sparse, Fixture{}.Write());
    // The file grows to 3 GiB (3221225472 bytes) without data being written, far past the
    // 16777216-byte limit in the message.
    fs::resize_file(sparse, std::uint64_t{3} << 30);
    const std::pair<fs::path, std::string> cases[] = {
        {fifo, "not a regular file"},
        {sparse, "3221225472 bytes, more than such a file can hold (16777216)"},
    };
    for (const auto& [path, fault] : cases) {
        qel::ProjectData p;
        std::string error;
        EXPECT_FALSE(qel::LoadProjectFile(path.string(), 4, p, error));
        EXPECT_EQ(error, path.string() + ": cannot read it: " + fault);
    }
    // A stamp that is a pipe reads as no stamp, without waiting for a writer.
    ASSERT_EQ(::mkfifo((dir.path() / qel::kProjectStampName).c_str(), 0600), 0);
    EXPECT_EQ(qel::ProjectFormatStamp(dir.path().string()), 0);
}

TEST(ProjectFolder, AFailedSaveLeavesThePreviousFileWhole) {
    qeltest::TempDir dir;
    const fs::path file = dir.path() / "x.prj";
    const std::string previous = Fixture{}.Write();
    qeltest::WriteFileBytes(file, previous);
    qel::ProjectData replacement;
    std::string error;

    // The name is taken by a folder: the rename fails and the temporary file goes.
    fs::create_directory(dir.path() / "taken.prj");
    // A folder named taken.prj stands where the file should go. The listing afterwards shows that
    // no temporary file was left behind.
    EXPECT_FALSE(qel::SaveProjectFile((dir.path() / "taken.prj").string(), replacement, error));
    EXPECT_NE(error.find("taken.prj"), std::string::npos) << error;
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"taken.prj", "x.prj"}));

    // Root ignores a folder's missing write permission, so this half cannot be tested as root.
    if (geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    error.clear();
    const bool saved = qel::SaveProjectFile(file.string(), replacement, error);
    // Permissions are restored right after the save and before any check, so the folder can be
    // removed whatever the checks find.
    chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    // The old bytes are intact and no temporary file remains.
    EXPECT_EQ(qeltest::ReadFileBytes(file), previous);
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"taken.prj", "x.prj"}));
}

TEST(ProjectSession, ApplyFillsTheSearchAndCaptureGivesItBack) {
    const qel::ProjectData project = Parse(Fixture{}.Write(), 4);
    qel::Session session;
    // These flags start true so the test can show ApplyProject clearing them.
    session.Matrix.MatricesAvailable = true;
    session.Search.ElsResultsCurrent = true;
    session.MatrixParams.F2Auto = true;
    qel::ApplyProject(project, session);

    const qel::SearchState& search = session.Search;
    EXPECT_FALSE(search.ElsResultsCurrent);
    EXPECT_FALSE(session.Matrix.MatricesAvailable);
    ASSERT_EQ(search.MasterWordCount, 1);
    EXPECT_EQ(search.SlaveWordCounts, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(search.AndSlaveWordCounts, (std::vector<std::int32_t>{0, 1}));
    ASSERT_EQ(search.SearchLists[1].size(), 3u);
    const qel::T_SL_PLS& master = search.SearchLists[1][0];
    const qel::T_SL_PLS& aaron = search.SearchLists[1][1];
    const qel::T_SL_PLS& aba = search.SearchLists[1][2];
    // LetterCount counts the term's bytes, three and four here.
    EXPECT_EQ(master.LetterCount, 3);
    EXPECT_EQ(aaron.LetterCount, 4);
    EXPECT_FALSE(master.IsPalindrome);
    EXPECT_TRUE(aba.IsPalindrome);
    // Genesis has 78064 letters: the default range of משה is ±39031, of אהרן ±26021.
    EXPECT_FALSE(master.DefaultRange);
    qel::ProjectData defaults = project;
    defaults.Lists[1][0].FromSkip = -39031;
    defaults.Lists[1][0].ToSkip = 39031;
    qel::Session other;
    qel::ApplyProject(defaults, other);
    // A range stored exactly at ±39031 counts as the default.
    EXPECT_TRUE(other.Search.SearchLists[1][0].DefaultRange);

    // An ELS-mode SlaveWord carries its plain slot with the f² limit and no perturbed slots.
    // In PLS mode every SlaveWord slot carries its perturbation and the f² limit; the
    // MasterWord's do not.
    for (const qel::T_SL_PLS* e : {&aaron, &aba}) {
        EXPECT_EQ(e->Slots[qel::kPlainSlot].F2Limit, 7.5L);
        EXPECT_FALSE(e->Slots.HasPerturbed());
    }
    qel::ProjectData pls = project;
    // Every word, the MasterWord included, is set to PLS mode.
    for (qel::T_SL_PLS& e : pls.Lists[1]) e.Mode = 1;
    qel::Session plsSession;
    qel::ApplyProject(pls, plsSession);
    const auto& plsList = plsSession.Search.SearchLists[1];
    // Each of the 125 offsets in −2..2 on three axes maps to its own slot through SlotOf.
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dz = -2; dz <= 2; ++dz) {
                const auto s = static_cast<std::size_t>(qel::SlotOf(dx, dy, dz));
                for (const qel::T_SL_PLS* e : {&plsList[1], &plsList[2]}) {
                    EXPECT_EQ(e->Slots[s].PerturbX, dx);
                    EXPECT_EQ(e->Slots[s].PerturbY, dy);
                    EXPECT_EQ(e->Slots[s].PerturbZ, dz);
                    EXPECT_EQ(e->Slots[s].F2Limit, 7.5L);
                }
                // The MasterWord's slots carry no f² limit even in PLS mode.
                EXPECT_EQ(plsList[0].Slots[s].F2Limit, 0.0L);
            }
        }
    }
    EXPECT_FALSE(master.Slots.HasPerturbed());

    const qel::MatrixParameters& params = session.MatrixParams;
    EXPECT_EQ(params.Columns, 12);  // 12.5 rounds to the even neighbour
    EXPECT_EQ(params.Rows, 40);
    EXPECT_EQ(params.Split, 2);
    EXPECT_EQ(params.F2, 7.5L);
    EXPECT_FALSE(params.F2Auto);
    EXPECT_FALSE(params.L2Auto);
    EXPECT_TRUE(params.DisableF2InRows);
    EXPECT_TRUE(params.DisableSharingLetters);
    EXPECT_TRUE(params.DisableSkipOne);
    EXPECT_FALSE(params.ToroidalMatrix);
    EXPECT_EQ(session.Settings.TranslitScheme, 0);
    EXPECT_TRUE(session.Settings.KeyboardHebrew);
    EXPECT_FALSE(session.Settings.ReverseHebrewWords);
    EXPECT_TRUE(session.Settings.ReverseHebrewWordsDictionary);

    // Out-of-bounds spin values are held at their bounds.
    qel::ProjectData wild = project;
    // These values are held at 300 columns, 1 row and a split of 10.
    wild.Columns = 1000;
    wild.Rows = -4;
    wild.Split = 11;
    qel::ApplyProject(wild, other);
    EXPECT_EQ(other.MatrixParams.Columns, 300);
    EXPECT_EQ(other.MatrixParams.Rows, 1);
    EXPECT_EQ(other.MatrixParams.Split, 10);
    // f² and l² as damaged files hold them: below 1, a flipped exponent byte, the far end of
    // the Extended range.
    const long double huge = std::numeric_limits<long double>::max();
    for (const auto& [stored, held] : std::vector<std::pair<long double, long double>>{
             {-5, 1}, {0.25L, 1}, {1e39L, qel::kSpinMaximum}, {huge, qel::kSpinMaximum}}) {
        SCOPED_TRACE(static_cast<double>(stored));
        wild.F2 = stored;
        wild.L2 = stored;
        qel::ApplyProject(wild, other);
        EXPECT_EQ(other.MatrixParams.F2, held);
        EXPECT_EQ(other.MatrixParams.L2, held);
        EXPECT_EQ(other.Search.SearchLists[1][1].Slots[63].F2Limit, held);
    }

    // Captured back (with the book and range the caller keeps), the project writes the same
    // bytes, but for the Columns the spin edit rounded.
    auto book = std::make_shared<qel::Book>();
    book->BookName = project.BookName;
    // CaptureProject takes the book name, range and translation from the session, so they are set
    // first, as the caller would.
    session.Book = book;
    session.Text.RangeName = project.RangeName;
    session.Text.RangeFirst = project.RangeFirst;
    session.Text.RangeLast = project.RangeLast;
    session.Translation.Number = project.CurrentTranslation;
    qel::ProjectData captured;
    // captured starts with the project's view, so the byte comparison does not hinge on the view.
    captured.View = project.View;
    qel::CaptureProject(session, {project.KeyboardQwerty}, captured);
    qel::ProjectData expected = project;
    // The spin edit turned Columns 12.5 into 12, so the expected bytes carry 12 too.
    expected.Columns = 12;
    EXPECT_EQ(qel::SerializeProject(captured), qel::SerializeProject(expected));

    // The keyboard layout is the window's, written as the window gives it.
    qel::CaptureProject(session, {!project.KeyboardQwerty}, captured);
    EXPECT_EQ(captured.KeyboardQwerty, !project.KeyboardQwerty);
}

}  // namespace
