// The folder the host listens in: XDG_RUNTIME_DIR only when it is this user's alone, else Qt's
// fallback in the temporary folder, and the listening folder itself checked before the bind.

#include "automation/privatefolder.h"

#include "platform/error.h"
#include "support/isolation.h"
#include "support/otheruser.h"
#include "support/qtprinters.h"
#include "support/scopedvariable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvar;

namespace {

QString userName()
{
    return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool makeFolder(const QString &path, mode_t mode)
{
    return ::mkdir(QFile::encodeName(path).constData(), mode) == 0
           && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A folder the other user made for themselves, where this user (root) may still look.
bool makeOtherUsersFolder(const QString &path)
{
    // They have to reach its parent, within this test's own folders, and make things in it.
    const QString parent = QFileInfo(path).absolutePath();
    const QString testRoot = QFileInfo(test::scratchFolder()).absolutePath();
    if (!parent.startsWith(testRoot + u'/') || ::chmod(QFile::encodeName(parent).constData(), 0777))
        return false;
    for (QString folder = QFileInfo(parent).absolutePath(); folder.startsWith(testRoot);
         folder = QFileInfo(folder).absolutePath())
        ::chmod(QFile::encodeName(folder).constData(), modeOf(folder) | S_IXOTH);
    return test::runAsOtherUser(
               {QStringLiteral("/bin/mkdir"), QStringLiteral("-m"), QStringLiteral("0700"), path},
               {})
           == 0;
}

class PrivateFolderTest : public testing::Test
{
protected:
    QString scratch = test::scratchFolder();
    QString temporary = QDir(scratch).filePath(QStringLiteral("tmp"));
    // Qt's fallback for an unusable runtime folder, in the temporary folder of this test.
    QString fallback = temporary + QStringLiteral("/runtime-") + userName();
    bool madeTemporary = QDir().mkpath(temporary);
    test::ScopedVariable tmpdir{"TMPDIR", QFile::encodeName(temporary)};
};

struct RuntimeCase
{
    const char *name;
    // Makes what XDG_RUNTIME_DIR names (in folder) and gives the variable's value.
    std::function<QString(const QString &folder)> make;
    bool used;       // true: it is the runtime folder; false: the fallback is
    const char *why; // part of what whyNotPrivate says of it, when it is refused
    bool needsOtherUser = false;
};

void PrintTo(const RuntimeCase &c, std::ostream *out)
{
    *out << c.name;
}

// A table of cases, each with a name and, where it needs one, the other user.
template<typename Case>
class FolderCases : public PrivateFolderTest, public testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(madeTemporary);
        QString why;
        if (this->GetParam().needsOtherUser && !test::otherUser(&why))
            GTEST_SKIP() << qPrintable(why);
    }
};

class RuntimeFolder : public FolderCases<RuntimeCase>
{
};

TEST_P(RuntimeFolder, IsXdgRuntimeDirOnlyWhenItIsThisUsersAlone)
{
    const RuntimeCase &c = GetParam();
    const QString given = c.make(QDir(scratch).filePath(QStringLiteral("runtime")));
    test::ScopedVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(given));

