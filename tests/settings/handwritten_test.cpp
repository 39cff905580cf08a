// The store's file is for people: what a user writes reads as written, lines the store cannot use
// are read past without a word, and a change keeps every byte it does not touch.

#include "settingsfixture.h"

#include "files/settingsrules.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

using namespace quelvar;
using namespace quelvar::test;
using files::SettingsRow;

namespace {

// Counts what Qt or the store would print: reading a file must print nothing.
class MessageCounter
{
public:
    MessageCounter() { s_count = 0, m_previous = qInstallMessageHandler(&count); }
    ~MessageCounter() { qInstallMessageHandler(m_previous); }
    MessageCounter(const MessageCounter &) = delete;
    MessageCounter &operator=(const MessageCounter &) = delete;
    int count() const { return s_count; }

private:
    static void count(QtMsgType, const QMessageLogContext &, const QString &) { ++s_count; }
    static inline int s_count = 0;
    QtMessageHandler m_previous;
};

void writeStore(const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    writeFile(storePath(), bytes);
}

QList<SettingsRow> withoutCaption(QList<SettingsRow> rows, const QString &caption)
{
    rows.removeIf([&](const SettingsRow &row) { return row.key == caption; });
    return rows;
}

} // namespace

TEST(SettingsHandWritten, ReadAsWrittenAndSavedWithEveryOtherByteKept)
{
    const struct
    {
        const char *what;
        QByteArray file;
        QList<SettingsRow> read;
        QByteArray saved; // after saving new=v
    } cases[] = {
        {"a command line as written: quotes, commas, semicolons, backslashes",
         "[Programs]\n"
         "Q1=\"/x/My Tools/hello tool\" arg1 \"arg two\"\n"
         "Q2=/x/marker a,b,c\n"
         "Q3=/x/marker --opt=1 x;y\n"
         "Q4=C:\\tools\\x.exe \\\"q\\\"\n",
         {{"Q1", "\"/x/My Tools/hello tool\" arg1 \"arg two\""},
          {"Q2", "/x/marker a,b,c"},
          {"Q3", "/x/marker --opt=1 x;y"},
          {"Q4", "C:\\tools\\x.exe \\\"q\\\""}},
         "[Programs]\n"
         "Q1=\"/x/My Tools/hello tool\" arg1 \"arg two\"\n"
         "Q2=/x/marker a,b,c\n"
         "Q3=/x/marker --opt=1 x;y\n"
         "Q4=C:\\tools\\x.exe \\\"q\\\"\n"
         "new=v\n"},
        {"a caption as written, a backslash too; the blanks around it go, a command keeps them",
         "[Programs]\nTab\\there=/bin/true\n  Spaced out = /bin/x \n100% sure=/bin/y\n",
         {{"Tab\\there", "/bin/true"}, {"Spaced out", " /bin/x "}, {"100% sure", "/bin/y"}},
         "[Programs]\nTab\\there=/bin/true\n  Spaced out = /bin/x \n100% sure=/bin/y\nnew=v\n"},
        {"escapes in a caption, as the first release wrote them too",
         "[Programs]\nCap1%20t%20x%20%26x=/bin/x\n%20lead%3D=/bin/y\n",
         {{"Cap1 t x &x", "/bin/x"}, {" lead=", "/bin/y"}},
         "[Programs]\nCap1%20t%20x%20%26x=/bin/x\n%20lead%3D=/bin/y\nnew=v\n"},
        {"what QSettings took for syntax, and lines cut off",
         "[Programs] the programs\nkept=1 ; no comment\nq=\"/opt/x\nb=/opt/xy\\\nEdit",
         {{"kept", "1 ; no comment"}, {"q", "\"/opt/x"}, {"b", "/opt/xy\\"}},
         "[Programs] the programs\nkept=1 ; no comment\nq=\"/opt/x\nb=/opt/xy\\\nnew=v\nEdit"},
        {"a byte order mark",
         "\xEF\xBB\xBF[Programs]\nEditor=/usr/bin/vi\n",
         {{"Editor", "/usr/bin/vi"}},
         "\xEF\xBB\xBF[Programs]\nEditor=/usr/bin/vi\nnew=v\n"},
        {"CRLF line ends, the last line without one",
         "[Programs]\r\nA=/bin/a\r\nB=/bin/b",
         {{"A", "/bin/a"}, {"B", "/bin/b"}},
         "[Programs]\r\nA=/bin/a\r\nB=/bin/b\r\nnew=v\r\n"},
        {"no line end after the header", "[Programs]", {}, "[Programs]\nnew=v\n"},
        {"comments, blank lines and lines that are no setting",
         "# my tools\n[Programs]\n; mine\n\nA=/bin/a\njust some words\n=/bin/true\n  = /bin/z\n"
         "[Other\n# the end\n",
         {{"A", "/bin/a"}},
         "# my tools\n[Programs]\n; mine\n\nA=/bin/a\nnew=v\njust some words\n=/bin/true\n"
         "  = /bin/z\n[Other\n# the end\n"},
        {"blanks, comment marks and empty keys: the lines a plain key=value is not",
         "[Programs]\n lead=1\ntrail =2\n\tboth\v=3\nv= 4\n;c=5\n#c=6\n =7\n\f=8\nx%41=9\n",
         {{"lead", "1"}, {"trail", "2"}, {"both", "3"}, {"v", " 4"}, {"xA", "9"}},
         "[Programs]\n lead=1\ntrail =2\n\tboth\v=3\nv= 4\n;c=5\n#c=6\n =7\n\f=8\nx%41=9\n"
         "new=v\n"},
        {"a caption given twice: the first counts",
         "[Programs]\nA=first\nB=/bin/b\nA=second\n",
         {{"A", "first"}, {"B", "/bin/b"}},
         "[Programs]\nA=first\nB=/bin/b\nA=second\nnew=v\n"},
        {"a caption given twice, escaped the first time",
         "[Programs]\nA%20B=first\nA B=second\n",
         {{"A B", "first"}},
         "[Programs]\nA%20B=first\nA B=second\nnew=v\n"},
        {"a caption given twice and nothing else",
         "[Programs]\nA=first\nA=second\n",
         {{"A", "first"}},
         "[Programs]\nA=first\nA=second\nnew=v\n"},
        {"other sections, before and after, and the section given twice",
         "[Other]\nx=1\n[Programs]\nA=/bin/a\n\n[More]\ny=2\n[Programs]\nB=/bin/b\n",
         {{"A", "/bin/a"}},
         "[Other]\nx=1\n[Programs]\nA=/bin/a\nnew=v\n\n[More]\ny=2\n[Programs]\nB=/bin/b\n"},
        {"no section of that name", "[Other]\nx=1", {}, "[Other]\nx=1\n[Programs]\nnew=v\n"},
        {"an empty file", "", {}, "[Programs]\nnew=v\n"},
        {"a byte order mark alone", "\xEF\xBB\xBF", {}, "\xEF\xBB\xBF[Programs]\nnew=v\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeStore(c.file);
        {
            const MessageCounter messages;
            EXPECT_EQ(readRows(), c.read);
            EXPECT_EQ(messages.count(), 0);
        }

        files::SaveSetting(kApp, kSection, QStringLiteral("new"), QStringLiteral("v"));
        EXPECT_EQ(fileBytes(storePath()), c.saved);
        QList<SettingsRow> expected = c.read;
        expected.append(SettingsRow{"new", "v"});
        EXPECT_EQ(readRows(), expected);

        // Deleting takes the one line out again.
        const QByteArray lineEnd = c.saved.contains("\r\n") ? "\r\n" : "\n";
        files::DeleteSetting(kApp, kSection, QStringLiteral("new"));
        EXPECT_EQ(fileBytes(storePath()), QByteArray(c.saved).replace("new=v" + lineEnd, ""));
    }
}

// Keys and values of any length read as written, around the 64 KiB past which a read measures
// them again, a caption given twice among them.
TEST(SettingsHandWritten, LongKeysAndValuesReadAsWritten)
{
    const QByteArray key(70'000, 'k');
    const QByteArray value(70'000, 'v');
    const QByteArray justShort(65'534, 's');
    const QByteArray justLong(65'535, 'l');
    writeStore("[Programs]\r\n" + key + " \t=" + value + "\r\nshort=" + value + "\n" + justShort
               + "=" + justLong + "\n" + justLong + " =" + justShort + "\n%41" + key + "=escaped\n"
               + key + "=second\nlast=" + value);
    const QList<SettingsRow> expected = {{key, value},
                                         {"short", value},
                                         {justShort, justLong},
                                         {justLong, justShort},
                                         {"A" + key, "escaped"},
                                         {"last", value}};
    EXPECT_EQ(readRows(), expected);
}

// Many captions given two or three times, some escaped, in any order: the first line of each
// counts, and no caption is taken for another.
TEST(SettingsHandWritten, TheFirstOfEachCaptionGivenManyTimesCounts)
{
    QRandomGenerator random(20270105);
    QByteArray file = "[Programs]\n";
    QList<SettingsRow> expected;
    QSet<QString> seen;
    for (int line = 0; line < 6000; ++line) {
        const int caption = random.bounded(3000);
        const QByteArray plain = "Program " + QByteArray::number(caption);
        // "%50" spells the "P" that starts it.
        const QByteArray written = random.bounded(4) == 0 ? "%50" + plain.mid(1) : plain;
        file += written + "=/bin/" + QByteArray::number(line) + "\n";
        if (!seen.contains(QString::fromLatin1(plain))) {
            seen.insert(QString::fromLatin1(plain));
            expected.append({QString::fromLatin1(plain), "/bin/" + QString::number(line)});
        }
    }
    writeStore(file);
    EXPECT_EQ(readRows(), expected);
}

// A file of megabytes, which is read into pages mapped first, reads as written to its last byte.
TEST(SettingsHandWritten, AFileOfMegabytesReadsAsWritten)
{
    const QByteArray padding(100, 'p');
    QByteArray file = "[Programs]\n";
    QList<SettingsRow> expected;
    for (int i = 0; file.size() < 6 << 20; ++i) {
        const QByteArray key = "Program " + QByteArray::number(i);
        const QByteArray value = "/bin/" + padding + QByteArray::number(i);
        file += key + '=' + value + '\n';
        expected.append({QString::fromLatin1(key), QString::fromLatin1(value)});
    }
    file.chop(1); // the last line without a line end
    writeStore(file);
    EXPECT_EQ(readRows(), expected);
}

// A caption given twice: a save replaces the one that counts, in place, and a delete takes them
// all, so that the other does not come back in its place.
TEST(SettingsHandWritten, ACaptionGivenTwiceIsReplacedWhereItCountsAndDeletedWhole)
{
    writeStore("[Programs]\nA = first\nB=/bin/b\nA=second\n");

    files::SaveSetting(kApp, kSection, QStringLiteral("A"), QStringLiteral("third"));
    // The value is what follows "=", so the blank after it went with the old one.
    EXPECT_EQ(fileBytes(storePath()), "[Programs]\nA =third\nB=/bin/b\nA=second\n");
    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"A", "third"}, {"B", "/bin/b"}}));

    files::DeleteSetting(kApp, kSection, QStringLiteral("A"));
    EXPECT_EQ(fileBytes(storePath()), "[Programs]\nB=/bin/b\n");
}

// A delete writes the file less every line of its key, from the bytes read: each line end, a
// byte order mark and every other line as they were, wherever the lines taken out stand.
TEST(SettingsHandWritten, ADeleteTakesOutItsLinesAndWritesEveryOtherByteAsRead)
{
    const struct
    {
        QByteArray file;
        QByteArray deleted; // after deleting A
    } cases[] = {
        {"[Programs]\nA=1\nB=2\nA=3\n", "[Programs]\nB=2\n"},
        {"[Programs]\nA=1\nA=2\nB=3\n", "[Programs]\nB=3\n"},
        {"[Programs]\nA=1\n", "[Programs]\n"},
        {"[Programs]\nB=2\nA=1", "[Programs]\nB=2\n"},
        {"[Programs]\nA=1\nB=2", "[Programs]\nB=2"},
        {"\xEF\xBB\xBF[Programs]\r\nA=1\r\nB=2\r\n", "\xEF\xBB\xBF[Programs]\r\nB=2\r\n"},
        {"[Programs]\nA%20=1\n A =2\n%41=4\n;A=5\n[Other]\nA=3\n",
         "[Programs]\nA%20=1\n;A=5\n[Other]\nA=3\n"},
    };
    for (const auto &c : cases) {
        writeStore(c.file);
        SCOPED_TRACE(c.file.toPercentEncoding().toStdString());
        EXPECT_TRUE(files::DeleteSetting(kApp, kSection, QStringLiteral("A")));
        EXPECT_EQ(fileBytes(storePath()), c.deleted);
    }
}

// What a caption holds that cannot stand in a key as written is escaped, readably, and nothing
// else is.
TEST(SettingsHandWritten, CaptionsAreEscapedOnlyWhereTheyCouldNotStandAsWritten)
{
    const struct
    {
        QString caption;
        QByteArray written;
    } cases[] = {
        {"Cap1 t x &x", "Cap1 t x &x"},
        {"Grüße, 日本語", "Grüße, 日本語"},
        {"a=b", "a%3Db"},
        {" lead and trail\t", "%20lead and trail%09"},
        {"[x]", "%5Bx]"},
        {";x", "%3Bx"},
        {"#x", "%23x"},
        {"x[;#", "x[;#"},
        {"two\nlines\r", "two%0Alines%0D"},
        {"100% sure", "100% sure"},
        {"50%25", "50%2525"}, // a line QSettings could have written: see below
        {"%zz%4", "%zz%4"},
        {"  ", "%20%20"},
        {"%U0041 %UD83D", "%25U0041 %25UD83D"},
        {QString(QChar(0xD800)) + "x" + QChar(0xDFFF), "%UD800x%UDFFF"},
        {QChar(0xFEFF) + QString::fromUtf8("k 🚀"), "\xEF\xBB\xBFk \xF0\x9F\x9A\x80"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        QFile::remove(storePath());
        files::SaveSetting(kApp, kSection, c.caption, QStringLiteral("v"));
        EXPECT_TRUE(fileBytes(storePath()).endsWith("[Programs]\n" + c.written + "=v\n"));
        EXPECT_EQ(readRows(), (QList<SettingsRow>{{c.caption, "v"}}));
    }
}

// A name is the text its bytes spell, every character counted: reader and writer find the same
// line for it, so a save is read back and a delete is gone, whatever else the file holds.
TEST(SettingsHandWritten, ReaderAndWriterFindEachNameAlike)
{
    const QString bom(QChar(0xFEFF));
    const struct
    {
        const char *what;
        QByteArray file;
        QList<SettingsRow> read;
    } cases[] = {
        {"a byte order mark inside the brackets names another section",
         "[\xEF\xBB\xBFPrograms]\nA=/bin/a\n",
         {}},
        {"invisible characters before a key are part of it",
         "[Programs]\n\xEF\xBB\xBF=/bin/false\n\xE2\x80\x8B"
         "Editor=/bin/vi\n",
         {{bom, "/bin/false"}, {QString(QChar(0x200B)) + "Editor", "/bin/vi"}}},
        {"a value keeps a leading byte order mark",
         "[Programs]\nA=\xEF\xBB\xBF/bin/a\n",
         {{"A", bom + "/bin/a"}}},
        {"escapes of a character and of a UTF-16 unit, a lone surrogate too",
         "[Programs]\n%41%UD83D%UDE80=/bin/a\n%UD800x=/bin/b\n",
         {{QString::fromUtf8("A🚀"), "/bin/a"}, {QString(QChar(0xD800)) + "x", "/bin/b"}}},
        {"a list that QSettings could have written reads as written",
         "[Programs]\nEditor=/usr/bin/vi\nTool=wine C:\\tools\\a.exe\n50%2525=\"/bin/x\"\n",
         {{"Editor", "/usr/bin/vi"}, {"Tool", "wine C:\\tools\\a.exe"}, {"50%25", "\"/bin/x\""}}},
        {"a CR that ends the file belongs to the last value",
         "[Programs]\nA=/bin/a\r",
         {{"A", "/bin/a\r"}}},
        {"lines that are no UTF-8 are no settings, nor is a header's name",
         "[Programs]\nbad\xFF=/bin/a\nA=/bin/\xC0\x80\nB=/bin/b\n[\xFFPrograms]\nC=/bin/c\n",
         {{"B", "/bin/b"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeStore(c.file);
        EXPECT_EQ(readRows(), c.read);
        // Every program listed, and each name the file almost spells, can be saved and deleted;
        // no other program changes.
        QStringList captions = {QStringLiteral("A"), bom, QStringLiteral("bad\uFFFD")};
        for (const SettingsRow &row : c.read)
            captions.append(row.key);
        for (const QString &caption : std::as_const(captions)) {
            SCOPED_TRACE(caption.toStdString());
            writeStore(c.file);
            const QList<SettingsRow> others = withoutCaption(c.read, caption);
            files::SaveSetting(kApp, kSection, caption, QStringLiteral("v"));
            QList<SettingsRow> rows = readRows();
            EXPECT_TRUE(rows.contains(SettingsRow{caption, "v"}));
            EXPECT_EQ(withoutCaption(rows, caption), others);
            files::DeleteSetting(kApp, kSection, caption);
            EXPECT_EQ(readRows(), others);
        }
    }
}

// A line the store cannot use is kept as written: no save or delete of the caption it almost
// names changes it, and it never turns up as a program.
TEST(SettingsHandWritten, ALineThatIsNoTextIsKeptAsWritten)
{
    const QByteArray unusable = "A=/bin/\xC0\x80";
    writeStore("[Programs]\n" + unusable + "\nB=/bin/b\n");

    files::SaveSetting(kApp, kSection, QStringLiteral("A"), QStringLiteral("/bin/a"));
    EXPECT_EQ(fileBytes(storePath()), "[Programs]\n" + unusable + "\nB=/bin/b\nA=/bin/a\n");
    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"B", "/bin/b"}, {"A", "/bin/a"}}));

    files::DeleteSetting(kApp, kSection, QStringLiteral("A"));
    EXPECT_EQ(fileBytes(storePath()), "[Programs]\n" + unusable + "\nB=/bin/b\n");
    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"B", "/bin/b"}}));
}

