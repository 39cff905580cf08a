// Writing and deleting with WritePrivateProfileStringA: every other byte of the file stays.

#include "inifiles.h"

#include "support/isolation.h"
#include "support/otheruser.h"

#include "files/profile.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

// Changes INI files with WritePrivateProfileStringA and compares the whole file afterwards, so
// that a byte changed elsewhere is noticed. A value sets a key, a null value deletes the key and a
// null key deletes the section. The first table holds calls that succeed, each also read back with
// GetPrivateProfileStringA; the second holds calls that must fail and leave the file, or its
// absence, as it was. The tests after them deal with the file itself: its kind, permissions, link
// and folder.
constexpr char kFile[] = "TEST.INI";

QString windowsFile(const QString &name = QString::fromLatin1(kFile))
{
    return QDir(windowsFolder()).filePath(name);
}

QByteArray readValue(const char *section, const char *key, const char *file = kFile)
{
    char buffer[64];
    const unsigned long n
        = files::GetPrivateProfileStringA(section, key, "<none>", buffer, sizeof buffer, file);
    return QByteArray(buffer, qsizetype(n));
}

struct WriteCase
{
    const char *what;
    // Nothing means that there is no file before the call, which differs from an empty file.
    std::optional<QByteArray> before;
    const char *section;
    // Null deletes every section of the name, and the value is then ignored, even when one is
    // given.
    const char *key;
    const char *value;
    // Nothing means that there must be no file afterwards either: deleting from a missing file
    // does not create it.
    std::optional<QByteArray> after;
    QByteArray readBack; // of section and key (or of the key "k" when deleting a section)
};

} // namespace

