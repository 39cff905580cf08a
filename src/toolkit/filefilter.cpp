#include "filefilter.h"

#include <QRegularExpression>

#include <algorithm>

namespace quelvar::toolkit {

namespace {

bool isProgramsPattern(const QString &pattern)
{
    return pattern.compare(QLatin1String("*.exe"), Qt::CaseInsensitive) == 0;
}

// "*.*" is the platform's "every file"; in Qt's patterns it would ask for a period.
QString qtPattern(const QString &pattern)
{
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

FilterPair filterPair(QString description, const QString &patterns)
{
    FilterPair pair;
    QStringList qtPatterns;
    for (const QString &pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (isProgramsPattern(trimmed))
            pair.programs = true;
        else
            qtPatterns.append(qtPattern(trimmed));
    }
    pair.otherPatterns = qtPatterns;
    if (pair.programs || qtPatterns.isEmpty())
        qtPatterns = QStringList{QStringLiteral("*")};
    // Qt reads the patterns from the description's last parenthesis, so the platform's own
    // "(*.*)" there has to give way to the translated patterns.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    description.remove(trailingPatterns);
    description = description.trimmed();
    pair.description = description;
    const QString joined = qtPatterns.join(u' ');
    pair.qtNameFilter
        = description.isEmpty() ? joined : description + QStringLiteral(" (") + joined + u')';
    return pair;
}

} // namespace

QList<FilterPair> filterPairs(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QList<FilterPair> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        pairs.append(filterPair(parts.at(i), parts.at(i + 1)));
    return pairs;
}

bool asksForPrograms(const QList<FilterPair> &pairs)
{
    return std::any_of(
        pairs.cbegin(), pairs.cend(), [](const FilterPair &pair) { return pair.programs; });
}

} // namespace quelvar::toolkit
