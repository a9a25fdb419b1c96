// The "ELS Search" page: term entry, the two search lists and the Search command.
#pragma once

#include <QWidget>

#include "QEL_AppState.h"

namespace qelui {

class ElsSearchPage : public QWidget {
    Q_OBJECT
public:
    // progress is the main window's status bar and gauge.
    ElsSearchPage(AppState& state, qel::Progress& progress, QWidget* parent = nullptr);

public slots:
    void OnBookOpened();          // a book was opened: enable the groups, focus the entry
    void NewSearch();             // "New search": clear lists, grids and results
    void Action_SearchExecute();  // "Search"
    void OnSettingsChanged();     // scheme, keyboard or "Reverse hebrew words" changed

signals:
    // Emitted when Search starts (true) and ends (false): the window locks or releases
    // every command that could start another search or change the lists.
    void searchRunningChanged(bool running);

private:
    AppState& state_;
    qel::Progress& progress_;
};

}  // namespace qelui
