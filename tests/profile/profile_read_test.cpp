// Reading values and name lists with GetPrivateProfileStringA.

#include "inifiles.h"

#include "support/isolation.h"

#include "files/profile.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

// Writes INI files byte for byte and checks what GetPrivateProfileStringA makes of them, in both
// the buffer and the returned length. Tests put files in the Windows folder by full path but
// mostly hand the call a bare name, so the lookup is exercised along with the parsing. With a key
// the call gives one value; with a null key or section it gives a list of names. Reads go through
// readValue(), which guards the buffer, except where the size is 0 or there is no buffer.
constexpr char kFile[] = "TEST.INI";
// A write of up to this many bytes past the size lands in memory the test owns and shows as a
// changed '#'. For size 4 the buffer has 12 bytes, of which 4 to 11 must stay '#'.
constexpr size_t kGuard = 8;

QString windowsFile(const QString &name = QString::fromLatin1(kFile))
{
    return QDir(windowsFolder()).filePath(name);
}

// Keeps the whole buffer and not just the text, because a list of names has codes 0 between its
// names and one more behind the result.
struct Read
{
    QByteArray buffer; // all size characters of it
    unsigned long result = 0;

    // Cuts by the returned length, not at the first code 0, so a wrong length also shows as a
    // wrong text.
    QByteArray text() const { return buffer.left(qsizetype(result)); }
};

// Reads into a buffer of exactly size characters followed by guard bytes, and checks that the
// result is within the buffer, is followed by a code 0, and that nothing was written past size.
Read readValue(const char *section,
               const char *key,
               const char *defaultValue,
               unsigned long size,
               const char *file = kFile)
{
    // Filled with '#' and not with zeros, so that the code 0 looked for below can only have been
    // written by the call.
    QByteArray buffer(qsizetype(size + kGuard), '#');
    const unsigned long result
        = files::GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), size, file);
    // The final code 0 needs a place too, so the result stays below size. No result can meet this
    // for size 0, which is why that size is tested without this helper.
    EXPECT_LT(result, size);
    // EXPECT_LT lets the test go on after a failure, and at() must not be asked for a place
    // outside the buffer.
    if (result < size) {
        EXPECT_EQ(buffer.at(qsizetype(result)), '\0');
    }
    EXPECT_EQ(buffer.mid(qsizetype(size)), QByteArray(kGuard, '#')) << "written past the buffer";
    return {buffer.left(qsizetype(size)), result};
}

struct ReadCase
{
    const char *what;
    // With nothing here putFile() removes the file, so the case does not see the one that the case
    // before it left.
    std::optional<QByteArray> file;
    const char *section;
    const char *key;
    const char *defaultValue;
    // Counts the final code 0: size 4 holds at most three characters, so "abc" fits and "abcdef"
    // is cut to "abc".
    unsigned long size;
    QByteArray expected;
};

} // namespace