TEST(ProfileWrite, ChangesOnlyWhatItMust)
{
    // A new key goes behind the last entry of its section, ahead of the blank lines and comments
    // that end it, or right behind the header when there is no entry. Added lines end as the first
    // line of the file does: "[a]\r\nx=1\n" gets CRLF lines, and its own "\n" stays. A missing
    // last line end is supplied only when a line is added behind it. Setting changes the first
    // entry of a key, while deleting removes all of them in that section.
    const WriteCase cases[] = {
        {"creates the file", std::nullopt, "s", "k", "v", "[s]\nk=v\n", "v"},
        {"empty file", "", "s", "k", "v", "[s]\nk=v\n", "v"},
        {"new section at the end",
         "; top\n\n[a]\nx=1\n",
         "s",
         "k",
         "v",
         "; top\n\n[a]\nx=1\n[s]\nk=v\n",
         "v"},
        {"last line without line end", "[a]\nx=1", "s", "k", "v", "[a]\nx=1\n[s]\nk=v\n", "v"},
        {"new key at the end of its section",
         "[s]\nx=1\n\n\n[t]\ny=2\n",
         "s",
         "k",
         "v",
         "[s]\nx=1\nk=v\n\n\n[t]\ny=2\n",
         "v"},
        {"before a comment that ends the section",
         "[s]\nx=1\n; note\n[t]\n",
         "s",
         "k",
         "v",
         "[s]\nx=1\nk=v\n; note\n[t]\n",
         "v"},
        {"after lines that are no entry",
         "[s]\nx=1\nnot a pair\ny=2\n\n; next\n",
         "s",
         "k",
         "v",
         "[s]\nx=1\nnot a pair\ny=2\nk=v\n\n; next\n",
         "v"},
        {"section without entries",
         "[s]\n; c\n\n[t]\n",
         "s",
         "k",
         "v",
         "[s]\nk=v\n; c\n\n[t]\n",
         "v"},
        {"section with its header only", "[s]\n[t]\n", "s", "k", "v", "[s]\nk=v\n[t]\n", "v"},
        {"section last, without line end", "[s]\nx=1", "s", "k", "v", "[s]\nx=1\nk=v\n", "v"},
        {"header last, without line end", "[s]", "s", "k", "v", "[s]\nk=v\n", "v"},
        {"replaced in place", "[s]\n  K = old  \n; c\n", "s", "k", "v", "[s]\n  K = v\n; c\n", "v"},
        {"quoted value replaced",
         "[s]\nk=\"old\"\nz=9\n",
         "s",
         "k",
         "new",
         "[s]\nk=new\nz=9\n",
         "new"},
        {"names matched without regard to case",
         "[ADD-INS32]\nQUELVAR.QUELVARCLASS=1\n",
         "Add-Ins32",
         "Quelvar.QuelvarClass",
         "0",
         "[ADD-INS32]\nQUELVAR.QUELVARCLASS=0\n",
         "0"},
        {"CRLF file, new section",
         "[a]\r\nx=1\r\n",
         "s",
         "k",
         "v",
         "[a]\r\nx=1\r\n[s]\r\nk=v\r\n",
         "v"},
        {"CRLF file, new key, no last line end",
         "[s]\r\nx=1",
         "s",
         "k",
         "v",
         "[s]\r\nx=1\r\nk=v\r\n",
         "v"},
        {"CRLF file, replaced", "[s]\r\nk=1\r\n", "s", "k", "v", "[s]\r\nk=v\r\n", "v"},
        {"line end of the first line",
         "[a]\r\nx=1\n",
         "s",
         "k",
         "v",
         "[a]\r\nx=1\n[s]\r\nk=v\r\n",
         "v"},
        {"first of repeated names",
         "[s]\nk=1\nk=2\n[S]\nk=3\n",
         "s",
         "k",
         "v",
         "[s]\nk=v\nk=2\n[S]\nk=3\n",
         "v"},
        {"names written trimmed", std::nullopt, " s\t", "  k ", "v", "[s]\nk=v\n", "v"},
        {"value written as it stands", std::nullopt, "s", "k", " v ", "[s]\nk= v \n", "v"},
        {"empty value", std::nullopt, "s", "k", "", "[s]\nk=\n", ""},
        {"value with = ; # and quotes inside",
         std::nullopt,
         "s",
         "k",
         "a=b ;c #d \"e\"",
         "[s]\nk=a=b ;c #d \"e\"\n",
         "a=b ;c #d \"e\""},
        {"key with ] # and spaces inside", std::nullopt, "s", "#a] b", "v", "[s]\n#a] b=v\n", "v"},
        {"section with [ = and ;", std::nullopt, "[x=;y", "k", "v", "[[x=;y]\nk=v\n", "v"},
        {"key deleted, every entry of it",
         "[s]\nk=1\nj=2\nK = 3\n[t]\nk=4\n",
         "s",
         "k",
         nullptr,
         "[s]\nj=2\n[t]\nk=4\n",
         "<none>"},
        {"missing key deleted", "[s]\nj=2", "s", "k", nullptr, "[s]\nj=2", "<none>"},
        {"missing file, key deleted", std::nullopt, "s", "k", nullptr, std::nullopt, "<none>"},
        {"sections deleted, each of the name",
         "[a]\nx=1\n[s]\nk=1\n; c\n\n[b]\ny=2\n[S]\nk=3\n",
         "s",
         nullptr,
         nullptr,
         "[a]\nx=1\n[b]\ny=2\n",
         "<none>"},
        {"missing section deleted", "[a]\nx=1", "s", nullptr, "v", "[a]\nx=1", "<none>"},
        // A leading byte order mark belongs to no line: the first section is found behind it.
        {"byte order mark, replaced",
         "\xEF\xBB\xBF[Sec]\r\nKey=V\r\n",
         "Sec",
         "Key",
         "N",
         "\xEF\xBB\xBF[Sec]\r\nKey=N\r\n",
         "N"},
        {"byte order mark, new key",
         "\xEF\xBB\xBF[s]\nx=1\n[t]\n",
         "s",
         "k",
         "v",
         "\xEF\xBB\xBF[s]\nx=1\nk=v\n[t]\n",
         "v"},
        {"byte order mark alone", "\xEF\xBB\xBF", "s", "k", "v", "\xEF\xBB\xBF[s]\nk=v\n", "v"},
        {"byte order mark, section deleted",
         "\xEF\xBB\xBF[s]\nk=1\n[t]\ny=2\n",
         "s",
         nullptr,
         nullptr,
         "\xEF\xBB\xBF[t]\ny=2\n",
         "<none>"},
        {"byte order mark after the start is text",
         "[a]\n\xEF\xBB\xBF[s]\nk=1\n",
         "s",
         "k",
         "v",
         "[a]\n\xEF\xBB\xBF[s]\nk=1\n[s]\nk=v\n",
         "v"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(putFile(windowsFile(), c.before));
        // Deleting what is not there counts as success too, though nothing changes.
        EXPECT_TRUE(files::WritePrivateProfileStringA(c.section, c.key, c.value, kFile));
        EXPECT_EQ(fileBytes(windowsFile()), c.after);
        // A null key would ask for a list of names, so after deleting a section the key "k" is
        // looked up instead.
        EXPECT_EQ(readValue(c.section, c.key ? c.key : "k"), c.readBack);
    }
}

TEST(ProfileWrite, RefusesWhatWouldCorruptTheFileAndChangesNothing)
{
    struct RefusedCase
    {
        const char *what;
        const char *section;
        const char *key;
        const char *value;
    };
    // Each of these would read back as something else. "a=b" with the value "v" would give the
    // line "a=b=v", which is the key "a" with the value "b=v"; a value "a\nb=c" would add an entry
    // "b". Names are judged without the blanks around them, so " ;k" counts as starting a comment.
    // The last two rows show that deleting checks names as well.
    const RefusedCase cases[] = {
        {"null section", nullptr, "k", "v"},
        {"null section and key", nullptr, nullptr, "v"},
        {"empty section", "", "k", "v"},
        {"blank section", " \t", "k", "v"},
        {"section with ]", "a]b", "k", "v"},
        {"section with a line break", "a\nb", "k", "v"},
        {"section with CR", "a\rb", "k", "v"},
        {"empty key", "s", "", "v"},
        {"blank key", "s", "  ", "v"},
        {"key with =", "s", "a=b", "v"},
        {"key starting a comment", "s", " ;k", "v"},
        {"key starting a header", "s", "[k", "v"},
        {"key with a line break", "s", "a\nb", "v"},
        {"key with CR", "s", "a\r", "v"},
        {"value with a line break", "s", "k", "a\nb=c"},
        {"value with CR", "s", "k", "a\r"},
        {"deleting with an unwritable key", "s", "a=b", nullptr},
        {"deleting an unwritable section", "a]", nullptr, nullptr},
    };
    // Holds the section s and the key k that many of the cases name, so a refused value has an
    // existing entry it could have damaged.
    const QByteArray before = "; keep\r\n[s]\r\nk=1\r\n";
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::optional<QByteArray> &file :
             {std::optional(before), std::optional<QByteArray>()}) {
            // In the second round this removes the file, and the refused call must not create one.
            ASSERT_TRUE(putFile(windowsFile(), file));
            EXPECT_FALSE(files::WritePrivateProfileStringA(c.section, c.key, c.value, kFile));
            EXPECT_EQ(fileBytes(windowsFile()), file);
        }
    }
    // Reading gives the default for these two file names, but writing has to report that it stored
    // nothing.
    EXPECT_FALSE(files::WritePrivateProfileStringA("s", "k", "v", nullptr));
    EXPECT_FALSE(files::WritePrivateProfileStringA("s", "k", "v", ""));
}

