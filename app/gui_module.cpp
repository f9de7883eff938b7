#include "app/gui_module.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace kestrel {

namespace {

// The running executable, with links resolved: a link to the program elsewhere still finds the
// module beside the program itself.
std::filesystem::path executablePath()
{
#if defined(__linux__)
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && path.is_absolute()) {
        return path;
    }
#endif
    return {};
}

const GuiRuns* openModule(QString& problem)
{
    const QString path = guiModulePath();
    if (path.isEmpty()) {
        problem = QStringLiteral("the module kestrel-gui cannot be found: this program's own path "
                                 "cannot be read (/proc/self/exe)");
        return nullptr;
    }
    // The one file at the fixed place: a missing file is not looked for anywhere else.
    if (!QFileInfo::exists(path)) {
        problem = QStringLiteral("%1 is missing: the installation of Kestrel is incomplete; "
                                 "install it again")
                      .arg(path);
        return nullptr;
    }
    static QLibrary library;
    library.setFileName(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto entry = reinterpret_cast<GuiRunsEntry>(library.resolve(kGuiRunsSymbol));
    if (entry == nullptr) {
        problem = QStringLiteral("%1 cannot be loaded (%2): the installation of Kestrel is "
                                 "incomplete or damaged; install it again")
                      .arg(path, library.errorString());
        return nullptr;
    }
    // The first two fields are the same in every build; the rest only within one interface.
    const GuiRuns* runs = entry();
    if (runs == nullptr || runs->interface != kGuiInterface || runs->version == nullptr ||
        std::strcmp(runs->version, KESTREL_VERSION) != 0) {
        const QString theirs = runs == nullptr ? QStringLiteral("no interface")
                               : QStringLiteral("interface %1, version %2")
                                     .arg(runs->interface)
                                     .arg(runs->version == nullptr ? QStringLiteral("none")
                                                                   : QString::fromUtf8(runs->version));
        problem = QStringLiteral("%1 belongs to another build of Kestrel (%2; this program: "
                                 "interface %3, version %4): the installation is mixed; "
                                 "install it again")
                      .arg(path, theirs)
                      .arg(kGuiInterface)
                      .arg(QStringLiteral(KESTREL_VERSION));
        return nullptr;
    }
    return runs;
}

}  // namespace

QString guiModulePath()
{
    const std::filesystem::path executable = executablePath();
    if (executable.empty()) {
        return {};
    }
    const std::filesystem::path module =
        (executable.parent_path() / KESTREL_GUI_MODULE).lexically_normal();
    return QFile::decodeName(module.c_str());
}

const GuiRuns* openGuiModule(QString& problem)
{
    // Opened once; a failure is told again on every call, with the same words.
    static QString failure;
    static const GuiRuns* const runs = openModule(failure);
    problem = failure;
    return runs;
}

}  // namespace kestrel