// The listing keeps a command's bytes and only checks them; the reader decodes them. Both must
// take the same bytes for a value, or --list and the menu would show different programs: every
// sequence of one and two bytes, every three-byte one that starts a three-byte character, and
// every four-byte lead with each continuation it may take and a spread of the rest.
TEST(SettingsHandWritten, AValueIsCheckedAsItIsDecoded)
{
    const auto agree = [](const QByteArray &bytes) {
        return files::isSettingsValue(bytes) == files::settingsValue(bytes).has_value();
    };
    const auto of = [](std::initializer_list<int> values) {
        QByteArray bytes;
        for (const int value : values)
            bytes += char(value);
        return bytes;
    };
    int disagreements = 0;
    for (int a = 0; a < 256; ++a) {
        disagreements += !agree(QByteArray(1, char(a)));
        for (int b = 0; b < 256; ++b) {
            disagreements += !agree(of({a, b}));
            if (a >= 0xE0 && a <= 0xEF) {
                for (int c = 0; c < 256; ++c)
                    disagreements += !agree(of({a, b, c}));
            }
            if (a >= 0xF0 && a <= 0xF7) {
                for (int c = 0x70; c < 0xC8; ++c) {
                    for (const int d : {0x00, 0x7F, 0x80, 0xA5, 0xBF, 0xC0})
                        disagreements += !agree(of({a, b, c, d}));
                }
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}
