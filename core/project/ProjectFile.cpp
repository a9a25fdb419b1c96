/*
 * Reads and writes project files: a little-endian byte layout holding the book and range, keyboard
 * and transliteration settings, the MasterWord and SlaveWord lists, the matrix parameters and,
 * unless the first MasterWord is in PLS mode, the matrix view. ParseProject reads through
 * ByteReader, whose first fault sticks, and SerializeProject writes the kProjectFormat layout
 * through ByteWriter, clamping counts to the bounds the reader checks. CaptureProject copies a
 * Session into ProjectData and ApplyProject copies one back, rebuilding derived entry fields and
 * clearing results. The folder's stamp file tells how a file's version is found, and
 * UpdateProjects rewrites every project file and then the stamp.
 */
#include "project/ProjectFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "corpus/Alphabet.h"
#include "corpus/BookFiles.h"
#include "corpus/Encoding.h"
#include "corpus/FileIO.h"
#include "matrix/MatrixStore.h"
#include "search/Expected.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// The Split spin edit's bounds; Columns and Rows take 1..kMatrixBoxCap.
constexpr std::int32_t kMaxSplit = 10;

// Little-endian fields read one after another. The first fault sticks: every later read
// returns zero, so a caller checks Failed() once a section is read.
class ByteReader {
public:
    // Keeps only a view, so the bytes must outlive the reader.
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    // The part of the file being read, named in "the file ends inside ..." faults.
    void Section(const char* name) { section_ = name; }
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // Later faults are dropped, so Error() reports the first one, which usually names the place
    // where reading went wrong.
    void Fail(const std::string& fault) {
        if (error_.empty()) error_ = fault;
    }
    // Bytes not yet read; pos_ never passes bytes_.size() because each read checks Have() first.
    std::size_t Left() const { return bytes_.size() - pos_; }

    // Reads the four bytes as unsigned and reinterprets them, so FF FF FF FF gives −1.
    std::int32_t Int32() {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Unsigned(4)));
    }
    std::int64_t Int64() { return static_cast<std::int64_t>(Unsigned(8)); }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Unsigned(1)); }
    bool Bool() { return Unsigned(1) != 0; }

    // Int32 length prefix, then that many raw bytes. The length is checked against the bytes left
    // before anything is copied, so a damaged length cannot ask for a huge string.
    std::string Text() {
        const std::int32_t n = Int32();
        if (Failed()) return {};
        if (n < 0) {
            Fail(std::string("a text in ") + section_ + " has a negative length (" +
                 std::to_string(n) + ")");
            return {};
        }
        if (static_cast<std::size_t>(n) > Left()) {
            Fail(std::string("a text in ") + section_ + " claims " + std::to_string(n) +
                 " bytes, more than the file holds");
            return {};
        }
        std::string text(bytes_.substr(pos_, static_cast<std::size_t>(n)));
        pos_ += static_cast<std::size_t>(n);
        return text;
    }

    // Ten raw bytes of an extended-precision number; name goes into the fault when the value is
    // infinite or NaN, and the bytes are consumed either way.
    long double Extended(const char* name) {
        if (!Have(10)) return 0;
        Extended10 raw{};
        std::memcpy(raw.Bytes.data(), bytes_.data() + pos_, raw.Bytes.size());
        pos_ += raw.Bytes.size();
        const long double value = raw.Value();
        if (!std::isfinite(value)) {
            Fail(std::string(name) + " is not a finite number");
            return 0;
        }
        return value;
    }

private:
    // False once any fault is set, so every later read returns zero without moving pos_.
    bool Have(std::size_t n) {
        if (Failed()) return false;
        if (Left() < n) {
            Fail(std::string("the file ends inside ") + section_);
            return false;
        }
        return true;
    }

    // Assembles n bytes low byte first: bytes 01 02 give 0x0201 = 513. Each byte goes through
    // unsigned char so a byte of 0x80 or more is not sign-extended.
    std::uint64_t Unsigned(std::size_t n) {
        if (!Have(n)) return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < n; ++i)
            value |= std::uint64_t{static_cast<unsigned char>(bytes_[pos_ + i])} << (8 * i);
        pos_ += n;
        return value;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    const char* section_ = "the header";
    std::string error_;
};

