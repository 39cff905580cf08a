// The French catalogue keeps French typography one way throughout: a no-break space (U+00A0)
// before ":", ";", "!" and "?" and inside « », so that no line break parts them from their
// word, and the typewriter apostrophe (') alone.

#include "support/qtprinters.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

constexpr char16_t kNoBreakSpace = u'\u00A0';

// Every translation the catalogue holds, as a reader of it sees the text.
QStringList translations(const QString &catalogue)
{
    QFile file(catalogue);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.name() == QLatin1String("translation"))
            texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return texts;
}

// What is wrong with text, one phrase a fault; empty when nothing is.
QStringList faultsOf(const QString &text)
{
    QStringList faults;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar before = i > 0 ? text.at(i - 1) : QChar();
        const QChar after = i + 1 < text.size() ? text.at(i + 1) : QChar();
        // Punctuation, not a colon inside a word or an address ("a:b", "http://").
        const bool punctuation = after.isNull() || after.isSpace();
        if (QStringView(u":;!?").contains(c) && punctuation && before != kNoBreakSpace)
            faults.append(QStringLiteral("no no-break space before \"%1\" at %2").arg(c).arg(i));
        if (c == u'«' && after != kNoBreakSpace)
            faults.append(QStringLiteral("no no-break space after \"«\" at %1").arg(i));
        if (c == u'»' && before != kNoBreakSpace)
            faults.append(QStringLiteral("no no-break space before \"»\" at %1").arg(i));
        if (QStringView(u"\u2018\u2019\u02BC").contains(c))
            faults.append(QStringLiteral("apostrophe U+%1 at %2, not '")
                              .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                              .arg(i));
    }
    return faults;
}

TEST(FrenchTypography, IsTheSameInEveryTextOfTheCatalogue)
{
    const QStringList texts = translations(QStringLiteral(QUELVAR_FRENCH_CATALOGUE));
    ASSERT_FALSE(texts.isEmpty()) << "no translations read from " QUELVAR_FRENCH_CATALOGUE;
    for (const QString &text : texts) {
        const QStringList faults = faultsOf(text);
        EXPECT_TRUE(faults.isEmpty())
            << text.toStdString() << "\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

} // namespace
} // namespace quelvar::test