TEST(ProfileWrite, WhatCannotBeWrittenStaysAsItIs)
{
    // A folder or a pipe of the name.
    ASSERT_TRUE(QDir(windowsFolder()).mkdir("FOLDER.INI"));
    EXPECT_FALSE(files::WritePrivateProfileStringA("s", "k", "v", "FOLDER.INI"));
    EXPECT_TRUE(QFileInfo(windowsFile("FOLDER.INI")).isDir());
    ASSERT_EQ(mkfifo(QFile::encodeName(windowsFile("PIPE.INI")).constData(), 0600), 0);
    // A plain open of a pipe for writing waits for a reader, and there is none here, so a wrong
    // approach would hang the test rather than fail it.
    EXPECT_FALSE(files::WritePrivateProfileStringA("s", "k", "v", "PIPE.INI"));
    EXPECT_FALSE(QFileInfo(windowsFile("PIPE.INI")).isFile());

    // A Windows directory that cannot be: WINDIR names a file.
    const QString notAFolder = QDir(scratchFolder()).filePath("windir");
    // The file standing in the folder's place holds a valid entry k=1, so a write that went to it
    // by mistake would show in its bytes.
    ASSERT_TRUE(putFile(notAFolder, QByteArray("[s]\nk=1\n")));
    qputenv("WINDIR", QFile::encodeName(notAFolder));
    EXPECT_FALSE(files::WritePrivateProfileStringA("s", "k", "v", kFile));
    EXPECT_EQ(fileBytes(notAFolder), QByteArray("[s]\nk=1\n"));

    // A folder named in the file name that is not there is not made.
    const QString missingFolder = QDir(scratchFolder()).filePath("missing/TEST.INI");
    EXPECT_FALSE(files::WritePrivateProfileStringA(
        "s", "k", "v", QFile::encodeName(missingFolder).constData()));
    // Looks for the folder and not just the file. Only the Windows directory is made when missing,
    // as the last test shows.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(missingFolder).path()));
}

