#include "captionorder.h"

#include <algorithm>

namespace quelvar::store {

namespace {
QCollator caseSensitiveCollator(const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

// The C locale's first comparison, without regard to case. Code units that are the same fold
// the same, so folding starts at the first that differs (never inside a surrogate pair): captions
// of a long list mostly share a start, which is then compared as it is.
int compareCaseFolded(QStringView a, QStringView b)
{
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype same = 0;
    while (same < shorter && a[same] == b[same])
        ++same;
    if (same > 0 && a[same - 1].isHighSurrogate())
        --same;
    return a.sliced(same).compare(b.sliced(same), Qt::CaseInsensitive);
}
} // namespace

CaptionOrder::CaptionOrder(const QLocale &locale)
    : m_cLocale(locale.language() == QLocale::C)
    , m_collator(caseSensitiveCollator(locale))
{}

CaptionOrder::Key CaptionOrder::key(const QString &caption) const
{
    if (!collates())
        return Key(std::nullopt, caption);
    return Key(m_collator.sortKey(caption), caption);
}

bool CaptionOrder::operator()(const QString &a, const QString &b) const
{
    if (!collates()) {
        if (const int order = compareCaseFolded(a, b); order != 0)
            return order < 0;
    } else if (const int order = m_collator.compare(a, b); order != 0) {
        return order < 0;
    }
    return a < b;
}

bool CaptionOrder::operator()(const Key &a, const Key &b) const
{
    if (!a.m_collated || !b.m_collated)
        return (*this)(a.m_caption, b.m_caption);
    return precedes(*a.m_collated, a.m_caption, *b.m_collated, b.m_caption);
}

bool CaptionOrder::precedes(const QCollatorSortKey &aKey,
                            const QString &a,
                            const QCollatorSortKey &bKey,
                            const QString &b)
{
    if (const int order = aKey.compare(bKey); order != 0)
        return order < 0;
    return a < b;
}

} // namespace quelvar::store
