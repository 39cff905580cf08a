// A menu entry's caption of any length: shortened in the middle past the width limit, whole in
// its tool tip and in what the host prints, its access key kept.

#include "hostmodel/hostmodel.h"
#include "hostmodel/menutext.h"
#include "support/qtprinters.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quelvar;

namespace {

QString repeated(const char *text, int times)
{
    return QString::fromUtf8(text).repeated(times);
}

// Every "&" is a whole mark or a whole "&&": none is left before a cut, where it would mark "…".
bool marksAreWhole(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (i + 1 == text.size() || text.at(i + 1) == u'\u2026')
            return false;
        ++i;
    }
    return true;
}

struct ShortenCase
{
    const char *name;
    QString caption;
    QString start; // what the shortened text starts with
    QString end;   // and ends with
};

void PrintTo(const ShortenCase &c, std::ostream *out)
{
    *out << c.name;
}

class ShortenedMenuText : public testing::TestWithParam<ShortenCase>
{
protected:
    QFontMetrics metrics{QApplication::font()};
    int limit = metrics.averageCharWidth() * 40;
};

TEST_P(ShortenedMenuText, FitsTheLimitKeepsBothEndsAndTheAccessKey)
{
    const ShortenCase &c = GetParam();
    const QString text = hostmodel::shortenedMenuText(c.caption, metrics, limit);
    EXPECT_LE(metrics.horizontalAdvance(hostmodel::withoutAccessKeys(text)), limit) << text;
    EXPECT_GT(metrics.horizontalAdvance(hostmodel::withoutAccessKeys(text)), limit * 3 / 4)
        << "much narrower than it may be: " << text;
    EXPECT_TRUE(text.startsWith(c.start)) << text;
    EXPECT_TRUE(text.endsWith(c.end)) << text;
    EXPECT_TRUE(text.contains(u'\u2026')) << text;
    EXPECT_EQ(QKeySequence::mnemonic(text), QKeySequence::mnemonic(c.caption)) << text;
    EXPECT_TRUE(marksAreWhole(text)) << text;
    // What it shows is the start and the end of what the caption shows.
    const QString shown = hostmodel::withoutAccessKeys(c.caption);
    const QStringList parts = hostmodel::withoutAccessKeys(text).split(u'\u2026');
    EXPECT_TRUE(shown.startsWith(parts.first())) << text;
    EXPECT_TRUE(shown.endsWith(parts.last())) << text;
}

INSTANTIATE_TEST_SUITE_P(
    ,
    ShortenedMenuText,
    testing::Values(
        ShortenCase{"KeyAtTheStart",
                    QStringLiteral("&Q") + repeated("x", 3000) + QStringLiteral("END"),
                    QStringLiteral("&Qxx"),
                    QStringLiteral("xxEND")},
        // Half way in, the key would be cut out: it stays, between two cuts.
        ShortenCase{"KeyInTheMiddle",
                    repeated("a", 1500) + QStringLiteral("&K") + repeated("b", 1500),
                    QStringLiteral("aa"),
                    QStringLiteral("bb")},
        ShortenCase{"KeyNearTheEnd",
                    repeated("a", 3000) + QStringLiteral("&Zz"),
                    QStringLiteral("aa"),
                    QStringLiteral("a&Zz")},
        // The first mark is the access key; a later one is cut out with the middle.
        ShortenCase{"TwoKeysTheFirstCounts",
                    repeated("a", 1000) + QStringLiteral("&K") + repeated("b", 1000)
                        + QStringLiteral("&L") + repeated("c", 1000),
                    QStringLiteral("aa"),
                    QStringLiteral("cc")},
        // "&&" is a literal "&" and no access key; the cut never halves one.
        ShortenCase{"LiteralAmpersands",
                    repeated("&&", 1501),
                    QStringLiteral("&&&&"),
                    QStringLiteral("&&&&")},
        ShortenCase{"LiteralAmpersandsAroundAKey",
                    repeated("&&", 700) + QStringLiteral("&M") + repeated("&&", 700),
                    QStringLiteral("&&&&"),
                    QStringLiteral("&&&&")},
        // A character of two UTF-16 units, or with a combining mark, is kept or cut whole.
        ShortenCase{"CharactersBeyondOneUnit",
                    repeated("\xF0\x9F\x98\x80"
                             "e\xCC\x81",
                             1000),
                    QString::fromUtf8("\xF0\x9F\x98\x80"),
                    QString::fromUtf8("e\xCC\x81")}),
    [](const auto &info) { return std::string(info.param.name); });

