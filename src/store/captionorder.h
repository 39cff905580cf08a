#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QLocale>
#include <QString>

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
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

    // Positions 0 to count - 1 in the order of their captions, the first `most` of them (all of
    // them when most is count or more), for captions kept as UTF-8 in a long list: text(i) gives
    // caption i, utf8(i) its UTF-8 (nothing where it has none of its own, and text(i) decides),
    // so that the C locale decodes almost none of them. A whole sort compares sort keys made
    // once per caption; a few first ones, a heap of the least positions met, with no list of them
    // all.
    template<typename Text, typename Utf8>
    std::vector<qsizetype>
    positions(qsizetype count, qsizetype most, const Text &text, const Utf8 &utf8) const;

private:
    // How many bytes a and b share from their start. Captions of a long list mostly share a
    // start: it is passed eight bytes at a time.
    static qsizetype commonPrefixSize(QByteArrayView a, QByteArrayView b)
    {
        const qsizetype shorter = std::min(a.size(), b.size());
        qsizetype i = 0;
        for (quint64 aWord, bWord; i + 8 <= shorter; i += 8) {
            std::memcpy(&aWord, a.data() + i, sizeof aWord);
            std::memcpy(&bWord, b.data() + i, sizeof bWord);
            if (aWord != bWord)
                break;
        }
        while (i < shorter && a[i] == b[i])
            ++i;
        return i;
    }
    // The C locale's order of two captions from their UTF-8 (valid), when characters of one
    // UTF-16 unit decide it, as they mostly do: nothing when one of more comes first, which only
    // their texts can tell.
    static std::optional<bool> unitPrecedes(QByteArrayView a, QByteArrayView b);
    // The same, told here where the captions first differ in two ASCII characters that differ
    // more than in case, as in most comparisons of a long list's captions; else unitPrecedes().
    static std::optional<bool> utf8Precedes(QByteArrayView a, QByteArrayView b)
    {
        const qsizetype shorter = std::min(a.size(), b.size());
        const qsizetype i = commonPrefixSize(a, b);
        if (i == shorter)
            return a.size() < b.size(); // the same so far: the shorter first
        const auto fold = [](uchar c) {
            return c >= 'A' && c <= 'Z' ? uchar(c + ('a' - 'A')) : c;
        };
        const uchar aFolded = fold(uchar(a[i]));
        const uchar bFolded = fold(uchar(b[i]));
        if (aFolded < 0x80 && bFolded < 0x80 && aFolded != bFolded)
            return aFolded < bFolded;
        return unitPrecedes(a, b);
    }

    // Appends to keys the C locale's sort key of a caption from its UTF-8 (valid): its case-folded
    // UTF-16 units, big-endian, so that comparing keys byte by byte orders captions as their
    // texts are ordered without regard to case. False, and nothing appended, for a caption with
    // a character of two units, which only its text can place.
    static bool appendFoldedKey(QByteArray &keys, QByteArrayView utf8);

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

template<typename Text, typename Utf8>
std::vector<qsizetype>
CaptionOrder::positions(qsizetype count, qsizetype most, const Text &text, const Utf8 &utf8) const
{
    const qsizetype kept = std::clamp<qsizetype>(most, 0, count);
    std::vector<qsizetype> order;
    if (collates() && kept == count) {
        std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
        keys.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            keys.emplace_back(m_collator.sortKey(text(i)), i);
        std::sort(keys.begin(), keys.end(), [&text](const auto &a, const auto &b) {
            if (const int byKey = a.first.compare(b.first); byKey != 0)
                return byKey < 0;
            return text(a.second) < text(b.second);
        });
        order.reserve(size_t(count));
        for (const auto &[key, index] : keys)
            order.push_back(index);
        return order;
    }
    const auto before = [&](qsizetype a, qsizetype b) {
        if (!collates()) {
            const std::optional<QByteArrayView> aBytes = utf8(a);
            const std::optional<QByteArrayView> bBytes = utf8(b);
            if (aBytes && bBytes) {
                if (const std::optional<bool> decided = utf8Precedes(*aBytes, *bBytes))
                    return *decided;
            }
        }
        return (*this)(text(a), text(b));
    };
    if (kept < count) {
        // The order is total, so the first `kept` of a heap of the least ones are those a whole
        // sort would put first. Most positions meet one comparison with the largest kept so far,
        // which keys would not pay; no list of every position is made.
        order.reserve(size_t(kept));
        for (qsizetype i = 0; i < kept; ++i)
            order.push_back(i);
        std::make_heap(order.begin(), order.end(), before);
        for (qsizetype i = kept; kept > 0 && i < count; ++i) {
            if (!before(i, order.front()))
                continue;
            std::pop_heap(order.begin(), order.end(), before);
            order.back() = i;
            std::push_heap(order.begin(), order.end(), before);
        }
        std::sort_heap(order.begin(), order.end(), before);
        return order;
    }
    // A whole sort in the C locale: each caption's folded key made once, all in one block, so
    // that a comparison is a memcmp of two short runs of it.
    struct Keyed
    {
        qsizetype start;
        qsizetype size; // -1: no key, the caption's text decides
        qsizetype position;
    };
    qsizetype total = 0;
    for (qsizetype i = 0; i < count; ++i)
        total += utf8(i) ? utf8(i)->size() : 0;
    QByteArray keys;
    keys.reserve(2 * total); // a unit of two bytes for each byte at most
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype start = keys.size();
        const std::optional<QByteArrayView> bytes = utf8(i);
        const bool made = bytes && appendFoldedKey(keys, *bytes);
        keyed.push_back({start, made ? keys.size() - start : -1, i});
    }
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        if (a.size < 0 || b.size < 0)
            return before(a.position, b.position);
        const int folded = std::memcmp(keys.constData() + a.start,
                                       keys.constData() + b.start,
                                       size_t(std::min(a.size, b.size)));
        if (folded != 0)
            return folded < 0;
        if (a.size != b.size)
            return a.size < b.size;
        // The same but for case: their units decide, in the order of their UTF-8 here.
        return *utf8(a.position) < *utf8(b.position);
    });
    order.reserve(keyed.size());
    for (const Keyed &item : keyed)
        order.push_back(item.position);
    return order;
}

} // namespace quelvar::store