// Mirror of ByteReader: each method appends the bytes the reader method of the same name reads
// back.
class ByteWriter {
public:
    void Int32(std::int32_t v) { Put(static_cast<std::uint32_t>(v), 4); }
    void Int64(std::int64_t v) { Put(static_cast<std::uint64_t>(v), 8); }
    void Byte(std::uint8_t v) { Put(v, 1); }
    void Bool(bool v) { Put(v ? 1 : 0, 1); }
    void Text(std::string_view text) {
        // Length prefix first, as ByteReader::Text expects.
        Int32(static_cast<std::int32_t>(text.size()));
        out_.append(text);
    }
    void Extended(long double v) {
        const Extended10 raw = Extended10::From(v);
        out_.append(reinterpret_cast<const char*>(raw.Bytes.data()), raw.Bytes.size());
    }
    std::string Take() { return std::move(out_); }

private:
    // Low byte first, matching ByteReader::Unsigned.
    void Put(std::uint64_t v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    std::string out_;
};

// A missing index or a negative count reads as 0.
std::int32_t CountAt(const std::vector<std::int32_t>& counts, std::int32_t m) {
    return m >= 0 && static_cast<std::size_t>(m) < counts.size()
               ? std::max(counts[static_cast<std::size_t>(m)], 0)
               : 0;
}

// Out-of-range indexes return a shared default entry, so the writer emits an empty entry where the
// lists are short.
const T_SL_PLS& EntryAt(const ProjectData& p, std::int32_t m, std::int32_t j) {
    static const T_SL_PLS kEmpty;
    const auto mi = static_cast<std::size_t>(m);
    const auto ji = static_cast<std::size_t>(j);
    return mi < p.Lists.size() && ji < p.Lists[mi].size() ? p.Lists[mi][ji] : kEmpty;
}

std::int32_t MasterWordsOf(const ProjectData& p) {
    return std::clamp(p.MasterWordCount, 0, kMaxMasterWords);
}

// Entry 0 of MasterWord 1 in mode 1 (PLS). Both the parser and the writer use this test to decide
// whether a matrix section exists, so the two agree.
bool FirstMasterWordIsPls(const ProjectData& p) {
    return MasterWordsOf(p) >= 1 && EntryAt(p, 1, 0).Mode == 1;
}

// The ten stored fields of an entry, in a fresh record.
T_SL_PLS StoredFields(const T_SL_PLS& from) {
    T_SL_PLS e;
    e.Transliteration = from.Transliteration;
    e.HebrewText = from.HebrewText;
    e.Translation = from.Translation;
    e.TermLetters = from.TermLetters;
    e.FromSkip = from.FromSkip;
    e.ToSkip = from.ToSkip;
    e.Mode = from.Mode;
    e.Toroidal = from.Toroidal;
    e.AndOr = from.AndOr;
    e.Expected = from.Expected;
    return e;
}

// Field order must match WriteEntry exactly. m and j only name the entry in the fault.
T_SL_PLS ReadEntry(ByteReader& in, std::int32_t m, std::int32_t j) {
    T_SL_PLS e;
    e.Transliteration = in.Text();
    e.HebrewText = in.Text();
    e.Translation = in.Text();
    e.TermLetters = in.Text();
    e.FromSkip = in.Int32();
    e.ToSkip = in.Int32();
    e.Mode = in.Byte();
    e.Toroidal = in.Bool();
    e.AndOr = in.Bool();
    e.Expected = in.Int32();
    if (!in.Failed() && e.Mode != 0 && e.Mode != 1) {
        in.Fail("MasterWord " + std::to_string(m) + ", word " + std::to_string(j) + ": mode " +
                std::to_string(e.Mode) + " is neither ELS (0) nor PLS (1)");
    }
    return e;
}

void WriteEntry(ByteWriter& out, const T_SL_PLS& e) {
    out.Text(e.Transliteration);
    out.Text(e.HebrewText);
    out.Text(e.Translation);
    out.Text(e.TermLetters);
    out.Int32(e.FromSkip);
    out.Int32(e.ToSkip);
    out.Byte(static_cast<std::uint8_t>(e.Mode));
    out.Bool(e.Toroidal);
    out.Bool(e.AndOr);
    out.Int32(e.Expected);
}

// Fields 12 to 15.
void ReadLists(ByteReader& in, ProjectData& p) {
    // Every count is read and checked before any entry, matching the writer, which emits all
    // counts first.
    in.Section("the search lists");
    const std::int32_t masters = in.Int32();
    const std::int32_t andMasters = in.Int32();
    if (in.Failed()) return;
    if (masters < 0)
        return in.Fail("the MasterWord count " + std::to_string(masters) + " is negative");
    if (masters > kMaxMasterWords) {
        return in.Fail(std::to_string(masters) + " MasterWords are more than " +
                       std::to_string(kMaxMasterWords));
    }
    if (andMasters < 0 || andMasters > masters) {
        return in.Fail("the \"and\" MasterWord count " + std::to_string(andMasters) +
                       " is outside 0.." + std::to_string(masters));
    }
    p.MasterWordCount = masters;
    p.AndMasterWordCount = andMasters;
    // Index 0 is unused; MasterWord m lives at index m.
    p.SlaveWordCounts.assign(static_cast<std::size_t>(masters) + 1, 0);
    p.AndSlaveWordCounts.assign(static_cast<std::size_t>(masters) + 1, 0);
    for (std::int32_t m = 1; m <= masters; ++m) {
        const std::int32_t slaves = in.Int32();
        const std::int32_t andSlaves = in.Int32();
        if (in.Failed()) return;
        const std::string who = "MasterWord " + std::to_string(m);
        if (slaves < 0 || slaves > kMaxSlaveWords) {
            return in.Fail(who + " has " + std::to_string(slaves) + " SlaveWords, outside 0.." +
                           std::to_string(kMaxSlaveWords));
        }
        if (andSlaves < 0 || andSlaves > slaves) {
            return in.Fail(who + ": the \"and\" SlaveWord count " + std::to_string(andSlaves) +
                           " is outside 0.." + std::to_string(slaves));
        }
        p.SlaveWordCounts[static_cast<std::size_t>(m)] = slaves;
        p.AndSlaveWordCounts[static_cast<std::size_t>(m)] = andSlaves;
    }
    p.Lists.assign(static_cast<std::size_t>(masters) + 1, {});
    // Each MasterWord's list holds slaves + 1 entries, j = 0..slaves: 3 SlaveWords give 4 entries.
    for (std::int32_t m = 1; m <= masters; ++m) {
        std::vector<T_SL_PLS>& list = p.Lists[static_cast<std::size_t>(m)];
        const std::int32_t slaves = p.SlaveWordCounts[static_cast<std::size_t>(m)];
        for (std::int32_t j = 0; j <= slaves; ++j) {
            list.push_back(ReadEntry(in, m, j));
            // Stops at the first bad entry so no more is read past a fault.
            if (in.Failed()) return;
        }
    }
}

// Field 25, after the check that it is there at all.
void ReadMatrixSection(ByteReader& in, ProjectData& p) {
    // A matrix number of 0 means no view and ends the section; SerializeProject writes exactly
    // that when it leaves the view out.
    in.Section("the matrix section");
    ProjectMatrixView& v = p.View;
    v = ProjectMatrixView{};
    v.CurrentMatrix = in.Int32();
    if (in.Failed() || v.CurrentMatrix == 0) return;
    if (v.CurrentMatrix < 0) {
        return in.Fail("the matrix number " + std::to_string(v.CurrentMatrix) + " is negative");
    }
    v.CurrentMasterWord = in.Int32();
    if (in.Failed()) return;
    // Checked against the count ReadLists stored, which also keeps the SlaveWordCounts index below
    // in range.
    if (v.CurrentMasterWord < 1 || v.CurrentMasterWord > p.MasterWordCount) {
        return in.Fail("the matrix's MasterWord " + std::to_string(v.CurrentMasterWord) +
                       " is outside 1.." + std::to_string(p.MasterWordCount));
    }
    v.MatrixColour = in.Int32();
    // One colour pair per entry of that MasterWord's list, the MasterWord and its SlaveWords.
    const std::int32_t pairs = p.SlaveWordCounts[static_cast<std::size_t>(v.CurrentMasterWord)] + 1;
    v.Colours.resize(static_cast<std::size_t>(pairs));
    // Reads go on after a fault and yield zeros; ParseProject checks Failed() afterwards.
    for (ProjectColours& c : v.Colours) {
        c.CellColour = in.Int32();
        c.FontColour = in.Int32();
    }
    v.TopRow = in.Int32();
    v.LeftCol = in.Int32();
    v.Col = in.Int32();
    v.Row = in.Int32();
    v.Title = in.Text();
    v.Author = in.Text();
    v.PageIndex = in.Int32();
}

std::string FileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

// Reads and parses path; fault says what went wrong without naming the file.
bool ReadProject(const std::string& path, std::int32_t stamp, ProjectData& out,
                 std::string& fault) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, fault, kMaxProjectFileSize)) {
        // ReadWholeFile's text is "cannot read PATH: reason"; keep the reason.
        const std::string head = "cannot read " + path + ": ";
        // LoadProjectFile and UpdateProjects put the path or name in front of the fault
        // themselves, so the path is cut out here to keep it from appearing twice.
        if (fault.compare(0, head.size(), head) == 0)
            fault = "cannot read it: " + fault.substr(head.size());
        return false;
    }
    return ParseProject(bytes, stamp, out, fault);
}

