/*
 * Reads a project file, then reopens it on its book: every file-dependent step (book presence,
 * book files, range, translation, term check) is done on local copies, and any failure there
 * returns through `fail` with the session untouched. Only after all of them succeed are the book,
 * translation and text moved into the session. The front end's ReopenSteps hooks are then called
 * in a fixed order: BookOpened, ProjectApplied, SearchAllowed, Search. After a complete search,
 * the kept matrix's stored colours are laid back onto the matching found matrix.
 */
#include "project/ProjectReopen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "corpus/Alphabet.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/Encoding.h"
#include "corpus/RangeSelection.h"
#include "search/Term.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// An error from fs::equivalent, such as a path that does not exist, counts as different folders.
bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    return !ec && same;
}

// Where a list entry sits, for messages: "MasterWord 2" or "SlaveWord 3 of MasterWord 2".
std::string EntryPlace(std::size_t m, std::size_t j) {
    const std::string master = "MasterWord " + std::to_string(m);
    return j == 0 ? master : "SlaveWord " + std::to_string(j) + " of " + master;
}

// Refuses the terms a user could not have typed: the same rules as for typing them (MakeTerm),
// and letters in their search form only (a normal-form Hebrew letter or the wildcard).
bool CheckProjectTerms(const ProjectData& project, const Text& text, std::string& error) {
    const int scheme = project.SchemeMC ? SchemeMC : SchemeCO;
    for (std::size_t m = 1; m < project.Lists.size(); ++m) {
        for (std::size_t j = 0; j < project.Lists[m].size(); ++j) {
            const T_SL_PLS& e = project.Lists[m][j];
            // Bytes are checked before MakeTerm, so a stored final form or stray byte is reported
            // as such rather than as whatever MakeTerm would make of its UTF-8.
            for (const char c : e.TermLetters) {
                const auto b = static_cast<std::uint8_t>(c);
                if (c != kWildcard && (!IsHebrewLetter(b) || IsFinalForm(b))) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "0x%02X", b);
                    error = EntryPlace(m, j) + ": the term holds the byte " + hex +
                            ", which is no letter of a search term";
                    return false;
                }
            }
            // The made term is discarded; only its verdict matters, since ApplyProject works the
            // term data out again.
            const MadeTerm made = MakeTerm(HebrewToUtf8(e.TermLetters), scheme, e.Toroidal, text);
            if (!made) {
                error = EntryPlace(m, j) + ": " + made.Error;
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool ReadProject(const std::string& path, const std::string& projectsFolder, ProjectData& project,
                 std::string& error) {
    // A bare file name has an empty parent, so the stamp is looked up in the current folder
    // instead.
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const std::int32_t stamp = ProjectFormatStamp(folder.string());
    bool ok = LoadProjectFile(path, stamp, project, error);
    // The retry's error is dropped, so a failure reports the fault from the stamp-based reading.
    if (!ok && stamp == 0 && !SameFolder(folder, projectsFolder)) {
        std::string ignored;
        ok = LoadProjectFile(path, kProjectFormat, project, ignored);
    }
    if (!ok) error = EscapeControlBytes(error);
    return ok;
}

bool RestoreKeptColours(const ProjectMatrixView& view, MatrixState& matrices) {
    const std::int32_t e = view.CurrentMatrix;
    if (e < 1 || e > matrices.MatrixCount()) return false;
    const std::int32_t words = matrices.Matrix(e).WordCount;
    // Pairs beyond the matrix's words are ignored; e.g. WordCount 5 with 10 stored pairs sets
    // indices 0..5 only.
    const auto pairs =
        std::min<std::size_t>(view.Colours.size(), static_cast<std::size_t>(words) + 1);
    for (std::size_t v = 0; v < pairs; ++v) {
        matrices.Matches.SetColours(e, static_cast<std::int32_t>(v), view.Colours[v].CellColour,
                                    view.Colours[v].FontColour);
    }
    return true;
}

ReopenResult ReopenProject(const ProjectData& project, const std::string& projectFile,
                           const std::string& dataRoot, Session& session, Progress& progress,
                           ReopenSteps& steps) {
    ReopenResult result;
    // Every call to fail comes before the moves into the session, which is what keeps Opened false
    // with the session unchanged.
    const auto fail = [&](const std::string& why) {
        result.Error = EscapeControlBytes(projectFile + ": " + why);
        return result;
    };

    // Everything the project needs from files is read before the session is touched.
    std::string error;
    if (!ProjectBookPresent(DataDirectoriesOf(dataRoot).Books, project, error)) return fail(error);
    OpenBookResult opened = OpenBookFiles(*session.Book, dataRoot, project.BookName, progress);
    if (!opened.Ok) return fail(opened.Error);
    const Book& book = *opened.Book;
    Text text = WholeBookText(book);
    // A range of 0..0 means the project named none, and the whole book's text is kept.
    if ((project.RangeFirst != 0 || project.RangeLast != 0) &&
        !ApplyRange(book, text, project.RangeFirst, project.RangeLast, project.RangeName, error)) {
        return fail(error);
    }
    // The opened translation is kept when the stored number is out of range or already selected.
    const std::int32_t t = project.CurrentTranslation;
    if (t >= 1 && t <= std::min(book.TranslationCount, kTranslationSlots) &&
        t != opened.Translation.Number && !SelectTranslation(book, t, opened.Translation, error)) {
        return fail(error);
    }
    if (!CheckProjectTerms(project, text, error)) return fail(error);

    // From here on nothing fails: the project is committed to the session.
    session.Book = std::move(opened.Book);
    session.Translation = std::move(opened.Translation);
    session.Text = std::move(text);
    result.Opened = true;
    steps.BookOpened();
    ApplyProject(project, session);
    steps.ProjectApplied();

    // A refused search still counts as opened: Opened is true and Searched false.
    if (!steps.SearchAllowed()) return result;
    result.Report = steps.Search(session);
    result.Searched = true;
    const SearchOutcome outcome = result.Report.Outcome;
    // A stopped or failed search leaves the colours alone, as its matrices may be incomplete.
    if (outcome != SearchOutcome::Done && outcome != SearchOutcome::MatrixLimitReached) {
        return result;
    }
    if (!project.HasMatrixSection || project.View.CurrentMatrix == 0) return result;
    // KeptMatrix is reported even when RestoreKeptColours finds no such matrix, with KeptFound
    // false.
    result.KeptMatrix = project.View.CurrentMatrix;
    result.KeptFound = RestoreKeptColours(project.View, session.Matrix);
    return result;
}

}  // namespace qel
