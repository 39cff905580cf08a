// A store file cut off in the middle of a line (a crash or a full disk in someone else's editor, a
// copy that stopped short): reading, saving, deleting and the add-in's menu build all give an
// error naming the file, and nothing writes over it. A file cut at a line end is just a shorter
// store and reads as one.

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

class FaultTruncatedStore : public HostSessionTest
{
};

TEST_F(FaultTruncatedStore, EveryCutWithinALineIsAnErrorAndTheFileIsNeverWritten)
{
    const QByteArray whole = savedStore();
    ASSERT_TRUE(whole.endsWith('\n'));
    ASSERT_TRUE(whole.contains('"')) << "no quoted value to cut into";
    QList<ProgramEntry> sorted = store::readAllPrograms().value_or(QList<ProgramEntry>());
    ASSERT_EQ(sorted.size(), kPrograms.size());

    int midLineCuts = 0;
    for (qsizetype length = 1; length < whole.size(); ++length) {
        const QByteArray cut = whole.left(length);
        SCOPED_TRACE(cut.toStdString());
        ASSERT_TRUE(writeBytes(storeFile(), cut));
        if (cut.endsWith('\n')) {
            // A shorter file: the programs of its complete lines, in order.
            const qsizetype lines = cut.count('\n') - 1; // less the section header
            const QList<ProgramEntry> expected = sorted.mid(0, qMax<qsizetype>(lines, 0));
            EXPECT_EQ(store::readAllPrograms().value_or(QList<ProgramEntry>()), expected);
            continue;
        }
        ++midLineCuts;
        expectErrorNamingTheStore("read", [] { store::readAllPrograms(); });
        expectErrorNamingTheStore("save", [] {
            store::saveProgram({QStringLiteral("New"), QStringLiteral("/bin/true")});
        });
        expectErrorNamingTheStore("save over", [] {
            store::saveProgram({QStringLiteral("&Editor"), QStringLiteral("/bin/true")});
        });
        expectErrorNamingTheStore("delete",
                                  [] { store::deleteProgram(QStringLiteral("&Editor")); });
        expectErrorNamingTheStore("read again", [] { store::readAllPrograms(); });
        ASSERT_EQ(fileBytes(storeFile()), cut);
    }
    EXPECT_GT(midLineCuts, 100);

    ASSERT_TRUE(writeBytes(storeFile(), whole)); // mended
    EXPECT_EQ(store::readAllPrograms(), sorted);
}

TEST_F(FaultTruncatedStore, TheAddInsMenuBuildReportsTheFileAndRecoversOnceItIsMended)
{
    const QByteArray whole = savedStore();
    const qsizetype plain = whole.indexOf("/usr/bin/editor");
    const qsizetype quoted = whole.indexOf("\"/opt/calc");
    ASSERT_GE(plain, 0) << whole.toStdString();
    ASSERT_GE(quoted, 0) << whole.toStdString();
    const struct
    {
        const char *name;
        qsizetype length;
    } cuts[] = {{"within a plain value", plain + 8}, {"within a quoted value", quoted + 6}};

    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.name);
        const QByteArray cutBytes = whole.left(cut.length);
        ASSERT_TRUE(writeBytes(storeFile(), cutBytes));
        startHost();

        // ConnectAddIn shows its error in a box; without a display the add-in writes it out.
        ASSERT_EQ(host->send(kLoad), kLoaded);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return host->errorOutput().contains(QStringLiteral("message: "))
                       && host->errorOutput().contains(storeFile());
            },
            kPatienceMs))
            << host->errorOutput().toStdString();
        EXPECT_EQ(host->menu(), (QStringList{kManagerRow, QStringLiteral("2 Quelvar")}));

        const QString rebuilt = host->send(callCommand("AddMenuItems"));
        EXPECT_TRUE(rebuilt.startsWith(QStringLiteral("error: "))) << rebuilt;
        EXPECT_TRUE(rebuilt.contains(storeFile())) << rebuilt;
        EXPECT_EQ(host->menu(), (QStringList{kManagerRow, QStringLiteral("2 Quelvar")}));
        EXPECT_EQ(fileBytes(storeFile()), cutBytes);

        ASSERT_TRUE(writeBytes(storeFile(), whole));
        EXPECT_EQ(host->send(callCommand("AddMenuItems")), QStringLiteral("called AddMenuItems"));
        EXPECT_EQ(host->menu().size(), menuWithPrograms({}).size() + kPrograms.size());
        EXPECT_EQ(host->takeMessages(), QStringList());
        EXPECT_EQ(host->closeAndWait(), 0);
        host.reset();
    }
}

} // namespace
} // namespace quelvar::test
