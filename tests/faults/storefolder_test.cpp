// The store's folder cannot be written: OK in the add-program dialog shows the error, which names
// the store's file, the dialog stays open with its input, and what was stored before is there
// byte for byte. Root ignores permission bits, so the folder is made unwritable in ways that stop
// root too.

#include "faultfixture.h"

#include "support/isolation.h"
#include "windows/windowstest.h"

#include "windows/frmmaint.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace quelvar::test {
namespace {

using store::ProgramEntry;
using windows::frmMaint;

enum class Blocker {
    ImmutableFolder, // the folder carries the immutable attribute: nothing can be added to it
    LockIsAFolder,   // "settings.ini.lock" is a folder: the store's lock can never be taken
    FileForFolder,   // a plain file stands where the folder must be: it cannot even be made
};

const char *nameOf(Blocker blocker)
{
    switch (blocker) {
    case Blocker::ImmutableFolder:
        return "ImmutableFolder";
    case Blocker::LockIsAFolder:
        return "LockIsAFolder";
    case Blocker::FileForFolder:
        return "FileForFolder";
    }
    return "Unknown";
}

void PrintTo(Blocker blocker, std::ostream *os)
{
    *os << nameOf(blocker);
}

std::string blockerName(const testing::TestParamInfo<Blocker> &info)
{
    return nameOf(info.param);
}

const QList<ProgramEntry> kStored = {
    {QStringLiteral("&Editor"), QStringLiteral("/usr/bin/editor --new")},
    {QStringLiteral("Calc, the big one"), QStringLiteral("\"/opt/calc/bin/calc\" -x")},
    {QStringLiteral("Tool"), QStringLiteral("/usr/bin/tool")},
};

class FaultStoreFolder : public WindowsTest, public testing::WithParamInterface<Blocker>
{
protected:
    // Makes the store unwritable the way the parameter says; false (with a skip) when this
    // machine cannot.
    void block()
    {
        const QString folder = QFileInfo(storeFile()).absolutePath();
        switch (GetParam()) {
        case Blocker::ImmutableFolder:
            m_immutable = std::make_unique<ImmutableFlag>(folder);
            if (!m_immutable->isSet())
                GTEST_SKIP() << "no immutable attribute here: "
                             << m_immutable->failure().toStdString();
            break;
        case Blocker::LockIsAFolder:
            ASSERT_TRUE(QDir().mkpath(storeFile() + QStringLiteral(".lock")));
            break;
        case Blocker::FileForFolder:
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(writeBytes(folder, "not a folder\n"));
            break;
        }
    }
    void unblock()
    {
        m_immutable.reset();
        const QString folder = QFileInfo(storeFile()).absolutePath();
        if (QFileInfo(folder).isFile())
            QFile::remove(folder);
        QDir(storeFile() + QStringLiteral(".lock")).removeRecursively();
    }

    static QList<ProgramEntry> stored()
    {
        return store::readAllPrograms().value_or(QList<ProgramEntry>());
    }

    void TearDown() override
    {
        unblock();
        WindowsTest::TearDown();
    }

    std::unique_ptr<ImmutableFlag> m_immutable;
};

TEST_P(FaultStoreFolder, SavingShowsTheErrorKeepsTheInputAndLosesNothing)
{
    for (const ProgramEntry &entry : kStored)
        store::saveProgram(entry);
    const QString folder = QFileInfo(storeFile()).absolutePath();
    const bool storeKept = GetParam() != Blocker::FileForFolder;
    block();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QByteArray storeBefore = storeKept ? fileBytes(storeFile()) : fileBytes(folder);
    const QStringList entriesBefore = folderEntries(folder);
    const QString program = existingProgram();

    // A new caption, and one already stored whose command would be replaced.
    for (const QString &caption : {QStringLiteral("New one"), QStringLiteral("Tool")}) {
        SCOPED_TRACE(caption.toStdString());
        frmMaint::bCancelled = true;
        whileModal([] { frmMaint::showModal(); },
                   [&] {
                       frmMaint *dialog = frmMaint::loaded();
                       ASSERT_NE(dialog, nullptr);
                       typeInto(dialog->txtProgram, program);
                       typeInto(dialog->txtCaption, caption);
                       click(dialog->cmdOK);

                       const QStringList messages = takeMessages();
                       ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
                       EXPECT_TRUE(messages.constFirst().contains(storeFile()))
                           << messages.constFirst().toStdString();
                       EXPECT_EQ(frmMaint::loaded(), dialog);
                       EXPECT_TRUE(dialog->isVisible());
                       EXPECT_EQ(QApplication::activeModalWidget(), dialog);
                       EXPECT_EQ(dialog->txtProgram->text(), program);
                       EXPECT_EQ(dialog->txtCaption->text(), caption);
                       click(dialog->cmdCancel);
                   });
        flushUnloadedWindows();
        EXPECT_TRUE(frmMaint::bCancelled);
    }

    EXPECT_EQ(storeKept ? fileBytes(storeFile()) : fileBytes(folder), storeBefore);
    EXPECT_EQ(folderEntries(folder), entriesBefore);
    if (storeKept) {
        EXPECT_EQ(stored(), kStored);
    }

    // Writable again: the next save keeps everything, and no failed change comes back with it.
    unblock();
    store::saveProgram({QStringLiteral("Later"), program});
    QList<ProgramEntry> expected = storeKept ? kStored : QList<ProgramEntry>();
    expected.append({QStringLiteral("Later"), program});
    std::sort(expected.begin(), expected.end(), [](const ProgramEntry &a, const ProgramEntry &b) {
        return a.caption < b.caption;
    });
    EXPECT_EQ(stored(), expected);
}

INSTANTIATE_TEST_SUITE_P(Blockers,
                         FaultStoreFolder,
                         testing::Values(Blocker::ImmutableFolder,
                                         Blocker::LockIsAFolder,
                                         Blocker::FileForFolder),
                         blockerName);

} // namespace
} // namespace quelvar::test