TEST(ProfileRead, ValuesFollowThePlatformsRules)
{
    const QByteArray twoSections = "[First]\nalpha=1\n[Second]\nbeta=2\n";
    // Some literals are split, as in "\xc3\x9f" "e", because a hex escape takes in every hex digit
    // after it and would swallow the "e". Of quotes, one matching pair goes and the rest is value:
    // ""x"" gives "x" with its inner quotes, while "x' keeps both marks. Where a section or key is
    // repeated, the first one counts, and a key that stands only in the second section of a name
    // is not found.
    const ReadCase cases[] = {
        {"missing file", std::nullopt, "First", "alpha", "dflt", 64, "dflt"},
        {"missing section", twoSections, "Third", "alpha", "dflt", 64, "dflt"},
        {"missing key", twoSections, "First", "gamma", "dflt", 64, "dflt"},
        {"key of another section", twoSections, "First", "beta", "dflt", 64, "dflt"},
        {"first section", twoSections, "First", "alpha", "dflt", 64, "1"},
        {"later section", twoSections, "Second", "beta", "dflt", 64, "2"},
        {"key before any section", "k=1\n[s]\nj=2\n", "s", "k", "dflt", 64, "dflt"},
        {"case of names",
         "[ADD-ins32]\nquelvar.QUELVARclass=1\n",
         "Add-Ins32",
         "Quelvar.QuelvarClass",
         "dflt",
         64,
         "1"},
        {"case of non-ASCII names",
         "[Gr\xc3\x96\xc3\x9f"
         "e]\nSCHL\xc3\x9c"
         "SSEL=1\n",
         "gr\xc3\xb6\xc3\x9f"
         "e",
         "schl\xc3\xbc"
         "ssel",
         "dflt",
         64,
         "1"},
        {"bytes that are no text, equal", "[\xff]\n\xfe=1\n", "\xff", "\xfe", "dflt", 64, "1"},
        {"bytes that are no text, different",
         "[\xff]\n\xfe=1\n",
         "\xfe",
         "\xfe",
         "dflt",
         64,
         "dflt"},
        {"blanks inside the brackets", "[  s  ]\nk=1\n", "s", "k", "dflt", 64, "1"},
        {"blanks around the names asked for", "[s]\nk=1\n", "  s ", " k\t", "dflt", 64, "1"},
        {"blanks around key and value", "[s]\n  \tk \t=  v w \t \n", "s", "k", "dflt", 64, "v w"},
        {"double quotes", "[s]\nk=  \" a b \"  \n", "s", "k", "dflt", 64, " a b "},
        {"single quotes", "[s]\nk='x'\n", "s", "k", "dflt", 64, "x"},
        {"only one pair of quotes", "[s]\nk=\"\"x\"\"\n", "s", "k", "dflt", 64, "\"x\""},
        {"quotes that do not match", "[s]\nk=\"x'\n", "s", "k", "dflt", 64, "\"x'"},
        {"a lone quote", "[s]\nk=\"\n", "s", "k", "dflt", 64, "\""},
        {"empty double quotes", "[s]\nk=\"\"\n", "s", "k", "dflt", 64, ""},
        {"empty single quotes", "[s]\nk=''\n", "s", "k", "dflt", 64, ""},
        {"quotes inside", "[s]\nk=a \"b\" c\n", "s", "k", "dflt", 64, "a \"b\" c"},
        {"split at the first =", "[s]\nk=a=b\n", "s", "k", "dflt", 64, "a=b"},
        {"empty value", "[s]\nk=\n", "s", "k", "dflt", 64, ""},
        {"comment", "[s]\n;k=1\n", "s", ";k", "dflt", 64, "dflt"},
        {"indented comment", "[s]\n  ; k=1\n", "s", "; k", "dflt", 64, "dflt"},
        {"# starts a key", "[s]\n#k=1\n", "s", "#k", "dflt", 64, "1"},
        {"line that is no pair", "[s]\nk\nk 1\n", "s", "k", "dflt", 64, "dflt"},
        {"empty key", "[s]\n=1\n", "s", "", "dflt", 64, "dflt"},
        {"first of two sections", "[s]\nk=1\n[S]\nk=2\nj=3\n", "s", "k", "dflt", 64, "1"},
        {"second section of a name unread", "[s]\nk=1\n[S]\nj=3\n", "s", "j", "dflt", 64, "dflt"},
        {"first of two keys", "[s]\nk=1\nK=2\n", "s", "k", "dflt", 64, "1"},
        {"CRLF line ends", "[s]\r\nk= v \r\n", "s", "k", "dflt", 64, "v"},
        {"last line without line end", "[s]\nk=v", "s", "k", "dflt", 64, "v"},
        {"header without ]", "[s\nk=v\n", "s", "k", "dflt", 64, "v"},
        {"text after the header", "[s] ; note\nk=v\n", "s", "k", "dflt", 64, "v"},
        {"value cut to size - 1", "[s]\nk=abcdef\n", "s", "k", "dflt", 4, "abc"},
        {"value that just fits", "[s]\nk=abc\n", "s", "k", "dflt", 4, "abc"},
        {"size 1", "[s]\nk=abc\n", "s", "k", "dflt", 1, ""},
        {"default cut to size - 1", std::nullopt, "s", "k", "NotFound", 4, "Not"},
        {"default less its trailing blanks", std::nullopt, "s", "k", " d \t ", 64, " d"},
        {"null default", std::nullopt, "s", "k", nullptr, 64, ""},
        {"byte order mark before the first section",
         "\xEF\xBB\xBF[s]\r\nk=v\r\n",
         "s",
         "k",
         "dflt",
         64,
         "v"},
        {"byte order mark before a key of no section",
         "\xEF\xBB\xBFk=v\n[s]\n",
         "s",
         "k",
         "dflt",
         64,
         "dflt"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Stops the whole test when the file cannot be set up, since the read would then judge the
        // contents of an earlier case.
        ASSERT_TRUE(putFile(windowsFile(), c.file));
        const Read read = readValue(c.section, c.key, c.defaultValue, c.size);
        EXPECT_EQ(read.text(), c.expected);
        // left() gives the whole buffer for a length beyond it, so the length is also compared by
        // itself.
        EXPECT_EQ(read.result, static_cast<unsigned long>(c.expected.size()));
    }
}

TEST(ProfileRead, NoBufferOrSizeZeroCopiesNothing)
{
    ASSERT_TRUE(putFile(windowsFile(), QByteArray("[s]\nk=value\n")));
    // Four marks without a final code 0, so the comparison below has to give the length.
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(files::GetPrivateProfileStringA("s", "k", "dflt", buffer, 0, kFile), 0ul);
    // Asks for the list of sections, so that size 0 is tried for lists as well as for single
    // values.
    EXPECT_EQ(files::GetPrivateProfileStringA(nullptr, nullptr, "dflt", buffer, 0, kFile), 0ul);
    EXPECT_EQ(QByteArray(buffer, 4), "####");
    EXPECT_EQ(files::GetPrivateProfileStringA("s", "k", "dflt", nullptr, 64, kFile), 0ul);
}

TEST(ProfileRead, NullFileIsAMissingOne)
{
    // The null name replaces the helper's default argument; no file is set up, as there is no name
    // to find one by.
    const Read read = readValue("s", "k", "dflt", 64, nullptr);
    EXPECT_EQ(read.text(), "dflt");
}

TEST(ProfileRead, NullSectionOrKeyListsNamesEachOnce)
{
    // The file holds what a list must leave out: a key before any section, a comment, K repeating
    // k, a section without a name, and ALPHA repeating Alpha. Names come in their first spelling,
    // and "later" is not listed because it stands in the second Alpha.
    ASSERT_TRUE(putFile(windowsFile(),
                        QByteArray("top=0\n[Alpha]\nk=1\n; c=2\nK=3\nother=4\n[]\n[beta]\n"
                                   "[ALPHA]\nlater=5\n")));
    struct ListCase
    {
        const char *what;
        const char *section;
        unsigned long size;
        // Built with an explicit length, as QByteArray would otherwise end the literal at its
        // first code 0.
        QByteArray expected;
        unsigned long result; // up to, without, the final code 0
    };
    // "Alpha" and "beta" with a code 0 each make 11, and the final code 0 makes 12, so size 12
    // just fits. A list that is too long is cut to size - 2 and closed by two codes 0: size 11
    // keeps nine characters, "Alpha", a code 0 and "bet". A default is no list and is cut to size
    // - 1: size 3 gives "df" and 2.
    const ListCase cases[] = {
        {"sections", nullptr, 64, QByteArray("Alpha\0beta\0\0", 12), 11},
        {"keys of the first section", "alpha", 64, QByteArray("k\0other\0\0", 9), 8},
        {"keys of a section without any", "beta", 64, QByteArray("\0", 1), 0},
        {"keys of a missing section: the default", "gamma", 64, QByteArray("dflt\0", 5), 4},
        {"default cut to size - 1", "gamma", 3, QByteArray("df\0", 3), 2},
        {"list that just fits", nullptr, 12, QByteArray("Alpha\0beta\0\0", 12), 11},
        {"last name cut", nullptr, 11, QByteArray("Alpha\0bet\0\0", 11), 9},
        {"first name cut", nullptr, 5, QByteArray("Alp\0\0", 5), 3},
        {"size 2", nullptr, 2, QByteArray("\0\0", 2), 0},
        {"size 1", nullptr, 1, QByteArray("\0", 1), 0},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readValue(c.section, nullptr, "dflt", c.size);
        // The list goes on to its final code 0, one past the result.
        EXPECT_EQ(read.buffer.left(c.expected.size()), c.expected);
        EXPECT_EQ(read.result, c.result);
    }
}

TEST(ProfileRead, AListOfWhatIsMissingIsTheDefault)
{
    struct MissingCase
    {
        const char *what;
        std::optional<QByteArray> file;
        const char *section;
        const char *defaultValue;
        QByteArray expected;
    };
    const MissingCase cases[] = {
        {"keys of a missing file", std::nullopt, "s", "dflt", "dflt"},
        {"sections of a missing file", std::nullopt, nullptr, "dflt", "dflt"},
        {"keys of a missing section, null default", "[t]\nk=1\n", "s", nullptr, ""},
        {"default less its trailing blanks", "[t]\nk=1\n", "s", "d  ", "d"},
        // What is there, if empty, is no missing thing.
        {"sections of an empty file", "", nullptr, "dflt", ""},
        {"keys of an empty section", "[s]\n", "s", "dflt", ""},
    };
    for (const MissingCase &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty string makes an empty file, while nothing removes the file; the first gives an
        // empty list and the second the default.
        ASSERT_TRUE(putFile(windowsFile(), c.file));
        const Read read = readValue(c.section, nullptr, c.defaultValue, 64);
        EXPECT_EQ(read.text(), c.expected);
        EXPECT_EQ(read.result, static_cast<unsigned long>(c.expected.size()));
    }
}

TEST(ProfileRead, FileWithoutFolderIsLookedForInTheWindowsDirectory)
{
    const QString windir = windowsFolder();
    const QString config = configFolder();
    const QString home = homeFolder();
    // The same file name goes into four folders, each with a value naming its place, so the value
    // read tells which file was found.
    ASSERT_TRUE(putFile(QDir(windir).filePath(kFile), QByteArray("[s]\nk=windir\n")));
    ASSERT_TRUE(putFile(QDir(config).filePath(kFile), QByteArray("[s]\nk=config\n")));
    // Opening a file for writing does not make its folder, so .config has to be there first.
    ASSERT_TRUE(QDir(home).mkpath(".config"));
    ASSERT_TRUE(putFile(QDir(home).filePath(".config/TEST.INI"), QByteArray("[s]\nk=home\n")));
    const QString scratch = QDir(scratchFolder()).filePath(kFile);
    ASSERT_TRUE(putFile(scratch, QByteArray("[s]\nk=named\n")));

    EXPECT_EQ(readValue("s", "k", "dflt", 64).text(), "windir");
    EXPECT_EQ(readValue("s", "k", "dflt", 64, "test.ini").text(), "dflt")
        << "names are case-sensitive";
    // A name with a folder is used as it is, past the Windows directory. The encoded name is a
    // temporary that lives until the end of this full expression, long enough for the call.
    EXPECT_EQ(readValue("s", "k", "dflt", 64, QFile::encodeName(scratch).constData()).text(),
              "named");
    // An empty WINDIR counts like an unset one: the lookup moves on to XDG_CONFIG_HOME and, once
    // that is unset too, to .config in the home folder.
    qputenv("WINDIR", "");
    EXPECT_EQ(readValue("s", "k", "dflt", 64).text(), "config");
    qunsetenv("WINDIR");
    EXPECT_EQ(readValue("s", "k", "dflt", 64).text(), "config");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(readValue("s", "k", "dflt", 64).text(), "home");
    // Setting WINDIR again brings its file back, so the folder is worked out on each call and not
    // kept from an earlier one.
    qputenv("WINDIR", QFile::encodeName(windir));
    EXPECT_EQ(readValue("s", "k", "dflt", 64).text(), "windir");
}

TEST(ProfileRead, WhatIsNoRegularFileGivesTheDefault)
{
    ASSERT_TRUE(QDir(windowsFolder()).mkdir("FOLDER.INI"));
    EXPECT_EQ(readValue("s", "k", "dflt", 64, "FOLDER.INI").text(), "dflt");
    // Opening a pipe for reading would wait for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(windowsFile("PIPE.INI")).constData(), 0600), 0);
    // The mode 0600 lets the owner read the pipe, so the default comes from the kind of file and
    // not from its permissions.
    EXPECT_EQ(readValue("s", "k", "dflt", 64, "PIPE.INI").text(), "dflt");
    EXPECT_EQ(readValue("s", "k", "dflt", 64, "").text(), "dflt");
}
