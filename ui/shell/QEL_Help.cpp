/*
 * Copies the user guide's HTML pages from the compiled-in resources into a help folder and shows
 * them in a single viewer window per parent. InstallHelpFiles writes a page only when the folder's
 * copy is missing or differs. OpenHelp checks the file, finds or builds the viewer through
 * HelpViewer, and points its browser at the file. The Contents and Index buttons resolve their
 * page names against the page currently shown.
 */
#include "QEL_Help.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// The pages are compiled into the static UI library, whose resources need an explicit start.
static void InitHelpResources() {
    Q_INIT_RESOURCE(qel_help);
}

namespace qelui {

namespace {

// Looks the viewer up by object name among the parent's children, so repeated calls reuse one
// window and its history; only the first call builds it.
QDialog* HelpViewer(QWidget* parent) {
    if (auto* viewer = parent->findChild<QDialog*>(QStringLiteral("HelpViewer"))) return viewer;
    auto* viewer = new QDialog(parent, Qt::Window);
    viewer->setObjectName(QStringLiteral("HelpViewer"));
    viewer->setWindowTitle(QStringLiteral("QEL Help"));
    viewer->resize(720, 560);
    auto* layout = new QVBoxLayout(viewer);
    auto* browser = new QTextBrowser(viewer);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser);
    auto* buttons = new QHBoxLayout;
    auto* contents = new QPushButton(QStringLiteral("Contents"), viewer);
    auto* index = new QPushButton(QStringLiteral("Index"), viewer);
    auto* back = new QPushButton(QStringLiteral("Back"), viewer);
    buttons->addWidget(contents);
    buttons->addWidget(index);
    buttons->addWidget(back);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    // Resolving against the current source keeps the button in the shown page's folder, e.g.
    // .../help/topic.html becomes .../help/contents.html.
    QObject::connect(contents, &QPushButton::clicked, browser, [browser] {
        browser->setSource(
            browser->source().resolved(QUrl(QString::fromLatin1(kHelpContentsFile))));
    });
    QObject::connect(index, &QPushButton::clicked, browser, [browser] {
        browser->setSource(browser->source().resolved(QUrl(QString::fromLatin1(kHelpIndexFile))));
    });
    return viewer;
}

}  // namespace

HelpResult OpenHelp(QWidget* parent, const QString& filePath) {
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable()) {
        return {false, QStringLiteral("EHelpFileNotFound"),
                QStringLiteral("Cannot open the help file \"%1\".")
                    .arg(QDir::toNativeSeparators(filePath))};
    }
    QDialog* viewer = HelpViewer(parent);
    auto* browser = viewer->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    // A default HelpResult: ok is true and both error strings are empty.
    return {};
}

void InstallHelpFiles(const QString& helpDir) {
    InitHelpResources();
    QDirIterator pages(QStringLiteral(":/help"), {QStringLiteral("*.html")});
    while (pages.hasNext()) {
        const QString source = pages.next();
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) continue;
        const QByteArray content = in.readAll();
        const QString target = helpDir + QLatin1Char('/') + QFileInfo(source).fileName();
        QFile current(target);
        // Byte-identical pages are left alone; a missing target fails to open and falls through to
        // the write.
        if (current.open(QIODevice::ReadOnly) && current.readAll() == content) continue;
        current.close();
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the old page as it was.
        QSaveFile out(target);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(content);
            (void)out.commit();  // a read-only data root simply has no guide
        }
    }
}

}  // namespace qelui
