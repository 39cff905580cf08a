#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// Keeps every test away from the real user's files and screen.
namespace quelvar::test {

// A temporary home: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR, WINDIR
// and TMPDIR point into it for as long as it lives, and the previous values come back afterwards.
class IsolatedEnvironment
{
public:
    // NotMadeYet: as on a fresh account, XDG_CONFIG_HOME names a folder several levels of which
    // do not exist yet (configFolder() says which).
    enum class ConfigHome { Made, NotMadeYet };
    explicit IsolatedEnvironment(ConfigHome configHome = ConfigHome::Made);
    ~IsolatedEnvironment();
    IsolatedEnvironment(const IsolatedEnvironment &) = delete;
    IsolatedEnvironment &operator=(const IsolatedEnvironment &) = delete;

    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// Folders of the isolated environment now in force.
QString homeFolder();
QString configFolder();  // XDG_CONFIG_HOME
QString windowsFolder(); // WINDIR
QString scratchFolder(); // free for the test's own files

// Every file below folder (hidden ones too), relative to it, sorted.
QStringList filesBelow(const QString &folder);

// The message boxes shown since the test began (the test main records them instead of showing
// them, so no test can hang on a modal box).
QStringList &recordedMessages();
QStringList takeMessages();
void recordMessagesInsteadOfShowing();

} // namespace quelvar::test
