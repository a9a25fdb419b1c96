// Helpers the window tests share: Genesis as a corpus, and search-list terms typed in the
// transliteration scheme with a skip range of their own.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "corpus/Alphabet.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"
#include "corpus/VerseTable.h"
#include "lists/ListCells.h"
#include "search/SearchListOps.h"
#include "session/Session.h"

namespace uitest {

// Answers every message box that comes up while it lives with `button`, keeping their texts.
class MessageBoxAnswer : public QObject {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton button) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->done(button);
            }
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

// Genesis from the WLC verse table as a book (no verse index) and its whole text as the
// range, named "GENESIS".
struct Genesis {
    std::shared_ptr<const qel::Book> Book = std::make_shared<const qel::Book>();
    qel::Text Text;
};
inline Genesis LoadGenesis() {
    Genesis out;
    auto corpus = std::make_shared<qel::Book>();
    std::ifstream in(std::string(QEL_CORPUS_DIR_DEFAULT) + "/tanach-wlc.tsv", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::vector<qel::VerseRow> rows;
    std::string error;
    if (!qel::ParseVerseTable(ss.str(), "tanach-wlc.tsv", rows, error)) return out;
    std::string plain;
    for (const auto& row : rows) {
        if (row.Book != "Genesis") break;
        std::string hebrew;
        char32_t bad = 0;
        if (!qel::Utf8HebrewToWindows1255(row.Text, hebrew, bad)) return out;
        plain += hebrew + "\r\n";
    }
    qel::LoadCorpusText(plain, *corpus);
    out.Text = qel::MakeText(*corpus, 1, corpus->Length, "GENESIS");
    out.Book = std::move(corpus);
    return out;
}

// Adds the term typed in scheme CO as a MasterWord (m = 0) or as a SlaveWord of MasterWord m,
// searched at skips from..to.
inline void AddTerm(qel::Session& s, const std::string& latin, const std::string& translation,
                    int m, std::int32_t from, std::int32_t to) {
    qel::SetTermTransliteration(s.Search.TermEntry, latin, qel::SchemeCO, s.Text);
    s.Search.TermEntry.Translation = translation;
    const int row = m == 0 ? qel::AddEntryAsMasterWord(s.Search, s.Text)
                           : qel::AddEntryAsSlaveWord(s.Search, s.Text, m);
    QVERIFY(row > 0);
    qel::T_SL_PLS& e = s.Search.SearchLists[static_cast<std::size_t>(m == 0 ? row : m)]
                                           [static_cast<std::size_t>(m == 0 ? 0 : row)];
    e.FromSkip = from;
    e.ToSkip = to;
    // The expectation follows the range, as it does when the skip cells are edited.
    qel::ValidateRange(e, s.Text, false);
}

// The main window on the default books, made by qel-cli mkbook in `root`, at the given size,
// with the Tanach open and Genesis as its range.
inline void OpenGenesisWindow(const QString& root, QSize size,
                              std::unique_ptr<qelui::MainWindow>& form) {
    QProcess mkbook;
    mkbook.start(QStringLiteral(QEL_CLI_PATH),
                 {QStringLiteral("mkbook"), QStringLiteral("--defaults"),
                  QStringLiteral("--data-root"), root});
    QVERIFY(mkbook.waitForFinished(60000));
    QVERIFY2(mkbook.exitCode() == 0, mkbook.readAllStandardError().constData());

    form = std::make_unique<qelui::MainWindow>();
    form->SetupDataDirectories(root);
    form->PutTextKeys();
    form->resize(size);
    form->show();
    auto* init = form->findChild<QTimer*>(QStringLiteral("Timer_Init"));
    QVERIFY(QTest::qWaitFor([init] { return !init->isActive(); }, 2000));
    QVERIFY(form->OpenBookNamed(QStringLiteral("BERESHIT")));
    qel::Session& s = form->State().Session;
    std::string error;
    QVERIFY(qel::ApplyRange(*s.Book, s.Text, qel::BookFirstLetter(*s.Book, 1),
                            qel::BookLastLetter(*s.Book, 1), "GENESIS", error));
}

// The window of OpenGenesisWindow after a search for משה with the SlaveWords אהרן and לוי,
// all at skips -100..100, with a fixed l² limit.
inline void SearchMosesInGenesis(const QString& root, QSize size,
                                 std::unique_ptr<qelui::MainWindow>& form) {
    OpenGenesisWindow(root, size, form);
    if (QTest::currentTestFailed()) return;
    qel::Session& s = form->State().Session;
    AddTerm(s, "mch", "Moses", 0, -100, 100);
    AddTerm(s, "ahrn", "Aaron", 1, -100, 100);
    AddTerm(s, "lvy", "Levi", 1, -100, 100);
    form->State().MatrixParams.L2Auto = false;
    form->ElsPage()->OnSettingsChanged();
    form->ElsPage()->Action_SearchExecute();
    QVERIFY(s.Matrix.MatrixCount() > 20);
}

}  // namespace uitest
