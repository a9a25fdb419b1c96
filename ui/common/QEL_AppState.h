// The application's one instance of the core state, owned by the main window and shared by
// reference with its pages and dialogs.
#pragma once

#include <QString>
#include <memory>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"
#include "matrix/MatrixSearch.h"
#include "search/SearchLists.h"
#include "session/Session.h"

namespace qelui {

// The in-memory settings shown as checked menu items; none is stored between runs.
using AppSettings = qel::SessionSettings;

// How the window shows things, which no search depends on; none is stored between runs but the
// keyboard layout, which a project keeps. Start-up switches the keyboard to QWERTY.
struct ViewSettings {
    bool GridLines = true;
    bool HighlightWords = true;
    bool KeyboardQwerty = false;
    // Settings › "Ask before heavy searches": Search first asks when a run is expected to
    // take gigabytes or to pass the matrix limit.
    bool AskBeforeHeavySearch = true;
};

// The folders under the data root, each without a trailing '/'.
struct DataPaths {
    QString Books;
    QString Databases;
    QString Projects;
    QString Matrix;
    QString Dictionaries;
    QString Simulation;
    QString Help;
};

// The search session plus what only the window has: its paths and its flags. The session's
// parts are also reachable under their own names.
struct AppState {
    qel::Session Session;
    std::shared_ptr<const qel::Book>& Book = Session.Book;
    qel::OpenTranslation& Translation = Session.Translation;
    qel::Text& Text = Session.Text;
    qel::SearchState& Search = Session.Search;
    qel::StopFlags& Stop = Session.Stop;
    qel::MatrixParameters& MatrixParams = Session.MatrixParams;
    qel::MatrixState& Matrix = Session.Matrix;
    AppSettings& Settings = Session.Settings;
    std::mt19937_64& Random = Session.Random;
    ViewSettings View;

    QString DataRoot;  // absolute, without trailing '/'
    DataPaths Paths;
    // The product's web page opened by Help > "QEL Webpage"; the data root may name another
    // (see WebpageAddress).
    QString WebpageAddress = QStringLiteral("https://example.org/qel/");
    bool BookOpen = false;
    bool SearchRunning = false;  // a search or simulation holds the interface
    bool PageChangeAllowed = true;

    AppState() = default;
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;
};

}  // namespace qelui