// The four bytes of the stamp file.
std::string Int32Bytes(std::int32_t value) {
    ByteWriter w;
    w.Int32(value);
    return w.Take();
}

}  // namespace

// Parses into a local copy, so out is left as it was when parsing fails.
bool ParseProject(std::string_view bytes, std::int32_t stamp, ProjectData& out,
                  std::string& error) {
    ByteReader in(bytes);
    ProjectData p;
    // Only stamps of 3 or more mean the file starts with a version field; stamp 1 is read as
    // version 1, and any other stamp, 0 included, as version 2.
    std::int32_t version = stamp == 1 ? 1 : 2;
    if (stamp >= 3) {
        version = in.Int32();
        if (!in.Failed() && (version < 1 || version > kProjectFormat)) {
            in.Fail("unknown format version " + std::to_string(version));
        }
    }
    p.Version = version;
    // Reads go on after a version fault and return empty values; the error kept is still the first
    // one.
    p.BookName = in.Text();
    // The book name is looked up as a file of the books folder; a path would lead elsewhere.
    // An empty name is a project made without a book, which no books folder holds.
    if (!in.Failed() && !p.BookName.empty() && !IsValidStem(p.BookName)) {
        in.Fail("the book name \"" + EscapeControlBytes(p.BookName) +
                "\" is not a book's file name");
    }
    p.RangeName = in.Text();
    p.RangeFirst = in.Int64();
    p.RangeLast = in.Int64();
    p.KeyboardQwerty = in.Bool();
    p.SchemeMC = in.Bool();
    p.KeyboardHebrew = in.Bool();
    // Version 1 stores a flag where later versions store the translation number.
    if (version == 1) {
        (void)in.Bool();  // the first format kept a flag here; the first translation is taken
        p.CurrentTranslation = 1;
    } else {
        p.CurrentTranslation = in.Int32();
    }
    p.ReverseHebrewWords = in.Bool();
    p.ReverseHebrewWordsDictionary = in.Bool();
    // ReadLists is skipped after a fault so its checks do not run on zeros.
    if (!in.Failed()) ReadLists(in, p);

    in.Section("the matrix parameters");
    p.Columns = in.Extended("Columns");
    p.Rows = in.Extended("Rows");
    p.Split = in.Extended("Split");
    p.F2 = in.Extended("f²");
    p.L2 = in.Extended("l²");
    // Version 4 added the f² in rows flag and version 3 the skip-one flag; older files take false.
    p.DisableF2InRows = version >= 4 ? in.Bool() : false;
    p.DisableSharingLetters = in.Bool();
    p.DisableSkipOne = version >= 3 ? in.Bool() : false;
    p.ToroidalMatrix = in.Bool();

    // Worked out from the lists just read, so it needs ReadLists to have filled them.
    p.HasMatrixSection = !FirstMasterWordIsPls(p);
    if (p.HasMatrixSection && !in.Failed()) ReadMatrixSection(in, p);
    // Leftover bytes are a fault, so a file read with the wrong layout seldom passes;
    // UpdateProjects relies on that when it retries with the target layout.
    if (!in.Failed() && in.Left() > 0) {
        in.Fail(std::to_string(in.Left()) + " bytes follow the end of the project");
    }
    if (in.Failed()) {
        error = in.Error();
        return false;
    }
    out = std::move(p);
    return true;
}

