/*
 * Starts the application by reading the data folder, a book and one optional project file from the
 * command line. When a copy is already running it hands over to that copy and ends. Otherwise it
 * builds the main window behind a splash screen and listens for requests from copies started
 * later.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSplashScreen>

#include "QEL_About.h"
#include "QEL_Application.h"
#include "QEL_Main.h"
#include "QEL_SingleInstance.h"
#include "QEL_StartUp.h"

int main(int argc, char** argv) {
    qelui::QelApplication app(argc, argv);
    // No display name: the platform would add it to every title ("QEL [moses] — QEL"); the
    // window sets its whole title itself.
    QApplication::setApplicationName(QStringLiteral("QEL"));
    QApplication::setWindowIcon(qelui::SplashPicture());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("QEL: equidistant letter sequences in the Hebrew text"));
    parser.addHelpOption();
    const QCommandLineOption dataRootOption(
        QStringLiteral("data-root"),
        QStringLiteral("Folder holding Books, Projects, Help and the other data folders."),
        QStringLiteral("DIR"));
    parser.addOption(dataRootOption);
    const QCommandLineOption bookOption(
        QStringLiteral("book"), QStringLiteral("Open this book (its descriptor's name) at start."),
        QStringLiteral("STEM"));
    parser.addOption(bookOption);
    parser.addPositionalArgument(QStringLiteral("project"),
                                 QStringLiteral("A project file (.prj) to load at start."),
                                 QStringLiteral("[FILE.prj]"));
    parser.process(app);
    const QString dataRoot = qelui::ResolveDataRoot(parser.value(dataRootOption));
    const QStringList positional = parser.positionalArguments();
    // More than one project file prints the help and ends the process with exit code 2.
    if (positional.size() > 1) parser.showHelp(2);
    // The file is made absolute before being passed on, so the path does not depend on this
    // process's working folder.
    const QString project =
        positional.isEmpty() ? QString() : QFileInfo(positional.constFirst()).absoluteFilePath();

    qelui::SingleInstance instance(dataRoot);
    // The running copy comes to the front, and loads the project when one was named.
    if (instance.FindRunningInstance(project)) return 0;

    QSplashScreen splash(qelui::SplashPicture());
    splash.setObjectName(QStringLiteral("TSplashScreen"));
    splash.show();
    // Lets the splash screen paint before the window is built.
    QApplication::processEvents();

    qelui::MainWindow form;
    // The signals are connected before Listen, so a request arriving once listening starts already
    // reaches the window.
    QObject::connect(&instance, &qelui::SingleInstance::activationRequested, &form,
                     &qelui::MainWindow::ActivateFromAnotherInstance);
    QObject::connect(&instance, &qelui::SingleInstance::projectRequested, &form,
                     &qelui::MainWindow::OpenProjectFromAnotherInstance);
    form.SetStartupRequest(parser.value(bookOption), project);
    (void)instance.Listen();
    form.SetupDataDirectories(dataRoot);
    form.PutTextKeys();

    form.show();
    // The splash closes once the window is up.
    splash.finish(&form);
    return QApplication::exec();
}
