// The start-up floor: a program that links only QtCore and prints its version, as
// `kestrel --version` does. bench/generate/run.sh compares kestrel's start-up with it.

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("startup_floor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    QCommandLineParser parser;
    parser.addVersionOption();
    parser.process(app);   // prints "startup_floor VERSION" and ends the program on --version
    return 0;
}
