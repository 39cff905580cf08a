// A store file cut off in the middle of a line (a crash or a full disk in someone else's editor, a
// copy that stopped short) or edited by hand: reading and the add-in's menu build give every
// program of its lines, the last one as far as it goes, and a save keeps every byte of it.

#include "faultfixture.h"

#include "support/patience.h"
#include "support/qtprinters.h"

#include "platform/error.h"

#include <QTest>

namespace quelvar::test {
namespace {

using store::ProgramEntry;

// Saved through the store, so that the file is what the store itself writes. The commands hold
// quotes and escapes, so that cuts fall inside them too.
const QList<ProgramEntry> kPrograms = {
    {QStringLiteral("&Editor"), QStringLiteral("/usr/bin/editor --new")},
    {QStringLiteral("Calc, the big one"), QStringLiteral("/opt/calc/bin/calc -x, -y")},
    {QStringLiteral("Quoted"), QStringLiteral("\"/opt/my tools/run\" \"a b\"")},
    {QStringLiteral("Zebra ü"), QStringLiteral("  /usr/bin/zebra; then more  ")},
};

QByteArray savedStore()
{
    for (const ProgramEntry &entry : kPrograms)
        store::saveProgram(entry);
    return fileBytes(storeFile());
}

// A line the store reads as a program: a caption before its "=".
bool isProgramLine(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals > 0 && !line.first(equals).trimmed().isEmpty();
}

QList<ProgramEntry> readPrograms()
{
    return store::readAllPrograms().value_or(QList<ProgramEntry>());
}

class FaultTruncatedStore : public HostSessionTest
{
};

TEST_F(FaultTruncatedStore, EveryCutReadsAsFarAsItGoesAndASaveKeepsEveryByteOfIt)
{
    const QByteArray whole = savedStore();
    ASSERT_TRUE(whole.endsWith('\n'));
    ASSERT_TRUE(whole.contains('"')) << "no quoted command to cut into";
    const QList<ProgramEntry> all = readPrograms();
    ASSERT_EQ(all.size(), kPrograms.size());
    const ProgramEntry added{QStringLiteral("New"), QStringLiteral("/bin/true")};

    for (qsizetype length = 1; length < whole.size(); ++length) {
        const QByteArray cut = whole.left(length);
        SCOPED_TRACE(cut.toStdString());
        ASSERT_TRUE(writeBytes(storeFile(), cut));

        // The programs of the cut file's complete lines, and of its last line when that has a
        // caption and its "=".
        const QList<ProgramEntry> read = readPrograms();
        const bool headerWhole = cut.startsWith("[Programs]");
        const qsizetype lines = qMax<qsizetype>(cut.count('\n') - 1, 0); // less the header
        const QByteArray last = cut.mid(cut.lastIndexOf('\n') + 1);
        const bool partial = cut.contains('\n') && !cut.endsWith('\n') && isProgramLine(last);
        EXPECT_EQ(read.size(), lines + (partial ? 1 : 0));

        store::saveProgram(added);
        QList<ProgramEntry> expected = read;
        expected.append(added);
        const QList<ProgramEntry> after = readPrograms();
        EXPECT_EQ(after.size(), expected.size());
        for (const ProgramEntry &entry : expected)
            EXPECT_TRUE(after.contains(entry)) << entry.caption.toStdString();
        // The file is the cut one with the new line, and the line end a line before it needed.
        QByteArray rest = fileBytes(storeFile()).replace("New=/bin/true\n", "");
        if (!headerWhole)
            rest.replace("[Programs]\n", "");
        EXPECT_TRUE(rest == cut || rest == cut + '\n') << rest.toStdString();
    }

    ASSERT_TRUE(writeBytes(storeFile(), whole)); // mended
    EXPECT_EQ(readPrograms(), all);
}

// The programs window and the Maintenance line must stay within reach of a user whose file is
// cut off or was edited by hand.
TEST_F(FaultTruncatedStore, TheAddInsMenuShowsWhatACutOrHandEditedFileHolds)
{
    const QByteArray whole = savedStore();
    const qsizetype quoted = whole.indexOf("\"/opt/my");
    ASSERT_GE(quoted, 0) << whole.toStdString();
    const struct
    {
        const char *name;
        QByteArray file;
        QStringList captions;
    } cases[] = {
        {"a last line without its line end",
         "[Programs]\nEditor=/usr/bin/vi",
         {QStringLiteral("Editor")}},
        {"a comment and a line that is not a setting",
         "[Programs]\n# my tools\nEditor=/usr/bin/vi\njust some words\n",
         {QStringLiteral("Editor")}},
        {"a cut within a quoted command",
         whole.left(quoted + 6),
         {QStringLiteral("&Editor"),
          QStringLiteral("Calc, the big one"),
          QStringLiteral("Quoted")}},
        {"no caption, a caption given twice, a backslash in a caption",
         "[Programs]\n=/bin/true\nTab\\there=/bin/true\nEditor=/usr/bin/vi\nEditor=/bin/x\n",
         {QStringLiteral("Editor"), QStringLiteral("Tab\\there")}},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(storeFile(), c.file));
        startHost();

        ASSERT_EQ(host->send(kLoad), kLoaded);
        EXPECT_EQ(host->menu(), menuWithPrograms(c.captions));
        EXPECT_EQ(host->takeMessages(), QStringList());
        EXPECT_EQ(fileBytes(storeFile()), c.file);
        EXPECT_EQ(host->closeAndWait(), 0);
        host.reset();
    }
}

} // namespace
} // namespace quelvar::test
