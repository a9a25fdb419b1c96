// Taking a project up again: reading its file wherever it lies, opening its book and range,
// searching its lists once more and finding the matrix it kept on display. The window and
// qel-cli both reopen projects through ReopenProject; each adds only its own display.
#pragma once

#include <cstdint>
#include <string>

#include "corpus/Progress.h"
#include "matrix/MatrixSearch.h"
#include "project/ProjectFile.h"
#include "session/Session.h"

namespace qel {

// Reads a project file. The stamp of the file's folder says whether the file starts with its
// version; a file kept elsewhere than in projectsFolder whose folder has no stamp (saved
// elsewhere, mailed) is read as format 4 when the stamp's reading fails. The error names the
// file, and quotes no control byte raw.
[[nodiscard]] bool ReadProject(const std::string& path, const std::string& projectsFolder,
                               ProjectData& project, std::string& error);

// What a front end does between the steps of ReopenProject. Every call happens on the thread
// that called ReopenProject.
class ReopenSteps {
public:
    virtual ~ReopenSteps() = default;
    // The project's book, translation and text are the session's now; nothing else of the
    // session has changed yet (a window starts a new search here).
    virtual void BookOpened() {}
    // The project's lists, parameters, settings and translation are the session's.
    virtual void ProjectApplied() {}
    // Whether the search may run (a window may refuse when its lists cannot be searched).
    virtual bool SearchAllowed() { return true; }
    // Runs the session's whole search (RunSearch) the front end's way and says how it ended.
    virtual SearchReport Search(Session& session) = 0;
};

// How a reopening went.
struct ReopenResult {
    bool Opened = false;  // false: Error says why, and the session is as it was
    std::string Error;    // names the project file; no control byte raw
    bool Searched = false;
    SearchReport Report;          // when Searched
    std::int32_t KeptMatrix = 0;  // the matrix the project kept on display; 0: none
    bool KeptFound = false;       // the search found it again; its colours are restored
};

// Reopens `project`, read from projectFile, on the books of dataRoot:
//  1. checks that the books folder holds the project's book, opens it and makes the text of the
//     project's range (the whole book when it names none), selects its translation and checks
//     that every term of the lists could have been typed (MakeTerm's rules, search-form letters
//     only); any failure ends here with the session unchanged;
//  2. puts the book, translation and text into the session (steps.BookOpened), then the
//     project's lists, parameters and settings (ApplyProject; steps.ProjectApplied);
//  3. runs the search (steps.Search) unless steps.SearchAllowed says no;
//  4. when the search ended whole (or at the matrix limit) and the project kept a matrix, finds
//     it among the results and gives its words the stored colours (RestoreKeptColours).
ReopenResult ReopenProject(const ProjectData& project, const std::string& projectFile,
                           const std::string& dataRoot, Session& session, Progress& progress,
                           ReopenSteps& steps);

// Gives the words of matrix view.CurrentMatrix the colour pairs the project stored, for every
// word index 0 .. the matrix's word count that has a pair; pairs beyond are dropped. False
// when the matrices hold no such matrix.
bool RestoreKeptColours(const ProjectMatrixView& view, MatrixState& matrices);

}  // namespace qel