// A key in the part that is kept anyway changes nothing but the mark: for every place in the kept
// start and the kept end, and just inside their edges above all, the shortened text with the mark
// is the shortened text without it, plus the mark.
TEST(ShortenedMenuTextKeeps, AKeyInTheKeptStartOrEndInPlace)
{
    const QFontMetrics metrics(QApplication::font());
    const int limit = metrics.averageCharWidth() * 40;
    const QString plain = repeated("abcdefghij", 300);
    const QString shortened = hostmodel::shortenedMenuText(plain, metrics, limit);
    const QStringList parts = shortened.split(u'\u2026');
    ASSERT_EQ(parts.size(), 2) << shortened;
    const qsizetype head = parts.first().size();
    const qsizetype tail = parts.last().size();
    ASSERT_GT(head, 0);
    ASSERT_GT(tail, 0);

    QList<qsizetype> places;
    for (qsizetype i = 0; i < head; ++i)
        places.append(i);
    for (qsizetype i = plain.size() - tail; i < plain.size(); ++i)
        places.append(i);
    for (const qsizetype place : places) {
        const QString marked = QString(plain).insert(place, u'&');
        const QString text = hostmodel::shortenedMenuText(marked, metrics, limit);
        const qsizetype shortenedPlace
            = place < head ? place : place - plain.size() + shortened.size();
        EXPECT_EQ(text, QString(shortened).insert(shortenedPlace, u'&')) << "key at " << place;
    }
}

TEST(ShortenedMenuTextKeeps, ACaptionWithinTheLimitAsItIs)
{
    const QFontMetrics metrics(QApplication::font());
    for (const QString &caption : {QStringLiteral("<&Quelvar Maintenance...>"),
                                   QStringLiteral("Tom && Jerry"),
                                   QString(),
                                   QStringLiteral("&")}) {
        const int width = metrics.horizontalAdvance(hostmodel::withoutAccessKeys(caption));
        EXPECT_EQ(hostmodel::shortenedMenuText(caption, metrics, width), caption);
    }
}

TEST(ShortenedMenuTextKeeps, ACutCharacterOutWhole)
{
    const QFontMetrics metrics(QApplication::font());
    const QString text = hostmodel::shortenedMenuText(
        QString::fromUtf8("\xF0\x9F\x98\x80").repeated(2000), metrics, 200);
    for (qsizetype i = 0; i < text.size(); ++i)
        EXPECT_FALSE(text.at(i).isSurrogate() && !text.at(i).isHighSurrogate()
                     && (i == 0 || !text.at(i - 1).isHighSurrogate()))
            << "a low surrogate alone at " << i;
    EXPECT_FALSE(text.back().isHighSurrogate());
}

// The host's menu as a user sees it: a 3,000-character line leaves the submenu far narrower than
// the screen, shows the whole caption as its tool tip and still answers to its access key.
TEST(LongMenuCaption, LeavesTheSubmenuNarrowWithTheWholeCaptionInItsToolTip)
{
    QMenu addIns;
    auto items = std::make_shared<hostmodel::ModelMenu>(&addIns)->menuItems();
    const auto quelvar = std::dynamic_pointer_cast<hostmodel::ModelMenu>(
        items->addMenu(QStringLiteral("Quelvar")));
    ASSERT_TRUE(quelvar);
    QMenu *submenu = quelvar->menu();
    const QString caption
        = QStringLiteral("&Long ") + repeated("tool ", 600) + QStringLiteral("end");
    quelvar->menuItems()->addLine(caption);
    quelvar->menuItems()->addLine(QStringLiteral("<&About Quelvar...>"));

    QAction *line = hostmodel::actionAt(&addIns, QStringLiteral("1.1"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->toolTip(), hostmodel::withoutAccessKeys(caption));
    EXPECT_TRUE(submenu->toolTipsVisible());
    EXPECT_EQ(hostmodel::describeMenu(&addIns),
              (QStringList{QStringLiteral("1 Quelvar"),
                           QStringLiteral("1.1 ") + caption,
                           QStringLiteral("1.2 <&About Quelvar...>")}));

    submenu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
    const int screenWidth = submenu->screen()->availableGeometry().width();
    EXPECT_LE(submenu->width(), screenWidth / 2);
    EXPECT_GE(submenu->width(), hostmodel::menuTextWidthLimit(addIns) / 2);

    QSignalSpy triggered(line, &QAction::triggered);
    QTest::keyClick(submenu, Qt::Key_L);
    EXPECT_EQ(triggered.count(), 1) << "the access key did not choose the line";
}

} // namespace
