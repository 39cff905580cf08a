// The caption order: the sort by keys and the comparison of texts give one order, and it is the
// order captions are shown in: the locale's collation without regard to case first, then case,
// then code units.

#include "store/captionorder.h"

#include <QCollator>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <utility>

using quelvar::store::CaptionOrder;

namespace {

// The rule written out with collators of its own: case-insensitive collation, then
// case-sensitive, then code units. The C locale has no collation: Qt folds case and compares code
// points.
bool precedesByTheRule(const QLocale &locale, const QString &a, const QString &b)
{
    QCollator folded(locale);
    folded.setCaseSensitivity(Qt::CaseInsensitive);
    QCollator cased(locale);
    cased.setCaseSensitivity(Qt::CaseSensitive);
    if (const int order = folded.compare(a, b); order != 0)
        return order < 0;
    if (const int order = cased.compare(a, b); order != 0)
        return order < 0;
    return a < b;
}

// Short captions from letters that differ in case, accent, script and width, some that collations
// weigh alike or skip (a combining accent, a ligature, punctuation, blanks, a NUL), characters
// outside the basic plane (among them a capital and its small letter, whose surrogate pairs share
// their first unit), and repeats.
QStringList trickyCaptions()
{
    const QString pieces[] = {"a",          "A",          "b",  "B", "e",
                              "E",          "é",          "É",  "è", "\u0065\u0301",
                              "z",          "Z",          "ö",  "Ö", "o",
                              "ı",          "I",          "i",  "İ", "ß",
                              "ss",         "SS",         "æ",  "Æ", "ﬁ",
                              "fi",         "&",          " ",  "-", "‐",
                              ".",          "0",          "1",  "9", "10",
                              QChar(0),     "\U0001D538", "日", "ｱ", "ア",
                              "\U00010400", "\U00010428"};
    QRandomGenerator random(20270101);
    QStringList captions{QString(), QStringLiteral("Éclair"), QStringLiteral("éclair")};
    for (int i = 0; i < 1500; ++i) {
        QString caption;
        for (int length = random.bounded(1, 7); length > 0; --length)
            caption += pieces[random.bounded(int(std::size(pieces)))];
        captions.append(caption);
    }
    captions += captions.mid(0, 100); // texts that are the same
    return captions;
}

TEST(CaptionOrder, KeysAndTextsSortAsTheRuleSays)
{
    const QStringList captions = trickyCaptions();
    for (const char *name : {"C", "en_US", "fr_FR", "de_DE", "sv_SE", "tr_TR", "ja_JP"}) {
        SCOPED_TRACE(name);
        const QLocale locale{QString::fromLatin1(name)};
        QStringList byRule = captions;
        std::sort(byRule.begin(), byRule.end(), [&locale](const QString &a, const QString &b) {
            return precedesByTheRule(locale, a, b);
        });

        const CaptionOrder order(locale);
        QStringList byTexts = captions;
        std::sort(byTexts.begin(), byTexts.end(), order);
        EXPECT_EQ(byTexts, byRule);

        // Sorted by keys, each item moves with its caption.
        QList<std::pair<QString, qsizetype>> items;
        for (qsizetype i = 0; i < captions.size(); ++i)
            items.append({captions.at(i), i});
        order.sort(items, &std::pair<QString, qsizetype>::first);
        QStringList byKeys;
        for (const auto &[caption, index] : items) {
            byKeys.append(caption);
            EXPECT_EQ(captions.at(index), caption);
        }
        EXPECT_EQ(byKeys, byRule);

        // From UTF-8, as a long list's captions are kept: the whole order and its first ones.
        QByteArrayList utf8;
        for (const QString &caption : captions)
            utf8.append(caption.toUtf8());
        const auto text = [&captions](qsizetype i) {
            return captions.at(i);
        };
        const auto bytes = [&utf8](qsizetype i) -> std::optional<QByteArrayView> {
            return utf8.at(i);
        };
        for (const qsizetype most : {captions.size(), qsizetype(50), qsizetype(1), qsizetype(0)}) {
            QStringList byPositions;
            for (const qsizetype i : order.positions(captions.size(), most, text, bytes))
                byPositions.append(captions.at(i));
            EXPECT_EQ(byPositions, byRule.mid(0, most)) << "the first " << most;
        }
    }
}

TEST(CaptionOrder, KeysCompareAsTheirTexts)
{
    const QStringList captions = trickyCaptions().mid(0, 300);
    const CaptionOrder order(QLocale(QStringLiteral("fr_FR")));
    for (const QString &a : captions) {
        const CaptionOrder::Key aKey = order.key(a);
        for (const QString &b : captions) {
            ASSERT_EQ(order(aKey, order.key(b)), order(a, b))
                << a.toStdString() << " / " << b.toStdString();
        }
    }
}

} // namespace
