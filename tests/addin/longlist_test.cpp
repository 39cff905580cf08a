// A long program list in a real host's session: the add-in reads it without being taken for hung.

#include "automation/answerwatch.h"
#include "store/programstore.h"
#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/processes.h"
#include "support/scopedvariable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace quelvar::test {
namespace {

// Writes a list of count programs as a person could, in a scrambled order ("Program 00000000",
// ...), and gives the first captions of the store's order.
QStringList writeLongList(qint64 count, int firstCount)
{
    const QString path = store::programListFilePath();
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "[Programs]\n";
    text.reserve(count * 28 + 12);
    // Steps of a prime larger than any count used here visit every number once.
    constexpr qint64 kStep = 16'777'259;
    for (qint64 i = 0; i < count; ++i)
        text += "Program " + QByteArray::number((i * kStep) % count).rightJustified(8, '0')
                + "=/bin/true\n";
    EXPECT_EQ(file.write(text), text.size());
    QStringList first;
    for (int i = 0; i < firstCount; ++i)
        first.append(QStringLiteral("Program %1").arg(i, 8, 10, QLatin1Char('0')));
    return first;
}

// How long the menu's read of the list takes in this process, with the add-in's code: the less
// of two reads, the file cached.
qint64 menuReadMs()
{
    qint64 least = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer read;
        read.start();
        store::readFirstPrograms(99);
        least = std::min(least, read.elapsed());
    }
    return least;
}

// While it reads a long list the add-in shows a sign of life every 100 ms; a host that waits
// two and a half times that for one does not take it for hung.
constexpr qint64 kLeastWaitMs = 250;
// A host gives up an add-in at most 1.2 times its wait after the add-in fell silent: a read twice
// the wait long would be given up.
constexpr qint64 kReadPerWait = 2;
// More programs than any machine here needs for the premise.
constexpr qint64 kMostPrograms = 16'000'000;

// A list the add-in reads for longer than the host waits for an answer (a short wait, so that
// the test shows a fault quickly): the add-in still shows it is alive, and the menu comes whole.
// The premise is measured, not assumed: the list is made as long as this machine needs for it.
TEST(LongList, AListReadForLongerThanTheHostWaitsIsReadWithoutTheAddInGivenUp)
{
    ASSERT_EQ(runQuelvarOnce(), 0) << "build/quelvar did not register";
    // A read timed on a busy machine can come out long and the next one short: the list grows
    // until a read of it surely outlasts the wait, measured again on the list that is used.
    qint64 count = 1'000'000;
    QStringList first;
    qint64 waitMs = 0;
    for (;;) {
        first = writeLongList(count, 99);
        waitMs = menuReadMs() / kReadPerWait;
        if (waitMs >= kLeastWaitMs || count >= kMostPrograms)
            break;
        const qint64 needed = count * kLeastWaitMs * 5 / 4 / std::max<qint64>(waitMs, 1);
        count = std::min(std::max(needed, count * 2), kMostPrograms);
    }
    ASSERT_GE(waitMs, kLeastWaitMs) << count << " programs are read too fast here for a wait "
                                    << "that a live add-in surely outlives";
    const ScopedVariable shortWait(automation::kAnswerTimeoutVariable, QByteArray::number(waitMs));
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
                       "programs and %1 are stored in \"%2\"")
            .arg(count)
            .arg(store::programListFilePath())));
    endSession(host);
}

} // namespace
} // namespace quelvar::test
