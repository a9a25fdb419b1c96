// Project files: a piece of research kept on disk (the book and its range, the input settings,
// the search lists, the matrix parameters and the matrix on display with its colours, title,
// author and view position). Search results are not kept: loading re-runs the search.
//
// The file is little-endian without padding; only format 4 is written, formats 1 to 3 are read.
// Whether a file starts with its version is told by the stamp file of its folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/QEL_const.h"
#include "matrix/MatrixDisplay.h"
#include "search/SearchLists.h"
#include "session/Session.h"

namespace qel {

inline constexpr std::int32_t kProjectFormat = 4;
inline constexpr const char* kProjectStampName = "Projects.QEL";
inline constexpr const char* kProjectExtension = ".prj";
// The most a project file may hold (16 MiB). The largest project, 100 MasterWords with 100
// SlaveWords each, has about 10,000 entries of four short texts and a few numbers: under
// 5 MB. A larger file is damaged or no project, and is refused without being read.
inline constexpr std::uint64_t kMaxProjectFileSize = std::uint64_t{16} << 20;

// One word's colours in the stored matrix.
struct ProjectColours {
    std::int32_t CellColour = 0;
    std::int32_t FontColour = 0;
    bool operator==(const ProjectColours&) const = default;
};

// The matrix section: which matrix was on display and how it looked.
struct ProjectMatrixView {
    std::int32_t CurrentMatrix = 0;  // 0: no matrix was on display; nothing below is stored
    std::int32_t CurrentMasterWord = 0;
    std::int32_t MatrixColour = kDefaultMatrixColour;
    // Word indices 0 .. SlaveWordCounts[CurrentMasterWord]; an index the matrix does not have
    // holds two zeros.
    std::vector<ProjectColours> Colours;
    std::int32_t TopRow = 0;
    std::int32_t LeftCol = 0;
    std::int32_t Col = 0;
    std::int32_t Row = 0;
    std::string Title;
    std::string Author;
    std::int32_t PageIndex = 0;  // the main window's active page
    bool operator==(const ProjectMatrixView&) const = default;
};

// Everything a project file holds, in the order it holds it.
struct ProjectData {
    std::int32_t Version = kProjectFormat;  // the format the file was read in
    std::string BookName;
    std::string RangeName;
    std::int64_t RangeFirst = 0;
    std::int64_t RangeLast = 0;
    bool KeyboardQwerty = true;
    bool SchemeMC = false;  // TranslitScheme = 1
    bool KeyboardHebrew = true;
    std::int32_t CurrentTranslation = 0;
    bool ReverseHebrewWords = true;
    bool ReverseHebrewWordsDictionary = true;
    std::int32_t MasterWordCount = 0;
    std::int32_t AndMasterWordCount = 0;
    std::vector<std::int32_t> SlaveWordCounts{0};     // 1..M
    std::vector<std::int32_t> AndSlaveWordCounts{0};  // 1..M
    // Lists[m][j]: j = 0 MasterWord m, j >= 1 its SlaveWords; Lists[0] is empty. Only the
    // stored fields are filled: Transliteration, HebrewText, Translation, TermLetters,
    // FromSkip, ToSkip, Mode, Toroidal, AndOr, Expected.
    std::vector<std::vector<T_SL_PLS>> Lists = std::vector<std::vector<T_SL_PLS>>(1);
    // The matrix parameter spin edits, as they hold their values.
    long double Columns = 40;
    long double Rows = 40;
    long double Split = 1;
    long double F2 = 25;
    long double L2 = 25;
    bool DisableF2InRows = false;
    bool DisableSharingLetters = false;
    bool DisableSkipOne = false;
    bool ToroidalMatrix = true;
    // False when MasterWord 1 is in PLS mode: the file ends after the parameters. Set by the
    // reader; the writer follows Lists[1][0].Mode.
    bool HasMatrixSection = true;
    ProjectMatrixView View;
};

// Reads a project file's bytes. `stamp` is the folder's format stamp (0 when it has none):
// with a stamp of 3 or more the file starts with its version, otherwise it is read as version
// 2 (or 1 when stamp is 1). A file that ends early, holds impossible values (negative counts,
// more MasterWords or SlaveWords than a list takes, texts longer than the file, an unknown
// version, counts that disagree) or carries bytes after its end is rejected: false, with error
// naming the fault, and `out` unspecified.
[[nodiscard]] bool ParseProject(std::string_view bytes, std::int32_t stamp, ProjectData& out,
                                std::string& error);

// The bytes of `project` in format 4 (its Version is ignored).
[[nodiscard]] std::string SerializeProject(const ProjectData& project);

// What a project keeps of the window's own view state, which the session does not hold: the
// window gives it to CaptureProject and reads it back from ProjectData after ApplyProject.
struct ProjectWindowSettings {
    bool KeyboardQwerty = true;
};

// The parts of a project the session holds: book name, range, settings, the translation, the
// search lists and the matrix parameters, with the window's settings as given. The matrix
// section is left as it is in `project`.
void CaptureProject(const Session& session, const ProjectWindowSettings& window,
                    ProjectData& project);

// Puts the project's lists and parameters into the session (the book, the range and the
// translation are the caller's, as they need files): the search lists with each entry's letter
// count, palindrome flag and default-range flag worked out again, the f²/l² automatic choices off,
// every SlaveWord slot given its perturbation and the f² limit, the four check boxes, and the
// settings and keyboard switches. The ELS results are marked out of date and the matrices of
// the last run dropped. Columns, Rows and Split are rounded into their spin edits' bounds, f² and
// l² held within theirs (1..kSpinMaximum). The
// default-range flags are worked out on the project's range (on the session's text when the
// project names none, 0..0).
void ApplyProject(const ProjectData& project, Session& session);

// Whether the books folder (ending with '/') holds the project's book; false with error
// "The book NAME is not in the books folder DIR" when it does not.
[[nodiscard]] bool ProjectBookPresent(const std::string& booksFolder, const ProjectData& project,
                                      std::string& error);

// The stamp of a projects folder: the Int32 in its "Projects.QEL", 0 when there is none (or it
// is shorter than four bytes).
[[nodiscard]] std::int32_t ProjectFormatStamp(const std::string& projectsFolder);

// Writes bytes to path through a temporary file in the same folder and a rename, so a failed
// write leaves the previous file whole. False with error naming the file and the fault.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                       std::string& error);

// Reads and parses one project file with the folder's stamp; error names the file.
[[nodiscard]] bool LoadProjectFile(const std::string& path, std::int32_t stamp, ProjectData& out,
                                   std::string& error);
// Writes a project in format 4, atomically; error names the file.
[[nodiscard]] bool SaveProjectFile(const std::string& path, const ProjectData& project,
                                   std::string& error);

// What the start-up conversion did.
struct ProjectConversion {
    bool Ran = false;                    // the stamp differed from the target
    std::vector<std::string> Converted;  // file names rewritten in format `target`
    std::vector<std::string> Failed;     // "name: fault" for files left as they were
};

// Brings every "*.prj" file of the projects folder to format `target` (4) when the folder's
// stamp differs from it, then writes the stamp. A file that cannot be read is left untouched
// and listed in Failed; the others are rewritten atomically. A file that reads only in format
// `target` (converted by a run that was stopped before the stamp) counts as converted. Files are
// taken in name order; a stamp that cannot be written is listed in Failed as well.
ProjectConversion UpdateProjects(const std::string& projectsFolder, std::int32_t target);

}  // namespace qel
