#include "app/cli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace kestrel {

int runKestrel(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Turns a layered 720 x 480 menu design into DVD still-menu assets."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    QTextStream(stdout) << parser.helpText();
    return kExitOk;
}

}  // namespace kestrel
