// The program list in section "Programs" of the application's settings.

#include "support/isolation.h"
#include "support/qtprinters.h"

#include "files/settings.h"
#include "platform/appinfo.h"
#include "store/programstore.h"

#include <gtest/gtest.h>

using namespace quelvar;
using store::ProgramEntry;

namespace quelvar::store {
static void PrintTo(const ProgramEntry &entry, std::ostream *os)
{
    *os << entry.caption << " -> " << entry.command;
}
} // namespace quelvar::store

TEST(ProgramStore, AFreshUserHasNoPrograms)
{
    EXPECT_FALSE(store::readAllPrograms());
}

TEST(ProgramStore, SavingACaptionAgainReplacesItsCommand)
{
    store::saveProgram({QStringLiteral("Editor"), QStringLiteral("/usr/bin/vi")});
    store::saveProgram({QStringLiteral("Editor"), QStringLiteral("/usr/bin/emacs -nw")});

    EXPECT_EQ(
        store::readAllPrograms(),
        (QList<ProgramEntry>{{QStringLiteral("Editor"), QStringLiteral("/usr/bin/emacs -nw")}}));
    // The entries are the keys of section "Programs" of the application's store.
    EXPECT_EQ(files::GetAllSettings(platform::App::title(), QStringLiteral("Programs")),
              (QList<files::SettingsRow>{{"Editor", "/usr/bin/emacs -nw"}}));
}

TEST(ProgramStore, CaptionsAndCommandsKeepTheirSpaces)
{
    const ProgramEntry spaced{QStringLiteral("   &Calculator  "),
                              QStringLiteral(" /usr/bin/bc -l ")};
    store::saveProgram(spaced);

    EXPECT_EQ(store::readAllPrograms(), QList<ProgramEntry>{spaced});
    EXPECT_FALSE(store::deleteProgram(QStringLiteral("&Calculator")));
    EXPECT_EQ(store::readAllPrograms(), QList<ProgramEntry>{spaced});
    EXPECT_TRUE(store::deleteProgram(spaced.caption));
    EXPECT_FALSE(store::readAllPrograms());
}

// A delete tells whether it removed the program, so that nobody has to read the list to know.
TEST(ProgramStore, DeletingACaptionThatIsNotStoredIsNoErrorAndSaysSo)
{
    EXPECT_FALSE(store::deleteProgram(QStringLiteral("Missing"))); // no file yet
    store::saveProgram({QStringLiteral("Kept"), QStringLiteral("/bin/true")});
    EXPECT_FALSE(store::deleteProgram(QStringLiteral("Missing")));
    EXPECT_FALSE(store::deleteProgram(QStringLiteral("kept"))); // captions differ in case
    EXPECT_EQ(store::readAllPrograms()->size(), 1);
    EXPECT_TRUE(store::deleteProgram(QStringLiteral("Kept")));
    EXPECT_FALSE(store::deleteProgram(QStringLiteral("Kept")));
}

// The menu, the programs window and a listing show the programs in one order: the user's
// collation without regard to case, captions that differ only in case in a fixed order among
// themselves. In code-point order "Zebra" would come before "apple" and "Éditeur" after all.
TEST(ProgramStore, ProgramsComeInTheUsersCollationWithoutRegardToCase)
{
    const struct
    {
        const char *locale;
        QStringList order;
    } cases[] = {
        {"fr_FR", {"apple", "banana", "Banana", "Éclair", "éditeur", "Éditeur", "Zebra"}},
        {"en_US", {"apple", "banana", "Banana", "Éclair", "éditeur", "Éditeur", "Zebra"}},
        // Swedish collates "Ö" after "Z".
        {"sv_SE", {"apple", "Zebra", "Östen"}},
    };
    const QLocale before;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        for (auto it = c.order.crbegin(); it != c.order.crend(); ++it)
            store::saveProgram({*it, QStringLiteral("/bin/") + *it});

        QStringList captions;
        for (const ProgramEntry &entry : store::readAllPrograms().value_or(QList<ProgramEntry>()))
            captions.append(entry.caption);
        EXPECT_EQ(captions, c.order);
        for (const QString &caption : c.order)
            store::deleteProgram(caption);
    }
    QLocale::setDefault(before);
}

// The first programs alone are the first of the whole list, in its order, however the file has
// them: captions that differ only in case, accents, digits, saved in a scrambled order.
TEST(ProgramStore, TheFirstProgramsAreTheWholeListsFirst)
{
    EXPECT_EQ(store::readFirstPrograms(5).first, QList<ProgramEntry>());
    EXPECT_EQ(store::readFirstPrograms(5).stored, 0);

    const QStringList captions{"zeta",
                               "Alpha",
                               "alpha",
                               "Éclair",
                               "eclair",
                               "b10",
                               "B2",
                               "&Menu",
                               "menu",
                               "ALPHA",
                               "Zed",
                               "c",
                               "Ça"};
    for (qsizetype i = 0; i < captions.size(); ++i) {
        // A fixed scramble: every fifth, round and round (13 captions, so each comes once).
        const QString &caption = captions.at((i * 5) % captions.size());
        store::saveProgram({caption, QStringLiteral("/bin/") + caption});
    }
    const QList<ProgramEntry> whole = store::readAllPrograms().value();
    ASSERT_EQ(whole.size(), captions.size());

    for (const qsizetype count : {qsizetype(0),
                                  qsizetype(1),
                                  qsizetype(4),
                                  qsizetype(12),
                                  qsizetype(13),
                                  qsizetype(99),
                                  qsizetype(-1)}) {
        SCOPED_TRACE(count);
        const store::ProgramSelection selection = store::readFirstPrograms(count);
        EXPECT_EQ(selection.first, whole.mid(0, std::clamp<qsizetype>(count, 0, whole.size())));
        EXPECT_EQ(selection.stored, captions.size());
    }
}

// What no menu entry or start can take is no program, to the character and to the byte of UTF-8
// a start hands over: at the bound it is one, a unit past it not.
TEST(ProgramStore, WhatIsNoProgramIsToldAtItsBound)
{
    const QString longest = QString(4096, u'c');
    const QChar twoBytes(0xE9);                                 // é, two bytes of UTF-8
    const QString widest = "/bin/" + QString(65'533, twoBytes); // 131,071 bytes
    const struct
    {
        const char *what;
        QString caption;
        QString command;
        QString why; // empty: a program
    } cases[] = {
        {"the longest caption", longest, "/bin/true", {}},
        {"a caption a character longer",
         longest + u'c',
         "/bin/true",
         "The caption is 4097 characters long: a menu entry takes at most 4096"},
        {"the longest command line, in characters of two bytes", "Wide", widest, {}},
        {"a command line a character longer",
         "Wide",
         widest + twoBytes,
         "The command line is 131073 bytes long: no program can be given more than 131071 bytes "
         "in one argument"},
        {"a command line with a NUL",
         "Nul",
         QStringLiteral("/bin/tr") + QChar(0) + "ue",
         "The command line holds a NUL character, which would cut off what follows it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store::whyNoProgram(c.caption, c.command).value_or(QString()), c.why);
    }
}
