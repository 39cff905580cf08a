// A long program list in a real host's session: the add-in reads it without being taken for hung.

#include "automation/answerwatch.h"
#include "store/programstore.h"
#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/processes.h"
#include "support/scopedvariable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

// Writes a list of count programs as a person could, in a scrambled order ("Program 0000000",
// ...), and gives the first captions of the store's order.
QStringList writeLongList(int count, int firstCount)
{
    const QString path = store::programListFilePath();
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray text = "[Programs]\n";
    // Every step of 7919 (a prime that divides no count used here) visits every number once.
    for (qint64 i = 0; i < count; ++i)
        text += "Program " + QByteArray::number((i * 7919) % count).rightJustified(7, '0')
                + "=/bin/true\n";
    EXPECT_EQ(file.write(text), text.size());
    QStringList first;
    for (int i = 0; i < firstCount; ++i)
        first.append(QStringLiteral("Program %1").arg(i, 7, 10, QLatin1Char('0')));
    return first;
}

// A million programs take the add-in longer to read than the host here waits for an answer
// (a short wait, so that the test shows a fault quickly): the add-in still shows it is alive, and
// the menu comes whole.
TEST(LongList, AMillionProgramsAreReadWithoutTheAddInGivenUp)
{
    ASSERT_EQ(runQuelvarOnce(), 0) << "build/quelvar did not register";
    const QStringList first = writeLongList(1'000'000, 99);
    const ScopedVariable shortWait(automation::kAnswerTimeoutVariable, "700");
    auto host = std::make_unique<HostSession>();
    ASSERT_TRUE(host->started());

    EXPECT_EQ(host->send(kLoad), kLoaded);

    QStringList expected{QStringLiteral("1 &Add-In Manager..."), QStringLiteral("2 Quelvar")};
    for (int i = 0; i < first.size(); ++i)
        expected.append(QStringLiteral("2.%1 %2").arg(i + 1).arg(first.at(i)));
    expected << QStringLiteral("2.100 <&Quelvar Maintenance...>")
             << QStringLiteral("2.101 <&About Quelvar...>");
    EXPECT_EQ(host->menu(), expected);
    // The host said nothing of an add-in that did not answer.
    EXPECT_EQ(host->takeMessages(), QStringList());
    EXPECT_EQ(host->closeAndWait(), 0);
    // Without a display, the add-in's message box is a line of its standard error.
    EXPECT_TRUE(host->errorOutput().contains(
        QStringLiteral("message: Subscript out of range: the Quelvar menu has room for 99 "
                       "programs and 1000000 are stored in \"%1\"")
            .arg(store::programListFilePath())));
    endSession(host);
}

} // namespace
} // namespace quelvar::test
