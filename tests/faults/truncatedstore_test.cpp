// A store file cut off in the middle of a line (a crash or a full disk in someone else's editor, a
// copy that stopped short) or edited by hand: reading and the add-in's menu build give every
// program QSettings reads in it; a save or delete that would drop or change a line of the file is
// refused with an error naming the file, and nothing writes over it. A cut that leaves a whole
// last line, or a cut at a line end, is just a shorter store and works as one.

#include "faultfixture.h"

#include "support/patience.h"
#include "support/qtprinters.h"

#include "platform/error.h"

#include <QTest>

namespace quelvar::test {
namespace {

using store::ProgramEntry;

// Saved through the store, so that the file is what the store itself writes. The commands need
// quoting and escaping in the file, so that cuts fall inside quoted and escaped values too.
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

template<typename Operation> void expectErrorNamingTheStore(const char *what, Operation operation)
{
    SCOPED_TRACE(what);
    try {
        operation();
        ADD_FAILURE() << "no error";
    } catch (const platform::Error &error) {
        EXPECT_TRUE(error.description().contains(storeFile())) << error.description();
    }
}

// A last line that QSettings could not write back as it stands: it ends before its "=" or "]",
// inside a quote, or after a lone backslash.
bool endsInsideASetting(const QByteArray &file)
{
    const QByteArray line = file.mid(file.lastIndexOf('\n') + 1);
    if (line.startsWith('['))
        return !line.contains(']');
    if (!line.contains('='))
        return true;
    bool inQuotes = false;
    bool escaped = false;
    for (const char c : line) {
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == '"')
            inQuotes = !inQuotes;
    }
    return inQuotes || escaped;
}

QList<ProgramEntry> readPrograms()
{
    return store::readAllPrograms().value_or(QList<ProgramEntry>());
}

class FaultTruncatedStore : public HostSessionTest
{
};

TEST_F(FaultTruncatedStore, EveryCutReadsAndOnlyACutInsideASettingRefusesToBeRewritten)
{
    const QByteArray whole = savedStore();
    ASSERT_TRUE(whole.endsWith('\n'));
    ASSERT_TRUE(whole.contains('"')) << "no quoted value to cut into";
    const QList<ProgramEntry> all = readPrograms();
    ASSERT_EQ(all.size(), kPrograms.size());

    int refused = 0;
    int wholeLastLines = 0;
    for (qsizetype length = 1; length < whole.size(); ++length) {
        const QByteArray cut = whole.left(length);
        SCOPED_TRACE(cut.toStdString());
        ASSERT_TRUE(writeBytes(storeFile(), cut));

        // The programs of the cut file's complete lines, and of its last line when QSettings
        // reads one there.
        const QList<ProgramEntry> read = readPrograms();
        const qsizetype lines = qMax<qsizetype>(cut.count('\n') - 1, 0); // less the section header
        const bool partial = !cut.endsWith('\n') && cut.mid(cut.lastIndexOf('\n')).contains('=');
        EXPECT_EQ(read.size(), lines + (partial ? 1 : 0));

        if (!cut.endsWith('\n') && endsInsideASetting(cut)) {
            ++refused;
            expectErrorNamingTheStore("save", [] {
                store::saveProgram({QStringLiteral("New"), QStringLiteral("/bin/true")});
            });
            expectErrorNamingTheStore("save over", [] {
                store::saveProgram({QStringLiteral("&Editor"), QStringLiteral("/bin/true")});
            });
            if (!read.isEmpty()) { // a caption that is not stored deletes without a write
                expectErrorNamingTheStore("delete",
                                          [&] { store::deleteProgram(read.first().caption); });
            }
            EXPECT_EQ(readPrograms(), read);
            ASSERT_EQ(fileBytes(storeFile()), cut);
            continue;
        }
        // An ordinary file: a save writes it whole, and keeps every program read before.
        wholeLastLines += cut.endsWith('\n') ? 0 : 1;
        const ProgramEntry added{QStringLiteral("New"), QStringLiteral("/bin/true")};
        store::saveProgram(added);
        QList<ProgramEntry> expected = read;
        expected.append(added);
        QList<ProgramEntry> after = readPrograms();
        EXPECT_EQ(after.size(), expected.size());
        for (const ProgramEntry &entry : expected)
            EXPECT_TRUE(after.contains(entry)) << entry.caption.toStdString();
        EXPECT_TRUE(fileBytes(storeFile()).endsWith('\n'));
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(wholeLastLines, 20);

    ASSERT_TRUE(writeBytes(storeFile(), whole)); // mended
    EXPECT_EQ(readPrograms(), all);
}

// The programs window and the Maintenance line must stay within reach of a user whose file is
// cut off or was edited by hand.
TEST_F(FaultTruncatedStore, TheAddInsMenuShowsWhatACutOrHandEditedFileHolds)
{
    const QByteArray whole = savedStore();
    const qsizetype quoted = whole.indexOf("\"/opt/calc");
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
        {"a cut within a quoted value",
         whole.left(quoted + 6),
         {QStringLiteral("&Editor"), QStringLiteral("Calc, the big one")}},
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