// Always writes the kProjectFormat layout with its version field, which a reader takes only under
// a stamp of 3 or more.
std::string SerializeProject(const ProjectData& p) {
    ByteWriter w;
    w.Int32(kProjectFormat);
    w.Text(p.BookName);
    w.Text(p.RangeName);
    w.Int64(p.RangeFirst);
    w.Int64(p.RangeLast);
    w.Bool(p.KeyboardQwerty);
    w.Bool(p.SchemeMC);
    w.Bool(p.KeyboardHebrew);
    w.Int32(p.CurrentTranslation);
    w.Bool(p.ReverseHebrewWords);
    w.Bool(p.ReverseHebrewWordsDictionary);

    const std::int32_t masters = MasterWordsOf(p);
    w.Int32(masters);
    // Counts are clamped to the bounds ReadLists enforces, so a written file passes its checks.
    w.Int32(std::clamp(p.AndMasterWordCount, 0, masters));
    for (std::int32_t m = 1; m <= masters; ++m) {
        const std::int32_t slaves = std::min(CountAt(p.SlaveWordCounts, m), kMaxSlaveWords);
        w.Int32(slaves);
        w.Int32(std::min(CountAt(p.AndSlaveWordCounts, m), slaves));
    }
    // Entries follow all counts, as ReadLists reads them.
    for (std::int32_t m = 1; m <= masters; ++m) {
        const std::int32_t slaves = std::min(CountAt(p.SlaveWordCounts, m), kMaxSlaveWords);
        for (std::int32_t j = 0; j <= slaves; ++j) WriteEntry(w, EntryAt(p, m, j));
    }

    w.Extended(p.Columns);
    w.Extended(p.Rows);
    w.Extended(p.Split);
    w.Extended(p.F2);
    w.Extended(p.L2);
    w.Bool(p.DisableF2InRows);
    w.Bool(p.DisableSharingLetters);
    w.Bool(p.DisableSkipOne);
    w.Bool(p.ToroidalMatrix);

    // No matrix section at all, not even the 0 marker, as ParseProject expects for a PLS first
    // MasterWord.
    if (FirstMasterWordIsPls(p)) return w.Take();
    const ProjectMatrixView& v = p.View;
    // A view that names no MasterWord of the lists cannot be read back: it is left out.
    if (v.CurrentMatrix <= 0 || v.CurrentMasterWord < 1 || v.CurrentMasterWord > masters) {
        // Read back as no view.
        w.Int32(0);
        return w.Take();
    }
    w.Int32(v.CurrentMatrix);
    w.Int32(v.CurrentMasterWord);
    w.Int32(v.MatrixColour);
    // The same slaves + 1 colour pairs ReadMatrixSection reads; pairs the view lacks are written
    // as defaults.
    const std::int32_t slaves =
        std::min(CountAt(p.SlaveWordCounts, v.CurrentMasterWord), kMaxSlaveWords);
    for (std::int32_t k = 0; k <= slaves; ++k) {
        const ProjectColours c = static_cast<std::size_t>(k) < v.Colours.size()
                                     ? v.Colours[static_cast<std::size_t>(k)]
                                     : ProjectColours{};
        w.Int32(c.CellColour);
        w.Int32(c.FontColour);
    }
    w.Int32(v.TopRow);
    w.Int32(v.LeftCol);
    w.Int32(v.Col);
    w.Int32(v.Row);
    w.Text(v.Title);
    w.Text(v.Author);
    w.Int32(v.PageIndex);
    return w.Take();
}

