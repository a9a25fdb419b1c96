/*
 * Sets up the data folders for TForm1. The given root is made absolute and stored, and seven
 * subfolders named under it fill the shared state's paths in the same order as their fields. Each
 * subfolder is then created in turn, and the help files are installed into the help folder.
 */
#include <QDir>

#include "QEL_ElsSearchPage.h"
#include "QEL_Help.h"
#include "QEL_Main.h"

namespace qelui {

void TForm1::SetupDataDirectories(const QString& dataRoot) {
    state_.DataRoot = QDir(dataRoot).absolutePath();
    auto dir = [&](const char* name) {
        return state_.DataRoot + QLatin1Char('/') + QString::fromLatin1(name);
    };
    state_.Paths = {dir("Books"),        dir("Databases"),  dir("Projects"), dir("Matrix"),
                    dir("Dictionaries"), dir("Simulation"), dir("Help")};
    for (const QString& path :
         {state_.Paths.Books, state_.Paths.Databases, state_.Paths.Projects, state_.Paths.Matrix,
          state_.Paths.Dictionaries, state_.Paths.Simulation, state_.Paths.Help})
        if (!QDir().mkpath(path)) break;
    InstallHelpFiles(state_.Paths.Help);
}
void TForm1::PutTextKeys() {}
void TForm1::OpenBook() {}
bool TForm1::OpenBookNamed(const QString&) {
    return false;
}
void TForm1::MM_File_OpenAnotherBookClick() {}
void TForm1::SelectTranslation(int) {}

}  // namespace qelui
