// A change of one key looks only at the lines that hold one of its clues (a "[", a "%", the
// key's plain spelling): it finds, changes and removes exactly what a look at every line does,
// byte for byte, wherever the clues stand and however the lines are spelled.

#include "files/inidocument.h"
#include "files/settingsrules.h"
#include "support/everylinerules.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace quelvar::files;

namespace {

struct Outcome
{
    std::optional<QByteArray> value;
    QByteArray saved;
    bool removed = false;
    QByteArray afterRemove;
    QByteArrayList sections;
    QByteArray afterRemoveSection;
};

Outcome
outcomeOf(const QByteArray &file, const IniRules &rules, QByteArrayView section, QByteArrayView key)
{
    Outcome outcome;
    const IniDocument read(LineDocument(file), rules);
    if (const auto value = read.value(section, key))
        outcome.value = value->toByteArray();
    outcome.sections = read.sectionNames();
    IniDocument saving(LineDocument(file), rules);
    saving.setValue(section, key, "v");
    outcome.saved = saving.toBytes();
    IniDocument removing(LineDocument(file), rules);
    outcome.removed = removing.removeKey(section, key);
    outcome.afterRemove = removing.toBytes();
    IniDocument removingSection(LineDocument(file), rules);
    removingSection.removeSection(section);
    outcome.afterRemoveSection = removingSection.toBytes();
    return outcome;
}

void expectAsEveryLine(const QByteArray &file, QByteArrayView section, QByteArrayView key)
{
    static const quelvar::test::EveryLineRules everyLine;
    const Outcome clued = outcomeOf(file, settingsRules(), section, key);
    const Outcome looked = outcomeOf(file, everyLine, section, key);
    SCOPED_TRACE("section " + section.toByteArray().toStdString() + ", key "
                 + key.toByteArray().toPercentEncoding().toStdString() + ", file "
                 + file.left(300).toPercentEncoding().toStdString());
    EXPECT_EQ(clued.value, looked.value);
    EXPECT_EQ(clued.saved, looked.saved);
    EXPECT_EQ(clued.removed, looked.removed);
    EXPECT_EQ(clued.afterRemove, looked.afterRemove);
    EXPECT_EQ(clued.sections, looked.sections);
    EXPECT_EQ(clued.afterRemoveSection, looked.afterRemoveSection);
}

// Keys as a writer spells them (settingsKeyText()): plain, with escapes, and ones whose plain
// spelling no line can hold.
const QByteArray kKeys[] = {
    "Zebra 1",
    "Zebra%201",           // the same key, an escape for its blank
    "%20Zebra 1",          // a blank before it
    "%5Bx",                // "[x": a header's start
    "%3Bc",                // ";c": a comment's
    "%3D",                 // "="
    "\xEF\xBB\xBFZebra 1", // a byte order mark before it
    "%UD800",              // a lone surrogate: no plain spelling
    "\xC3\xA9",            // "é"
    "a",
};

} // namespace

TEST(SettingsClues, ALineLookedAtByItsCluesIsTakenAsALookAtEveryLineTakesIt)
{
    const QByteArray files[] = {
        "[Programs]\na=1\nZebra 1=x\nb=2\n",
        // every line of the key, before, in and after the section, and in a second one of its name
        "Zebra 1=0\n[Programs]\nZebra 1=x\na=1\nZebra 1=y\n[Other]\nZebra 1=z\n[Programs]\n"
        "Zebra 1=w\n",
        // spelled with escapes, blanks around it, in another case, inside a longer key
        "[Programs]\nZebra%201=x\n  Zebra 1  =y\n\tZebra%201\t=z\nzebra 1=u\nZebra 10=t\n"
        "xZebra 1=s\nZebra%2=r\n%5Bx=q\n%3Bc=p\n%3D=o\n%UD800=n\n%C3%A9=m\n",
        // headers with blanks before them or after their "]", a "[" in values and keys
        "[Programs]\na=[b]\nc[=d\n  [Other]\nZebra 1=x\n[Programs] \nZebra 1=y\n",
        "\t[Programs]\nZebra 1=x\n \r[Next]\na=1\n",
        // comments, lines without "=", blank lines and comments at the section's end
        "[Programs]\n;Zebra 1=x\n#Zebra 1=y\nZebra 1\n a=1\n\n;end\n\n[Next]\nb=2\n",
        "[Programs]\n\n;only comments\n",
        // lines that are no valid UTF-8
        "[Programs]\nZebra 1=\xFF\nZebra%201=\xC3\na=\xC3\xA9\n\xFF[x]\n",
        // CRLF, a byte order mark, no line end at the end, a CR alone there
        "[Programs]\r\nZebra 1=x\r\na=1\r\n",
        "\xEF\xBB\xBF[Programs]\nZebra 1=x\n\xEF\xBB\xBFZebra 1=y\n",
        "\xEF\xBB\xBFZebra 1=x\n[Programs]\na=1",
        "[Programs]\na=1\nZebra 1=x",
        "[Programs]\na=1\r",
        "[Programs]",
        "[Programs]\nZebra 1=x\n[Other]",
        // a clue that runs on into the next line
        "[Programs]\na=Zebra\n 1=x\nb=%\n5Bx=1\n",
        "",
        "\n\n",
    };
    for (const QByteArray &file : files) {
        for (const char *section : {"Programs", "Other", "Next"}) {
            for (const QByteArray &key : kKeys)
                expectAsEveryLine(file, section, key);
        }
    }
}

TEST(SettingsClues, CluesAreFoundAtEveryPlaceOfABlockAndInTheLastBytes)
{
    // The clues are searched for sixteen bytes at a time, and the last bytes of a file one by
    // one: the key, a "%", a "[" and a header start at every place of a block, straddle two, and
    // stand among the last bytes.
    constexpr qsizetype kFar = 1 << 16;
    for (const QByteArray &near : {QByteArray("Zebra 1=x\n"),
                                   QByteArray("Zebra%201=y\n"),
                                   QByteArray("a=%\n"),
                                   QByteArray("[Other]\nZebra 1=z\n")}) {
        for (qsizetype before = kFar - 24; before <= kFar + 4; ++before) {
            QByteArray file = "[Programs]\n";
            while (file.size() < before - 32)
                file += "filler " + QByteArray::number(file.size()) + "=command\n";
            file += "f=" + QByteArray(before - file.size() - 3, 'o') + '\n';
            EXPECT_EQ(file.size(), before);
            expectAsEveryLine(file + near, "Programs", "Zebra 1");
            file += near + "after=1\nZebra 1=last\n";
            expectAsEveryLine(file, "Programs", "Zebra 1");
            expectAsEveryLine(file, "Other", "Zebra 1");
        }
    }
}