// Fills everything but the view, which stays as the caller left it in project. session.Book must
// be set.
void CaptureProject(const Session& session, const ProjectWindowSettings& window,
                    ProjectData& project) {
    const Text& text = session.Text;
    const SearchState& search = session.Search;
    const SessionSettings& settings = session.Settings;
    const MatrixParameters& params = session.MatrixParams;

    project.Version = kProjectFormat;
    project.BookName = session.Book->BookName;
    project.RangeName = text.RangeName;
    project.RangeFirst = text.RangeFirst;
    project.RangeLast = text.RangeLast;
    project.KeyboardQwerty = window.KeyboardQwerty;
    project.SchemeMC = settings.TranslitScheme == SchemeMC;
    project.KeyboardHebrew = settings.KeyboardHebrew;
    project.CurrentTranslation = session.Translation.Number;
    project.ReverseHebrewWords = settings.ReverseHebrewWords;
    project.ReverseHebrewWordsDictionary = settings.ReverseHebrewWordsDictionary;

    // Clamped here so the lists match the bounds SerializeProject writes.
    const std::int32_t masters = std::clamp(search.MasterWordCount, 0, kMaxMasterWords);
    project.MasterWordCount = masters;
    project.AndMasterWordCount = std::clamp(search.AndMasterWordCount, 0, masters);
    project.SlaveWordCounts.assign(static_cast<std::size_t>(masters) + 1, 0);
    project.AndSlaveWordCounts.assign(static_cast<std::size_t>(masters) + 1, 0);
    project.Lists.assign(static_cast<std::size_t>(masters) + 1, {});
    for (std::int32_t m = 1; m <= masters; ++m) {
        const auto mi = static_cast<std::size_t>(m);
        const std::vector<T_SL_PLS>* list =
            mi < search.SearchLists.size() ? &search.SearchLists[mi] : nullptr;
        const std::int32_t slaves = std::min(CountAt(search.SlaveWordCounts, m), kMaxSlaveWords);
        project.SlaveWordCounts[mi] = slaves;
        project.AndSlaveWordCounts[mi] = std::min(CountAt(search.AndSlaveWordCounts, m), slaves);
        for (std::int32_t j = 0; j <= slaves; ++j) {
            const auto ji = static_cast<std::size_t>(j);
            // Short or missing lists are padded with empty entries, so each list holds slaves + 1.
            project.Lists[mi].push_back(
                list != nullptr && ji < list->size() ? StoredFields((*list)[ji]) : T_SL_PLS{});
        }
    }

    project.Columns = params.Columns;
    project.Rows = params.Rows;
    project.Split = params.Split;
    project.F2 = params.F2;
    project.L2 = params.L2;
    project.DisableF2InRows = params.DisableF2InRows;
    project.DisableSharingLetters = params.DisableSharingLetters;
    project.DisableSkipOne = params.DisableSkipOne;
    project.ToroidalMatrix = params.ToroidalMatrix;
    project.HasMatrixSection = !FirstMasterWordIsPls(project);
}