TEST(ProfileWrite, FileWithoutPermissionsIsNotReplaced)
{
    // Permissions do not bind the superuser: where the tests run as root, this runs as another
    // user.
    if (test::rerunAsOtherUserWhereRoot())
        return;
    const QByteArray before = "[s]\nk=1\n";
    // Read-only; and write-only, which cannot be rewritten without losing what it holds.
    for (const mode_t mode : {0444, 0200}) {
        // The mode is shown in decimal: 0444 appears as 292 and 0200 as 128.
        SCOPED_TRACE(mode);
        // Relies on the mode 0600 set at the end of the round before, as a file left read-only
        // could not be opened for writing here.
        ASSERT_TRUE(putFile(windowsFile(), before));
        ASSERT_EQ(chmod(QFile::encodeName(windowsFile()).constData(), mode), 0);
        EXPECT_FALSE(files::WritePrivateProfileStringA("s", "k", "v", kFile));
        // Has to come before the comparison: with the mode 0200 fileBytes() could not open the
        // file and would report it as missing.
        ASSERT_EQ(chmod(QFile::encodeName(windowsFile()).constData(), 0600), 0);
        EXPECT_EQ(fileBytes(windowsFile()), before);
    }
}

TEST(ProfileWrite, ReplacesTheFileWholeKeepingItsModeAndLink)
{
    // The real file lies in another folder than the link, so that leftovers can be looked for in
    // each of them.
    const QString target = QDir(scratchFolder()).filePath("dotfiles.ini");
    ASSERT_TRUE(putFile(target, QByteArray("[s]\nk=1\n")));
    // A mode that a newly made file would hardly get by itself, neither 0600 nor the common 0644,
    // so finding it afterwards means it was carried over.
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(target, windowsFile()));

    EXPECT_TRUE(files::WritePrivateProfileStringA("s", "k", "2", kFile));

    // Renaming a new file onto the link's own path would put a regular file in its place and leave
    // the target with the old value.
    EXPECT_TRUE(QFileInfo(windowsFile()).isSymLink());
    EXPECT_EQ(fileBytes(target), QByteArray("[s]\nk=2\n"));
    struct stat status = {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &status), 0);
    // The mask drops the file type, which st_mode holds too, and keeps the permission bits along
    // with set-user-ID, set-group-ID and sticky.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(
        QDir(windowsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{kFile});
    // Hidden entries are listed as well, since a temporary file's name may start with a dot. The
    // target's folder counts too, because a replacement has to be on the target's file system to
    // be renamed over it.
    EXPECT_EQ(
        QDir(scratchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{"dotfiles.ini"});
}

TEST(ProfileWrite, MakesTheWindowsDirectoryWhenMissing)
{
    const QString config = QDir(homeFolder()).filePath(".config");
    // With both variables gone the Windows directory falls back to .config in the home folder.
    qunsetenv("WINDIR");
    qunsetenv("XDG_CONFIG_HOME");
    // If the folder were there already, the write would succeed without showing that it makes one.
    ASSERT_FALSE(QFileInfo::exists(config));
    EXPECT_TRUE(files::WritePrivateProfileStringA("s", "k", "v", kFile));
    EXPECT_EQ(fileBytes(QDir(config).filePath(kFile)), QByteArray("[s]\nk=v\n"));
}
