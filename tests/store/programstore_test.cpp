// The program list in section "Programs" of the application's settings.

#include "support/isolation.h"
#include "support/qtprinters.h"

#include "platform/appinfo.h"
#include "platform/settings.h"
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
    EXPECT_EQ(platform::GetAllSettings(platform::App::title(), QStringLiteral("Programs")),
              (QList<platform::SettingsRow>{{"Editor", "/usr/bin/emacs -nw"}}));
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