// Counts, numbers and flags from the file are clamped into the ranges the session holds, derived
// entry fields are rebuilt, and earlier search and matrix results are cleared.
void ApplyProject(const ProjectData& project, Session& session) {
    // The f² and l² spin edits hold 1..kSpinMaximum; a damaged file holds anything.
    const long double f2 = std::clamp(project.F2, 1.0L, kSpinMaximum);
    const long double l2 = std::clamp(project.L2, 1.0L, kSpinMaximum);
    SessionSettings& settings = session.Settings;
    settings.TranslitScheme = project.SchemeMC ? SchemeMC : SchemeCO;
    settings.KeyboardHebrew = project.KeyboardHebrew;
    settings.ReverseHebrewWords = project.ReverseHebrewWords;
    settings.ReverseHebrewWordsDictionary = project.ReverseHebrewWordsDictionary;

    // The default-range flags are worked out on the project's range; a project without one
    // takes the whole book the caller opened.
    std::int32_t textLength = session.Text.TextLength;
    // A range of 0..0 counts as none. RangeFirst 100 and RangeLast 199 give 100; a reversed range,
    // such as 200..100, gives −99, clamped to 0. The sum is taken in long double so extreme values
    // cannot overflow.
    if (project.RangeFirst != 0 || project.RangeLast != 0) {
        const long double length =
            static_cast<long double>(project.RangeLast) - project.RangeFirst + 1;
        textLength = static_cast<std::int32_t>(
            std::clamp<long double>(length, 0, std::numeric_limits<std::int32_t>::max()));
    }

    SearchState& search = session.Search;
    const std::int32_t masters = MasterWordsOf(project);
    search.SearchLists.assign(static_cast<std::size_t>(masters) + 1, {});
    search.MasterWordCount = masters;
    search.AndMasterWordCount = std::clamp(project.AndMasterWordCount, 0, masters);
    search.SlaveWordCounts.assign(static_cast<std::size_t>(masters) + 1, 0);
    search.AndSlaveWordCounts.assign(static_cast<std::size_t>(masters) + 1, 0);
    for (std::int32_t m = 1; m <= masters; ++m) {
        const auto mi = static_cast<std::size_t>(m);
        const std::int32_t slaves = std::min(CountAt(project.SlaveWordCounts, m), kMaxSlaveWords);
        search.SlaveWordCounts[mi] = slaves;
        search.AndSlaveWordCounts[mi] = std::min(CountAt(project.AndSlaveWordCounts, m), slaves);
        std::vector<T_SL_PLS>& list = search.SearchLists[mi];
        list.reserve(static_cast<std::size_t>(slaves) + 1);
        for (std::int32_t j = 0; j <= slaves; ++j) {
            T_SL_PLS e = StoredFields(EntryAt(project, m, j));
            // Fields a file does not store are worked out from the term: "ABA" has LetterCount 3
            // and is a palindrome.
            e.LetterCount = static_cast<std::int32_t>(e.TermLetters.size());
            e.IsPalindrome =
                std::equal(e.TermLetters.begin(), e.TermLetters.end(), e.TermLetters.rbegin());
            e.DefaultRange =
                IsDefaultRange(textLength, e.TermLetters, e.FromSkip, e.Toroidal, e.ToSkip);
            e.Found = 0;
            e.Time = 0;
            // Only SlaveWords (j ≥ 1) get slots; entry 0 keeps default ones.
            if (j >= 1) {
                // An ELS-mode SlaveWord carries only its plain slot; a PLS one all 125.
                const int reach = e.Mode == 0 ? 0 : 2;
                for (int dx = -reach; dx <= reach; ++dx) {
                    for (int dy = -reach; dy <= reach; ++dy) {
                        for (int dz = -reach; dz <= reach; ++dz) {
                            T_SL_pELS& slot = e.Slots[static_cast<std::size_t>(SlotOf(dx, dy, dz))];
                            slot.PerturbX = dx;
                            slot.PerturbY = dy;
                            slot.PerturbZ = dz;
                            slot.F2Limit = f2;
                        }
                    }
                }
            }
            list.push_back(std::move(e));
        }
    }
    // Results and totals of the old lists no longer apply.
    search.ElsResultsCurrent = false;
    search.ElsSearchArmed = false;
    search.ElsFoundTotal = 0;
    search.SearchTimeTotal = 0;

    // The spin edits keep their values within their bounds.
    MatrixParameters& params = session.MatrixParams;
    // Stored as extended numbers; rounded and kept at 1 or more, Split within 1..kMaxSplit.
    params.SetColumns(std::max(RoundToInt32(project.Columns), 1));
    params.SetRows(std::max(RoundToInt32(project.Rows), 1));
    params.Split = std::clamp(RoundToInt32(project.Split), 1, kMaxSplit);
    params.F2 = f2;
    params.L2 = l2;
    params.F2Auto = false;
    params.L2Auto = false;
    params.DisableF2InRows = project.DisableF2InRows;
    params.DisableSharingLetters = project.DisableSharingLetters;
    params.DisableSkipOne = project.DisableSkipOne;
    params.ToroidalMatrix = project.ToroidalMatrix;

    // A matrix built for the old lists must not stay on show.
    ClearMatrixResults(session.Matrix);
}

