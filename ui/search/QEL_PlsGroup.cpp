// The "PLS Results" group and the PLS run of "Search".
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "QEL_ElsSearchPage.h"
#include "QEL_PageText.h"
#include "search/Term.h"
#include "simulation/Simulation.h"

namespace qelui {
namespace {

// Shows the texts done in JvEdit_N and keeps the window alive while the texts run.
class PagePlsObserver : public qel::PlsObserver {
public:
    // The observer keeps only a reference to the page; RunPls builds it on its own stack for the
    // span of one RunPlsSearch call, so the page always outlives it.
    explicit PagePlsObserver(ElsSearchPage& page) : page_(page) {}
    // t is the number of texts done so far, and it overwrites whatever the user typed in JvEdit_N.
    // That is why RunPls saves the typed N first and writes it back afterwards. processEvents lets
    // the window repaint while the blocking run holds the UI thread.
    void TextDone(std::int64_t t, long double, long double) override {
        page_.JvEdit_N->setText(QString::number(t));
        if (page_.PlsTextDone) page_.PlsTextDone(t);
        QCoreApplication::processEvents();
    }
    // Pump only keeps the event loop turning between steps; it reports no progress.
    void Pump() override { QCoreApplication::processEvents(); }

private:
    ElsSearchPage& page_;
};

}  // namespace

// Creates every PLS widget as a child of GroupBox_PLS, so all of them are deleted with the group.
// This must run before UpdatePlsGroup or RunPls, since both dereference these pointers.
void ElsSearchPage::BuildPlsGroup() {
    auto* grid = new QGridLayout(GroupBox_PLS);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setVerticalSpacing(2);
    // Each label gets an object name as well as its UTF-8 text, so it can be found by name.
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), GroupBox_PLS);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // N starts at "1" and is passed on as raw text; RunPlsSearch parses it, not this page.
    JvEdit_N = new QLineEdit(QStringLiteral("1"), GroupBox_PLS);
    JvEdit_N->setObjectName(QStringLiteral("JvEdit_N"));
    JvEdit_N->setToolTip(QStringLiteral("Number of monkey texts"));
    JvEdit_N->setMaximumWidth(80);
    CheckBox_PLS_MW_ELSonly = new QCheckBox(QStringLiteral("MW: ELS only"), GroupBox_PLS);
    CheckBox_PLS_MW_ELSonly->setObjectName(QStringLiteral("CheckBox_PLS_MW_ELSonly"));
    CheckBox_PLS_MW_ELSonly->setChecked(true);
    CheckBox_PLS_GenerateBook = new QCheckBox(QStringLiteral("Generate book"), GroupBox_PLS);
    CheckBox_PLS_GenerateBook->setObjectName(QStringLiteral("CheckBox_PLS_GenerateBook"));
    CheckBox_PLS_GenerateBook->setChecked(true);
    // An empty box means no re-pairings; RunPls refuses any text that is not a whole number above
    // 0.
    Edit_PLS_Permutations = new QLineEdit(GroupBox_PLS);
    Edit_PLS_Permutations->setObjectName(QStringLiteral("Edit_PLS_Permutations"));
    Edit_PLS_Permutations->setPlaceholderText(QStringLiteral("none"));
    Edit_PLS_Permutations->setToolTip(
        QStringLiteral("Random re-pairings of MasterWords and SlaveWord lists (two MasterWords "
                       "or more); empty: none"));
    Edit_PLS_Permutations->setMaximumWidth(80);
    Label_P1_0 = label("Label_P1_0", "P1= N/A");
    Label_P2_0 = label("Label_P2_0", "P2= N/A");
    Label_P1m = label("Label_P1m", "P1'= N/A");
    Label_P2m = label("Label_P2m", "P2'= N/A");
    Label_R1_0 = label("Label_R1_0", "R1= N/A");
    Label_R2_0 = label("Label_R2_0", "R2= N/A");
    Label_pvalue = label("Label_pvalue", "p-value= N/A");
    // The re-pairing line stays empty until a Done run whose re-pairing step ran.
    Label_PLS_Repairing = label("Label_PLS_Repairing", "");
    // The hint starts hidden; UpdatePlsGroup shows it only in PLS mode with fewer than two "and"
    // MasterWords.
    Label_PLS_Hint = label("Label_PLS_Hint",
                           "Search in PLS mode takes two MasterWords marked \"and\": add one.");
    Label_PLS_Hint->setStyleSheet(QStringLiteral("color: #b00000"));
    Label_PLS_Hint->hide();
    // Adding, removing or switching a MasterWord may change whether Search can start.
    connect(this, &ElsSearchPage::commandsChanged, this, [this] { UpdatePlsGroup(); });
    // Rows 0 and 1 hold the inputs. In rows 2 to 4 the first label spans two columns, and rows 5
    // and 6 span all four.
    grid->addWidget(label("Label_PLS_N", "N"), 0, 0);
    grid->addWidget(JvEdit_N, 0, 1);
    grid->addWidget(CheckBox_PLS_MW_ELSonly, 0, 2);
    grid->addWidget(CheckBox_PLS_GenerateBook, 0, 3);
    grid->addWidget(label("Label_PLS_Permutations", "Re-pairings"), 1, 0);
    grid->addWidget(Edit_PLS_Permutations, 1, 1);
    grid->addWidget(Label_P1_0, 2, 0, 1, 2);
    grid->addWidget(Label_P2_0, 2, 2);
    grid->addWidget(Label_pvalue, 2, 3);
    grid->addWidget(Label_P1m, 3, 0, 1, 2);
    grid->addWidget(Label_P2m, 3, 2);
    grid->addWidget(Label_R1_0, 4, 0, 1, 2);
    grid->addWidget(Label_R2_0, 4, 2);
    grid->addWidget(Label_PLS_Repairing, 5, 0, 1, 4);
    grid->addWidget(Label_PLS_Hint, 6, 0, 1, 4);
}

