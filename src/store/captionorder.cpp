#include "captionorder.h"

#include <algorithm>
#include <cstring>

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

namespace {
// A unit's simple case folding, which for ASCII lowers A to Z only: told here without a call
// into Qt's tables, for the million comparisons of a long list's captions.
char16_t foldedUnit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    return QChar::toCaseFolded(unit);
}

// The character of valid UTF-8 that starts at i, when it is one UTF-16 unit (below U+10000), and
// how many bytes it takes; nothing for one of four bytes.
std::optional<std::pair<char16_t, qsizetype>> unitAt(QByteArrayView text, qsizetype i)
{
    const uchar lead = uchar(text[i]);
    if (lead < 0x80)
        return std::pair{char16_t(lead), qsizetype(1)};
    if (lead < 0xE0)
        return std::pair{char16_t(((lead & 0x1F) << 6) | (uchar(text[i + 1]) & 0x3F)),
                         qsizetype(2)};
    if (lead < 0xF0)
        return std::pair{char16_t(((lead & 0x0F) << 12) | ((uchar(text[i + 1]) & 0x3F) << 6)
                                  | (uchar(text[i + 2]) & 0x3F)),
                         qsizetype(3)};
    return std::nullopt;
}

bool isContinuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}
} // namespace

std::optional<bool> CaptionOrder::unitPrecedes(QByteArrayView a, QByteArrayView b)
{
    qsizetype i = commonPrefixSize(a, b);
    // Back to the start of the character the first difference is in, where both have one.
    while (i > 0
           && ((i < a.size() && isContinuation(a[i])) || (i < b.size() && isContinuation(b[i]))))
        --i;
    // From there as compareCaseFolded() goes: one unit a character, each case folded, while
    // both have one; then the shorter first; then the units as they are, which for characters of
    // one unit each are in the order of their UTF-8.
    qsizetype ai = i;
    qsizetype bi = i;
    while (ai < a.size() && bi < b.size()) {
        const auto aUnit = unitAt(a, ai);
        const auto bUnit = unitAt(b, bi);
        if (!aUnit || !bUnit)
            return std::nullopt;
        const char16_t aFolded = foldedUnit(aUnit->first);
        const char16_t bFolded = foldedUnit(bUnit->first);
        if (aFolded != bFolded)
            return aFolded < bFolded;
        ai += aUnit->second;
        bi += bUnit->second;
    }
    if ((ai < a.size()) != (bi < b.size()))
        return bi < b.size(); // the same so far: the shorter first, whatever follows
    return a.sliced(i) < b.sliced(i);
}

bool CaptionOrder::appendFoldedKey(QByteArray &keys, QByteArrayView utf8)
{
    const qsizetype start = keys.size();
    for (qsizetype i = 0; i < utf8.size();) {
        const auto unit = unitAt(utf8, i);
        if (!unit) {
            keys.truncate(start);
            return false;
        }
        const char16_t folded = foldedUnit(unit->first);
        keys.append(char(folded >> 8)).append(char(folded & 0xFF));
        i += unit->second;
    }
    return true;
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
