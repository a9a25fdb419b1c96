// The application's one instance of the core state, owned by the main window and shared by
// reference with its pages and dialogs.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <random>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"
#include "matrix/MatrixSearch.h"
#include "search/SearchLists.h"

namespace qelui {

// In-memory settings shown as checked menu items; none is stored between runs.
struct AppSettings {
    bool ReverseHebrewWords = true;
    bool ReverseHebrewWordsDictionary = true;
    bool GridLines = true;
    bool HighlightWords = true;
    bool ViewAsEnglish = false;
    // Keyboard settings; start-up switches them to QWERTY, scheme "CO" and Hebrew keys.
    bool KeyboardQwerty = false;
    std::uint8_t TranslitScheme = 1;
    bool KeyboardHebrew = false;
    // The product's web page opened by Help > "QEL Webpage".
    QString WebpageAddress = QStringLiteral("https://example.org/qel/");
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

struct AppState {
    QString DataRoot;  // absolute, without trailing '/'
    DataPaths Paths;
    qel::CorpusState Corpus;
    qel::SearchState Search;
    qel::StopFlags Stop;
    qel::MatrixParameters
        MatrixParams;         // the "Matrix Search Parameters" group and HighlightColours
    qel::MatrixState Matrix;  // the matrices of the last run
    AppSettings Settings;
    std::mt19937_64 Random;  // seeded from the clock at start-up
    bool BookOpen = false;
    bool SearchRunning = false;  // a search or simulation holds the interface
    bool PageChangeAllowed = true;
};

}  // namespace qelui
