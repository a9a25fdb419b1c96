// The application's one instance of the core state, owned by the main window and shared by
// reference with its pages and dialogs.
#pragma once

#include <QString>
#include <cstdint>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"
#include "search/SearchLists.h"

namespace qelui {

// In-memory settings shown as checked menu items; none is stored between runs.
struct AppSettings {
    bool ReverseHebrewWords = true;
    bool ReverseHebrewWordsDictionary = true;
    // Keyboard settings; start-up switches them to QWERTY, scheme "CO" and Hebrew keys.
    bool KeyboardQwerty = false;
    std::uint8_t TranslitScheme = 1;
    bool KeyboardHebrew = false;
};

struct AppState {
    QString DataRoot;  // absolute, without trailing '/'
    qel::CorpusState Corpus;
    qel::SearchState Search;
    qel::StopFlags Stop;
    AppSettings Settings;
    bool BookOpen = false;
    bool SearchRunning = false;  // a search or simulation holds the interface
};

}  // namespace qelui
