#include "project/ProjectReopen.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/Encoding.h"
#include "corpus/RangeSelection.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    return !ec && same;
}

}  // namespace

bool ReadProject(const std::string& path, const std::string& projectsFolder, ProjectData& project,
                 std::string& error) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const std::int32_t stamp = ProjectFormatStamp(folder.string());
    bool ok = LoadProjectFile(path, stamp, project, error);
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
    if ((project.RangeFirst != 0 || project.RangeLast != 0) &&
        !ApplyRange(book, text, project.RangeFirst, project.RangeLast, project.RangeName, error)) {
        return fail(error);
    }
    const std::int32_t t = project.CurrentTranslation;
    if (t >= 1 && t <= std::min(book.TranslationCount, kTranslationSlots) &&
        t != opened.Translation.Number && !SelectTranslation(book, t, opened.Translation, error)) {
        return fail(error);
    }

    session.Book = std::move(opened.Book);
    session.Translation = std::move(opened.Translation);
    session.Text = std::move(text);
    result.Opened = true;
    steps.BookOpened();
    ApplyProject(project, session);
    steps.ProjectApplied();

    if (!steps.SearchAllowed()) return result;
    result.Report = steps.Search(session);
    result.Searched = true;
    const SearchOutcome outcome = result.Report.Outcome;
    if (outcome != SearchOutcome::Done && outcome != SearchOutcome::MatrixLimitReached) {
        return result;
    }
    if (!project.HasMatrixSection || project.View.CurrentMatrix == 0) return result;
    result.KeptMatrix = project.View.CurrentMatrix;
    result.KeptFound = RestoreKeptColours(project.View, session.Matrix);
    return result;
}

}  // namespace qel