// booksFolder is joined by plain concatenation, so it must end in a separator. File system errors
// land in ec and count as the book being absent.
bool ProjectBookPresent(const std::string& booksFolder, const ProjectData& project,
                        std::string& error) {
    std::error_code ec;
    if (IsValidStem(project.BookName) &&
        fs::is_regular_file(booksFolder + project.BookName + ".Book", ec))
        return true;
    error = "The book " + EscapeControlBytes(project.BookName) + " is not in the books folder " +
            booksFolder;
    return false;
}

// Returns 0 when the stamp file cannot be read or holds fewer than four bytes; only its first four
// bytes count.
std::int32_t ProjectFormatStamp(const std::string& projectsFolder) {
    std::string bytes;
    std::string error;
    if (!ReadWholeFile((fs::path(projectsFolder) / kProjectStampName).string(), bytes, error,
                       kMaxProjectFileSize) ||
        bytes.size() < 4) {
        return 0;
    }
    ByteReader in(bytes);
    return in.Int32();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    // sync is requested, so the file is written through before the call returns.
    return WriteFileAtomic(path, bytes, error, /*sync=*/true);
}

bool LoadProjectFile(const std::string& path, std::int32_t stamp, ProjectData& out,
                     std::string& error) {
    std::string fault;
    if (ReadProject(path, stamp, out, fault)) return true;
    // The path leads the message, since ReadProject's fault does not name the file.
    error = path + ": " + fault;
    return false;
}

