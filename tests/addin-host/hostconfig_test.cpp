// The host's "VB.INI": which add-ins it offers and loads at start-up, read and written with the
// rules the add-in writes it by.

#include "hostconfig.h"
#include "hostinifile.h"

#include "platform/error.h"
#include "support/isolation.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

using addinhost::AddInEntry;

// Flattens the parsed entries into pairs, keeping their order, so that one comparison checks
// names, values and sequence together.
QList<QPair<QString, QString>> entries()
{
    QList<QPair<QString, QString>> pairs;
    for (const AddInEntry &entry : addinhost::addInEntries())
        pairs.append({entry.progId, entry.value});
    return pairs;
}

TEST(HostIni, EntriesAreEachKeyOnceInFileOrderWithTheirValuesWhole)
{
    // More names than any first guess of a buffer would hold, and a value longer than one.
    QByteArray many = "[Add-Ins32]\n";
    QList<QPair<QString, QString>> expected;
    // The expected list grows in step with the file's text, so an entry that is lost, repeated or
    // out of order fails the comparison.
    for (int i = 0; i < 300; ++i) {
        const QByteArray key = "Many.Class" + QByteArray::number(i);
        many += key + "=0\n";
        expected.append({QString::fromLatin1(key), QStringLiteral("0")});
    }
    const QByteArray longValue(1000, 'v');
    many += "Long.Class=" + longValue + "\n";
    expected.append({QStringLiteral("Long.Class"), QString::fromLatin1(longValue)});

    struct Case
    {
        const char *name;
        QByteArray bytes;
        QList<QPair<QString, QString>> entries;
    };
    // Default-constructed bytes are null, which the loop takes as "write no file". In the fourth
    // case "[add-ins32]" matches despite its case, the quotes and outer blanks go, "a.b=0" is
    // dropped as a repeat of "A.B", and "E.F" is not seen because it stands in a second section of
    // the same name.
    const Case cases[] = {
        {"no file", {}, {}},
        {"no section", "[Other]\nA.B=1\n", {}},
        {"empty section", "[Add-Ins32]\n[Other]\nA.B=1\n", {}},
        {"the first of a key and of a section count",
         "[add-ins32]\r\nA.B = \"1\" \r\n; a "
         "comment\r\nC.D='0'\r\na.b=0\r\n[Add-Ins32]\r\nE.F=1\r\n",
         {{"A.B", "1"}, {"C.D", "0"}}},
        {"many keys and a long value", many, expected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so without this the file of the case before would still be
        // there for a case that writes none.
        QFile::remove(hostIniPath());
        if (!c.bytes.isNull())
            writeHostIni(c.bytes);
        EXPECT_EQ(entries(), c.entries);
    }
}

TEST(HostIni, AFolderInItsPlaceOffersNothing)
{
    // Makes a folder named "VB.INI" itself, so the path exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(hostIniPath()));
    EXPECT_EQ(entries(), (QList<QPair<QString, QString>>{}));
}

TEST(HostIni, LoadAtStartupChangesOnlyItsOwnValue)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        bool load;
        QByteArray after;
    };
    // In the second case the key is found despite its case, and its spelling, the two blanks after
    // "=" and the CRLF ends stay: only "0" becomes "1". In the third the new line goes before the
    // blank line that closes the section, and the last line still has no line end.
    const Case cases[] = {
        {"no file", {}, true, "[Add-Ins32]\nQuelvar.QuelvarClass=1\n"},
        {"replaced in place, other bytes kept",
         "; mine\r\n[Add-Ins32]\r\nOther.Class = 1 \r\nquelvar.quelvarclass =  0\r\n[Next]\r\n",
         true,
         "; mine\r\n[Add-Ins32]\r\nOther.Class = 1 \r\nquelvar.quelvarclass =  1\r\n[Next]\r\n"},
        {"added after the section's last entry",
         "[Add-Ins32]\nOther.Class=1\n\n[Next]\nx=y",
         false,
         "[Add-Ins32]\nOther.Class=1\nQuelvar.QuelvarClass=0\n\n[Next]\nx=y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(hostIniPath());
        if (!c.before.isNull())
            writeHostIni(c.before);
        addinhost::setLoadAtStartup(QStringLiteral("Quelvar.QuelvarClass"), c.load);
        EXPECT_EQ(hostIniBytes(), c.after);
    }
}

TEST(HostIni, AWriteThatCannotBeDoneRaisesAndChangesNothing)
{
    const QByteArray before = "[Add-Ins32]\nA.B=0\n";
    writeHostIni(before);
    // Written as they are, these names would not read back as the same key: "=" ends a key early,
    // a line break splits the entry, and a leading ";" or "[" makes it a comment or a section
    // header.
    for (const char *progId : {"Bad=Name", "Two\nLines", "", "  ", ";Comment", "[Section"}) {
        SCOPED_TRACE(progId);
        EXPECT_THROW(addinhost::setLoadAtStartup(QString::fromLatin1(progId), true),
                     platform::Error);
        EXPECT_EQ(hostIniBytes(), before);
    }

    // The file has to go first, as mkpath cannot make a folder where a file stands.
    QFile::remove(hostIniPath());
    ASSERT_TRUE(QDir().mkpath(hostIniPath()));
    // Caught by hand because the error's number and text are checked too; the failure after the
    // call reports a write that raised nothing.
    try {
        addinhost::setLoadAtStartup(QStringLiteral("A.B"), true);
        ADD_FAILURE() << "a folder in the file's place was written";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), platform::PathFileAccessError);
        // The entry, the file and the reason.
        EXPECT_TRUE(
            error.description().startsWith(QStringLiteral("Could not write the entry A.B: ")))
            << error.description();
        EXPECT_TRUE(error.description().contains(u'"' + hostIniPath() + u'"'))
            << error.description();
        EXPECT_TRUE(error.description().endsWith(QStringLiteral(": it is a folder")))
            << error.description();
    }
    // The failed write must not have put a file in the folder's place.
    EXPECT_TRUE(QFileInfo(hostIniPath()).isDir());
}

} // namespace
} // namespace quelvar::test
