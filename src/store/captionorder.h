#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace quelvar::store {

// The one order in which captions are shown: the menu, the programs window and any listing agree.
// Captions sort by the locale's collation without regard to case ("Éclair" before "Zebra");
// captions that differ only in case keep a case-sensitive order among themselves, and texts the
// collation holds equal their code-unit order, so the order is total and does not depend on the
// order the captions came in. The C locale has no collation: its captions compare code point by
// code point, case folded first.
//
// An order holds its collator: make one per sort, not one per comparison. Comparing texts suits a
// few comparisons (a sorted list box, a partial sort); for a whole list, sort() compares sort keys
// made once per caption, in the same order.
class CaptionOrder
{
public:
    explicit CaptionOrder(const QLocale &locale = QLocale());

    // A caption made ready for many comparisons.
    class Key
    {
    public:
        const QString &caption() const { return m_caption; }

    private:
        friend class CaptionOrder;
        Key(std::optional<QCollatorSortKey> collated, QString caption)
            : m_collated(std::move(collated))
            , m_caption(std::move(caption))
        {}
        std::optional<QCollatorSortKey> m_collated; // none in the C locale
        QString m_caption;
    };
    Key key(const QString &caption) const;

    // Whether a comes before b.
    bool operator()(const QString &a, const QString &b) const;
    bool operator()(const Key &a, const Key &b) const;

    // Sorts items by the caption captionOf gives for each (a pointer to a member works).
    template<typename T, typename CaptionOf> void sort(QList<T> &items, CaptionOf captionOf) const;

private:
    // Whether a case-sensitive collation decides alone: it weighs case only where the letters
    // and their accents are the same, so it already compares without regard to case first.
    bool collates() const { return !m_cLocale; }
    // The order of two captions by their keys of the case-sensitive collation.
    static bool precedes(const QCollatorSortKey &aKey,
                         const QString &a,
                         const QCollatorSortKey &bKey,
                         const QString &b);

    bool m_cLocale;
    QCollator m_collator; // case-sensitive
};

template<typename T, typename CaptionOf>
void CaptionOrder::sort(QList<T> &items, CaptionOf captionOf) const
{
    const auto caption = [&](qsizetype index) -> const QString & {
        return std::invoke(captionOf, items.at(index));
    };
    // Positions in the sorted order; the keys are gone before the items move, so a long list
    // never holds both.
    std::vector<qsizetype> order;
    order.reserve(size_t(items.size()));
    if (collates()) {
        std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
        keys.reserve(size_t(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i)
            keys.emplace_back(m_collator.sortKey(caption(i)), i);
        std::sort(keys.begin(), keys.end(), [&caption](const auto &a, const auto &b) {
            return precedes(a.first, caption(a.second), b.first, caption(b.second));
        });
        for (const auto &[key, index] : keys)
            order.push_back(index);
    } else {
        for (qsizetype i = 0; i < items.size(); ++i)
            order.push_back(i);
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return (*this)(caption(a), caption(b));
        });
    }
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const qsizetype index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

} // namespace quelvar::store