    const QString chosen = automation::privateRuntimeFolder();
    EXPECT_EQ(chosen, c.used ? given : fallback);
    EXPECT_EQ(automation::whyNotPrivate(chosen), QString());
    EXPECT_EQ(modeOf(chosen), mode_t(0700));
    if (!c.used && !given.isEmpty()) {
        EXPECT_TRUE(automation::whyNotPrivate(given).contains(QLatin1String(c.why)))
            << qPrintable(automation::whyNotPrivate(given));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ,
    RuntimeFolder,
    testing::Values(
        RuntimeCase{
            "Private",
            [](const QString &folder) { return makeFolder(folder, 0700) ? folder : QString(); },
            true,
            ""},
        // Made as Qt makes it.
        RuntimeCase{"Missing", [](const QString &folder) { return folder; }, true, ""},
        // Anybody could rename the folders made in it and put their own in their place.
        RuntimeCase{
            "OpenToEveryone",
            [](const QString &folder) { return makeFolder(folder, 0777) ? folder : QString(); },
            false,
            "mode 0777"},
        RuntimeCase{
            "OpenToItsGroup",
            [](const QString &folder) { return makeFolder(folder, 0750) ? folder : QString(); },
            false,
            "mode 0750"},
        RuntimeCase{"SymbolicLinkToAPrivateFolder",
                    [](const QString &folder) {
                        const QString target = folder + QStringLiteral("-target");
                        return makeFolder(target, 0700) && QFile::link(target, folder) ? folder
                                                                                       : QString();
                    },
                    false,
                    "symbolic link"},
        RuntimeCase{"AFile",
                    [](const QString &folder) {
                        QFile file(folder);
                        return file.open(QIODevice::WriteOnly) ? folder : QString();
                    },
                    false,
                    "not a folder"},
        RuntimeCase{
            "Relative", [](const QString &) { return QStringLiteral("runtime"); }, false, ""},
        RuntimeCase{"Unset", [](const QString &) { return QString(); }, false, ""},
        // Private, but someone else's: they could listen in it, or swap what is made there.
        RuntimeCase{
            "AnotherUsersPrivateFolder",
            [](const QString &folder) { return makeOtherUsersFolder(folder) ? folder : QString(); },
            false,
            "is owned by user",
            true}),
    [](const auto &info) { return std::string(info.param.name); });

struct FallbackCase
{
    const char *name;
    std::function<bool(const QString &fallback)> make;
    const char *why;
    bool needsOtherUser = false;
};

void PrintTo(const FallbackCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnusableFallback : public FolderCases<FallbackCase>
{
};

// With no usable folder at all there is no link: the error says why of each, and nothing is made.
TEST_P(UnusableFallback, GivesAnErrorSayingWhyOfBothFolders)
{
    const FallbackCase &c = GetParam();
    const QString runtime = QDir(scratch).filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(makeFolder(runtime, 0777));
    ASSERT_TRUE(c.make(fallback));
    test::ScopedVariable variable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    try {
        automation::makePrivateFolder(QStringLiteral("quelvar-link-XXXXXX"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Error &error) {
        EXPECT_TRUE(
            error.description().contains(runtime + QStringLiteral("\" may be entered by others")))
            << qPrintable(error.description());
        EXPECT_TRUE(
            error.description().contains(fallback + QStringLiteral("\" ") + QLatin1String(c.why)))
            << qPrintable(error.description());
    }
    EXPECT_EQ(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    ,
    UnusableFallback,
    testing::Values(
        // Qt does not mend the permissions of a folder that is there; neither does the host.
        FallbackCase{"OpenToOthers",
                     [](const QString &fallback) { return makeFolder(fallback, 0755); },
                     "may be entered by others (mode 0755"},
        FallbackCase{"SymbolicLink",
                     [](const QString &fallback) {
                         return makeFolder(fallback + QStringLiteral("-target"), 0700)
                                && QFile::link(fallback + QStringLiteral("-target"), fallback);
                     },
                     "is a symbolic link"},
        // Someone else made it first, in the shared temporary folder.
        FallbackCase{"MadeByAnotherUser",
                     [](const QString &fallback) { return makeOtherUsersFolder(fallback); },
                     "is owned by user",
                     true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrivateFolderTest, TheListeningFolderIsANewPrivateOneInTheRuntimeFolderUntilItGoes)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    std::unique_ptr<QTemporaryDir> first
        = automation::makePrivateFolder(QStringLiteral("quelvar-link-XXXXXX"));
    const std::unique_ptr<QTemporaryDir> second
        = automation::makePrivateFolder(QStringLiteral("quelvar-link-XXXXXX"));
    ASSERT_TRUE(first && second);
    const QString path = first->path();
    EXPECT_EQ(QFileInfo(path).absolutePath(), runtime);
    EXPECT_NE(path, second->path());
    EXPECT_EQ(automation::whyNotPrivate(path), QString());
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
