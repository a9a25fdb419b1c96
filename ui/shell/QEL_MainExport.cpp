// File › "Export list…": the list on display written as CSV.
#include <QFileDialog>
#include <QMessageBox>
#include <QTabWidget>

#include "QEL_DisplayedMatrix.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_PageText.h"
#include "QEL_StatisticsPage.h"
#include "QEL_StatusBar.h"
#include "corpus/DataRoot.h"
#include "corpus/FileIO.h"
#include "lists/TableExport.h"

namespace qelui {

namespace {

// Each row becomes one CSV line. Every branch below appends the column row first, so the header
// always leads the file.
void Append(std::string& csv, const qel::TableRow& row) {
    csv += qel::CsvLine(row);
}

}  // namespace

// The current tab decides the list: ELS Search, Matrix Search or Statistics. Each failing check
// returns before anything is appended, so on false `csv` is empty and `name` is untouched; only
// `message` is set.
bool MainWindow::ListOfPage(std::string& csv, QString& name, QString& message) const {
    const qel::Book& book = *state_.Book;
    const qel::Text& text = state_.Text;
    csv.clear();
    QWidget* page = pageControl_->currentWidget();
    if (page == elsPage_) {
        int m = 0;
        int k = 0;
        // TermToExport yields the master index m and slave index k of the selected term; false
        // means no term is selected.
        if (!elsPage_->TermToExport(m, k)) {
            message = QStringLiteral("Select the term whose ELS list you want to export.");
            return false;
        }
        const qel::T_SL_PLS& entry =
            state_.Search.SearchLists[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)];
        // Only the plain slot is exported. It must be sorted and hold at least one ELS.
        const qel::T_SL_pELS& slot = entry.Slots[qel::kPlainSlot];
        if (!slot.Sorted || slot.Count <= 0) {
            message = QStringLiteral("The term has no ELS list yet: search it first.");
            return false;
        }
        Append(csv, qel::ElsListColumns());
        // Starts and Skips are read from 1 to Count, so index 0 is never written.
        for (std::int32_t i = 1; i <= slot.Count; ++i)
            Append(csv,
                   qel::ElsListRow(book, text, entry.TermLetters, slot.Starts[i], slot.Skips[i]));
        name = QStringLiteral("ELS %1").arg(HebrewText(entry.TermLetters));
        return true;
    }
    if (page == tabMatrixSearch_) {
        const qel::MatrixState& matrices = state_.Matrix;
        // An empty or stale matrix state gives a message rather than a header-only file.
        if (!matrices.MatricesAvailable || matrices.MatrixCount() == 0) {
            message = QStringLiteral("There is no matrix list yet: search first.");
            return false;
        }
        Append(csv, qel::MatrixListColumns());
        const bool byDistance = matrixPage_->SortedByDistance();
        // Stops at the first master word with no MatchLastIndex entry, so MatchLastIndex is never
        // read past its end.
        for (std::int32_t m = 1; m <= state_.Search.MasterWordCount; ++m) {
            if (static_cast<std::size_t>(m) >= matrices.MatchLastIndex.size()) break;
            // The order follows the page's current sort and the Split parameter, so the file
            // matches what the list shows.
            for (const std::int32_t e :
                 qel::MatrixListOrder(matrices, m, state_.MatrixParams.Split, byDistance)) {
                const std::int32_t rowLength = matrices.Matches.Header(e).RowLen;
                for (const qel::TableRow& row :
                     qel::MatrixListRows(book, text, matrices.Matrix(e), e, rowLength))
                    Append(csv, row);
            }
        }
        name = byDistance ? QStringLiteral("Matrices by distance")
                          : QStringLiteral("Matrices by skip");
        return true;
    }
    if (page == tabStats_) {
        const qel::MatrixStatistics& stats = statsPage_->Statistics();
        const qel::T_MS_MATCHES& matrix = viewPage_->Displayed().Layout().Matrix;
        // Rows[0] is skipped and row u is paired with Words[u], so Words needs at least as many
        // entries as Rows. For example, 4 rows give 3 legend lines and need at least 4 words.
        if (stats.Rows.size() < 2 || matrix.Words.size() < stats.Rows.size()) {
            message = QStringLiteral("There is no legend yet: compute the statistics first.");
            return false;
        }
        Append(csv, qel::LegendColumns());
        for (std::size_t u = 1; u < stats.Rows.size(); ++u)
            Append(csv, qel::LegendRowFields(stats.Rows[u], matrix.Words[u]));
        name = QStringLiteral("Legend");
        return true;
    }
    message = QStringLiteral(
        "Export list writes the ELS list of a term (ELS Search page), the matrix list (Matrix "
        "Search page) or the legend (Statistics page): open one of those pages first.");
    return false;
}

void MainWindow::MM_File_ExportListClick() {
    // Ignored while a search runs, since the lists may still be changing.
    if (state_.SearchRunning) return;
    std::string csv;
    QString name;
    QString message;
    if (!ListOfPage(csv, name, message)) {
        QMessageBox::information(this, QStringLiteral("QEL"), message);
        return;
    }
    // The dialog offers the Matrix folder and the list's name plus ".csv", for example
    // "Legend.csv".
    const QString folder =
        QString::fromStdString(qel::DataDirectoriesOf(state_.DataRoot.toStdString()).Matrix);
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export list"),
        folder + QLatin1Char('/') + name + QStringLiteral(".csv"), QStringLiteral("CSV (*.csv)"));
    // An empty name means the dialog was cancelled; nothing is written.
    if (file.isEmpty()) return;
    std::string error;
    // On failure the message gives the file and the error text, and the status panel is left as it
    // was.
    if (!qel::WriteFileAtomic(file.toStdString(), csv, error)) {
        QMessageBox::critical(
            this, QStringLiteral("QEL"),
            QStringLiteral("Cannot write %1: %2").arg(file, QString::fromStdString(error)));
        return;
    }
    statusBar_->SetPanelText(PanelStatus, QStringLiteral("List exported to %1").arg(file));
}

}  // namespace qelui
