/*
 * Builds the ELS Search page, holding references to the shared state and progress; its object name
 * is what name lookups find.
 */
#include "QEL_ElsSearchPage.h"

namespace qelui {

ElsSearchPage::ElsSearchPage(AppState& state, qel::Progress& progress, QWidget* parent)
    : QWidget(parent), state_(state), progress_(progress) {
    setObjectName(QStringLiteral("TabSheet_ELSSearch"));
}

void ElsSearchPage::OnBookOpened() {}
void ElsSearchPage::NewSearch() {}
void ElsSearchPage::Action_SearchExecute() {}
void ElsSearchPage::OnSettingsChanged() {}

}  // namespace qelui
