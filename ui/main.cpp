#include <QApplication>
#include <QCommandLineParser>
#include <QSplashScreen>

#include "QEL_About.h"
#include "QEL_Application.h"
#include "QEL_Main.h"
#include "QEL_SingleInstance.h"
#include "QEL_StartUp.h"

int main(int argc, char** argv) {
    qelui::QelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QEL"));
    QApplication::setApplicationDisplayName(QStringLiteral("QEL"));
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
    parser.process(app);
    const QString dataRoot = qelui::ResolveDataRoot(parser.value(dataRootOption));

    qelui::SingleInstance instance(dataRoot);
    if (instance.FindRunningInstance()) return 0;  // the running copy comes to the front

    QSplashScreen splash(qelui::SplashPicture());
    splash.setObjectName(QStringLiteral("TSplashScreen"));
    splash.show();
    QApplication::processEvents();

    qelui::TForm1 form;
    QObject::connect(&instance, &qelui::SingleInstance::activationRequested, &form,
                     &qelui::TForm1::ActivateFromAnotherInstance);
    (void)instance.Listen();
    form.SetupDataDirectories(dataRoot);
    form.PutTextKeys();

    form.show();
    splash.finish(&form);
    return QApplication::exec();
}
