#include "addinlibrary.h"

#include "platform/options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <dlfcn.h>

namespace quelvar::app {

namespace {

// The folder of the executable's own file, symbolic links resolved: a link to it in another
// folder still finds the plugin installed beside the real file. Nothing where it cannot be known
// (no /proc): a path made from nothing would be relative to the current folder, the home folder
// by now, and whatever lay there would be loaded and run.
std::optional<QString> executableFolder()
{
    const QString file = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (file.isEmpty() || QDir::isRelativePath(file))
        return std::nullopt;
    return QFileInfo(file).absolutePath();
}

// Beside the executable first, then where an install puts it relative to the executable; where
// the executable's folder is not known, only where the build was configured to install it.
QStringList addInLibraryCandidates()
{
    const std::optional<QString> known = executableFolder();
    if (!known)
        return {QStringLiteral(QUELVAR_ADDIN_INSTALLED)};
    const QDir folder(*known);
    return {folder.filePath(QLatin1String(kAddInFileName)),
            QDir::cleanPath(folder.filePath(QStringLiteral(QUELVAR_ADDIN_FROM_BIN "/")
                                            + QLatin1String(kAddInFileName)))};
}

} // namespace

int runAddInLibrary(const QuelvarAddInStart &start)
{
    const QStringList candidates = addInLibraryCandidates();
    QString file = candidates.constLast();
    for (const QString &candidate : candidates) {
        if (QFileInfo::exists(candidate)) {
            file = candidate;
            break;
        }
    }
    // Bound at once, so that a missing symbol is this one line rather than a crash later; local,
    // so that nothing loaded after it binds to what it defines.
    void *library = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    const auto entry
        = library ? reinterpret_cast<decltype(&quelvarAddInRun)>(::dlsym(library, kAddInEntry))
                  : nullptr;
    if (!entry) {
        // The loader's reason mostly starts with the file's name already.
        QString reason = QString::fromLocal8Bit(::dlerror());
        if (reason.startsWith(file + QStringLiteral(": ")))
            reason.remove(0, file.size() + 2);
        platform::printError(QStringLiteral("cannot load %1: %2").arg(file, reason));
        return 1;
    }
    // Never closed: Qt keeps pointers into it (its metatypes, its plugins' factories) to the end.
    return entry(&start);
}

} // namespace quelvar::app