// A term left in ELS mode keeps its ELS skip range, often hundreds of thousands of skips, and
// a PLS search of it can run for hours: the user is asked first. Terms too short for PLS are
// left to the refusal that follows.
bool ElsSearchPage::ConfirmElsModeTerms() {
    // m runs from 1 through MasterWordCount, and k from 0 through SlaveWordCounts[m] inclusive, so
    // both list vectors are indexed from these counts and must be at least that long.
    const qel::SearchState& s = state_.Search;
    QStringList left;
    for (int m = 1; m <= s.MasterWordCount; ++m) {
        for (int k = 0; k <= s.SlaveWordCounts[static_cast<std::size_t>(m)]; ++k) {
            const qel::T_SL_PLS& e =
                s.SearchLists[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)];
            // The first term under 4 letters ends the check with true, without asking, even if
            // ELS-mode terms were already gathered.
            if (e.LetterCount < 4) return true;
            // Mode 0 is the ELS mode, and each such term is listed as its name and its skip range,
            // e.g. "word (2..500000)".
            if (e.Mode == 0)
                // Left to right marks keep the skips after the Hebrew word in their order.
                left << QChar(0x200E) + QStringLiteral("%1\u200E (%2..%3)")
                                            .arg(FromStd(qel::WordName(e)))
                                            .arg(e.FromSkip)
                                            .arg(e.ToSkip);
        }
    }
    // With no ELS-mode terms the search goes ahead without a question.
    if (left.isEmpty()) return true;
    // No is the default button, so Enter cancels; only an explicit Yes returns true.
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("PLS"),
        QChar(0x200E) + QStringLiteral("These terms are still in ELS mode and keep their ELS skip "
                                       "ranges:\n%1\nA PLS search of them can take very long; "
                                       "double-click their Mode cell to give them PLS ranges. "
                                       "Search anyway?")
                            .arg(left.join(QLatin1Char('\n'))),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("MessageBox_ElsModeTerms"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Only the first MasterWord's mode decides PLS mode. The size and empty checks keep
// SearchLists[1][0] from being read on empty lists. In ELS mode the whole group is hidden, hint
// included.
void ElsSearchPage::UpdatePlsGroup() {
    const qel::SearchState& s = state_.Search;
    const bool pls = s.MasterWordCount >= 1 && s.SearchLists.size() > 1 &&
                     !s.SearchLists[1].empty() && s.SearchLists[1][0].Mode != 0;
    GroupBox_PLS->setVisible(pls);
    Label_PLS_Hint->setVisible(pls && s.AndMasterWordCount < 2);
}

// The checks run in order: the re-pairing count first, then the ELS-mode question, and only then
// the lock and the run. A bad count such as "0" or "abc" is refused before anything is locked.
void ElsSearchPage::RunPls() {
    // N is saved before the run because the observer rewrites JvEdit_N with the count of texts
    // done.
    const QString typedN = JvEdit_N->text().trimmed();
    qel::PlsOptions options;
    options.MwElsOnly = CheckBox_PLS_MW_ELSonly->isChecked();
    options.GenerateBook = CheckBox_PLS_GenerateBook->isChecked();
    // A clock seed gives each run different random texts.
    options.Seed = qel::ClockSeed();
    const QString permutations = Edit_PLS_Permutations->text().trimmed();
    if (!permutations.isEmpty()) {
        bool ok = false;
        // toLongLong fails on text such as "1.5" or "12x", leaving ok false.
        options.Permutations = permutations.toLongLong(&ok);
        if (!ok || options.Permutations <= 0) {
            lastPlsOutcome_ = qel::PlsOutcome::Refused;
            lastPlsMessage_ = "The number of re-pairings must be a whole number above 0, not '" +
                              permutations.toStdString() + "'";
            progress_.ShowPhase(qel::Phase::Failed, lastPlsMessage_);
            QMessageBox::warning(this, QStringLiteral("PLS"),
                                 QString::fromStdString(lastPlsMessage_));
            return;
        }
    }
    if (!ConfirmElsModeTerms()) return;
    // LockInterface does not touch GroupBox_PLS, so the group is disabled separately for the
    // length of the run.
    LockInterface(true);
    GroupBox_PLS->setEnabled(false);
    PagePlsObserver observer(*this);
    // This call blocks until the run ends; only the observer's processEvents keeps the window
    // alive meanwhile.
    qel::PlsResult result =
        qel::RunPlsSearch(state_.Session, typedN.toStdString(), options, progress_, observer);
    JvEdit_N->setText(typedN);
    GroupBox_PLS->setEnabled(true);
    // Outcome and message are kept for every outcome, not only for Done.
    lastPlsOutcome_ = result.Outcome;
    lastPlsMessage_ = result.Message;
    // Only a Done run rewrites the labels; any other outcome leaves the previous results shown.
    if (result.Outcome == qel::PlsOutcome::Done) {
        const qel::PlsLabels& l = result.Labels;
        Label_P1_0->setText(QString::fromStdString(l.P1));
        Label_P2_0->setText(QString::fromStdString(l.P2));
        Label_P1m->setText(QString::fromStdString(l.P1Mean));
        Label_P2m->setText(QString::fromStdString(l.P2Mean));
        Label_R1_0->setText(QString::fromStdString(l.R1));
        Label_R2_0->setText(QString::fromStdString(l.R2));
        Label_pvalue->setText(QString::fromStdString(l.PValue));
        const qel::RepairingResult& r = result.Repairing;
        // When no re-pairing ran, the line is emptied so it cannot show an older run's figures.
        Label_PLS_Repairing->setText(
            r.Ran ? QStringLiteral("Re-pairings: %1; P1 p-value%2, P2 p-value%3")
                        .arg(r.Permutations)
                        .arg(QString::fromStdString(r.P1Value), QString::fromStdString(r.P2Value))
                  : QString());
    }
    // Unlocking clears both term boxes and emits commandsChanged, which reruns UpdatePlsGroup
    // through the connection made in BuildPlsGroup.
    LockInterface(false);
    RedrawMasterGrid();
    RedrawSlaveGrid();
    // A refusal is a whole sentence; the status panel would cut it short.
    if (result.Outcome == qel::PlsOutcome::Refused ||
        result.Outcome == qel::PlsOutcome::OutOfMemory)
        QMessageBox::warning(this, QStringLiteral("PLS"), QString::fromStdString(result.Message));
}

}  // namespace qelui
