/*
 * Points the variables that name the user's folders into a fresh temporary tree, and puts the
 * earlier values back when the object ends. The folder getters read those variables anew on each
 * call, so they follow whichever environment is in force. Message boxes go to one list shared by
 * the whole process, which takeMessages() empties.
 */
#include "isolation.h"

#include "toolkit/messagebox.h"

#include <QDir>
#include <QDirIterator>

namespace quelvar::test {

namespace {
// Entry i belongs with entry i of kFolders, as the constructor walks both with one index: a
// variable added here needs its folder at the same place there.
const QByteArray kVariables[] = {"HOME",
                                 "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR",
                                 "WINDIR",
                                 "TMPDIR"};
const char *const kFolders[] = {"home", "config", "data", "cache", "runtime", "windows", "tmp"};
} // namespace

// In /tmp whatever TMPDIR names: the path of a socket in the runtime folder must stay short, and
// the second user must reach the folders a test shares with it.
IsolatedEnvironment::IsolatedEnvironment(ConfigHome configHome)
    : m_root(QStringLiteral("/tmp/quelvar-test-XXXXXX"))
{
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("scratch"));
    for (size_t i = 0; i < std::size(kVariables); ++i) {
        const QByteArray &name = kVariables[i];
        // Saved before qputenv below overwrites it. An unset variable is kept as nullopt, distinct
        // from one set to an empty value, so that the destructor can unset it again.
        m_saved.append({name,
                        qEnvironmentVariableIsSet(name.constData())
                            ? std::optional(qgetenv(name.constData()))
                            : std::nullopt});
        root.mkpath(QString::fromLatin1(kFolders[i]));
        // The runtime folder must be the user's alone, or Qt refuses it.
        QFile::setPermissions(root.filePath(QString::fromLatin1(kFolders[i])),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name.constData(),
                QFile::encodeName(root.filePath(QString::fromLatin1(kFolders[i]))));
    }
    // Comes after the loop, which has saved the old value and set the usual one. Neither "new" nor
    // anything below it is created here.
    if (configHome == ConfigHome::NotMadeYet)
        qputenv("XDG_CONFIG_HOME",
                QFile::encodeName(root.filePath(QStringLiteral("new/home/.config"))));
    qputenv("QUELVAR_TEST_SCRATCH", QFile::encodeName(root.filePath(QStringLiteral("scratch"))));
}

// m_root is destroyed only after this body, so the variables stop naming the tree before it is
// removed.
IsolatedEnvironment::~IsolatedEnvironment()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    qunsetenv("QUELVAR_TEST_SCRATCH");
}

QString homeFolder()
{
    return qEnvironmentVariable("HOME");
}
QString configFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}
QString windowsFolder()
{
    return qEnvironmentVariable("WINDIR");
}
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order; sorting lets a test compare the result with a fixed list.
    files.sort();
    return files;
}

QString scratchFolder()
{
    return qEnvironmentVariable("QUELVAR_TEST_SCRATCH");
}

QStringList &recordedMessages()
{
    static QStringList messages;
    return messages;
}

QStringList takeMessages()
{
    return std::exchange(recordedMessages(), {});
}

void recordMessagesInsteadOfShowing()
{
    toolkit::setMessageBoxHandler([](const QString &text) { recordedMessages().append(text); });
}

} // namespace quelvar::test
