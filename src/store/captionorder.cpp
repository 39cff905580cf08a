#include "captionorder.h"

#include <QCollator>
#include <QLocale>

namespace quelvar::store {

namespace {

// A collator is costly to make; one per locale serves the process (the add-in has one thread).
const QCollator &collator(Qt::CaseSensitivity sensitivity)
{
    static QCollator insensitive;
    static QCollator sensitive;
    static QLocale madeFor = QLocale::c();
    static bool made = false;
    const QLocale current;
    if (!made || current != madeFor) {
        insensitive = QCollator(current);
        insensitive.setCaseSensitivity(Qt::CaseInsensitive);
        sensitive = QCollator(current);
        sensitive.setCaseSensitivity(Qt::CaseSensitive);
        madeFor = current;
        made = true;
    }
    return sensitivity == Qt::CaseInsensitive ? insensitive : sensitive;
}

} // namespace

bool captionPrecedes(const QString &a, const QString &b)
{
    if (const int order = collator(Qt::CaseInsensitive).compare(a, b); order != 0)
        return order < 0;
    if (const int order = collator(Qt::CaseSensitive).compare(a, b); order != 0)
        return order < 0;
    return a < b; // texts the collation holds equal still get one fixed order
}

} // namespace quelvar::store