bool SaveProjectFile(const std::string& path, const ProjectData& project, std::string& error) {
    return WriteFileAtomically(path, SerializeProject(project), error);
}

// Returns at once, with Ran false, when the stamp already equals target. Otherwise each project
// file is read under the old stamp and written back in the current layout, and the stamp is
// written last.
ProjectConversion UpdateProjects(const std::string& projectsFolder, std::int32_t target) {
    ProjectConversion result;
    const std::int32_t stamp = ProjectFormatStamp(projectsFolder);
    if (stamp == target) return result;
    result.Ran = true;

    std::vector<std::string> names;
    std::error_code ec;
    // The error_code form of iteration: an unreadable folder or entry ends the listing instead of
    // throwing.
    for (fs::directory_iterator it(projectsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        std::error_code typeError;
        // A file whose type cannot be found is left out.
        if (file.extension() == kProjectExtension && it->is_regular_file(typeError))
            names.push_back(file.filename().string());
    }
    // Sorted, so files are handled and reported in a fixed order.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string path = (fs::path(projectsFolder) / name).string();
        ProjectData project;
        std::string fault;
        if (!ReadProject(path, stamp, project, fault)) {
            // A conversion that was stopped has left the files it did in the target format
            // under the old stamp: such a file is done already.
            std::string ignored;
            // A file that reads under the target layout is counted as converted without being
            // written again.
            if (ReadProject(path, target, project, ignored)) {
                result.Converted.push_back(name);
            } else {
                result.Failed.push_back(name + ": " + fault);
            }
            continue;
        }
        // Written atomically, so a failed write leaves the file as it was.
        if (!WriteFileAtomically(path, SerializeProject(project), fault)) {
            result.Failed.push_back(name + ": " + fault);
            continue;
        }
        result.Converted.push_back(name);
    }

    std::string fault;
    const std::string stampPath = (fs::path(projectsFolder) / kProjectStampName).string();
    // Written even when some files failed, so a later call with the same target does not retry
    // them.
    if (!WriteFileAtomically(stampPath, Int32Bytes(target), fault))
        result.Failed.push_back(FileNameOf(stampPath) + ": " + fault);
    return result;
}

}  // namespace qel
