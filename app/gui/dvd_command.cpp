#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>

#include "app/gui/dvd_command.h"
#include "dvd/disc_author.h"

namespace kestrel {

namespace {

class StandardReport : public dvd::DvdReport {
public:
    void progress(const std::string& line) override { print(stdout, line); }
    void output(const std::string& text) override
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    void problem(const std::string& line) override
    {
        std::fflush(stdout);
        print(stderr, line);
    }

private:
    static void print(std::FILE* stream, const std::string& line)
    {
        std::fwrite(line.data(), 1, line.size(), stream);
        std::fputc('\n', stream);
        std::fflush(stream);
    }
};

QtMessageHandler gPreviousHandler = nullptr;

// The offscreen platform asks for a runtime folder that a command-line run (a CI job, root)
// often has no reason to set; Qt's note about it would read like a problem of the disc.
void dropRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) {
        return;
    }
    if (gPreviousHandler != nullptr) {
        gPreviousHandler(type, context, message);
    }
}

}  // namespace

std::unique_ptr<QCoreApplication> makeDvdApplication(int& argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    gPreviousHandler = qInstallMessageHandler(dropRuntimeFolderNote);
    return std::make_unique<QGuiApplication>(argc, argv);
}

int runDvdCommand(const DvdOptions& options)
{
    StandardReport report;
    return dvd::authorDvd(options, report);
}

}  // namespace kestrel
