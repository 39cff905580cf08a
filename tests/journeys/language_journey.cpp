// The programs under a French locale, as a French user sees them: the captions of the host and
// the add-in in French, and Qt's own file dialog speaking French beside them.

#include "journey.h"

#include "support/isolation.h"

#include <QDir>
#include <QTest>

#include <optional>

namespace quelvar::journeys {

namespace {

// The locale of the programs the test starts, and the one before it afterwards. Qt reads these
// variables itself, so the machine needs no French locale of its own.
class LocaleEnvironment
{
public:
    explicit LocaleEnvironment(const QByteArray &lang)
    {
        for (const char *name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            m_saved.append(
                {name,
                 qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qunsetenv(name);
        }
        qputenv("LANG", lang);
    }
    ~LocaleEnvironment()
    {
        for (const auto &[name, value] : std::as_const(m_saved)) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    LocaleEnvironment(const LocaleEnvironment &) = delete;
    LocaleEnvironment &operator=(const LocaleEnvironment &) = delete;

private:
    QList<QPair<const char *, std::optional<QByteArray>>> m_saved;
};

// xdotool matches a title in WM_NAME, where Qt writes its UTF-8 bytes as Latin-1 text: the "é"
// is matched as whatever that gives.
const HostTexts kFrenchHost{QStringLiteral("^Environnement de d.+veloppement$"),
                            QStringLiteral("alt+f"),  // &Fichier
                            QStringLiteral("q"),      // &Quitter
                            QStringLiteral("alt+c")}; // &Compléments

} // namespace

class LanguageJourney : public Journey
{
protected:
    LocaleEnvironment m_locale{"fr_FR.UTF-8"};
};

TEST_F(LanguageJourney, UnderAFrenchLocaleTheCaptionsAndQtsOwnDialogAreFrench)
{
    m_hostTexts = kFrenchHost;
    ASSERT_NO_FATAL_FAILURE(startHost()); // found by its French title

    // <Maintenance de &Quelvar...>, then &Nouveau... in "Programmes Quelvar".
    const std::optional<WindowId> programs
        = openFromQuelvarMenu(QStringLiteral("q"), QStringLiteral("^Programmes Quelvar$"));
    ASSERT_TRUE(programs);
    key(QStringLiteral("alt+n"));
    const std::optional<WindowId> dialog
        = waitForWindow(QStringLiteral("^Ajouter un programme\\.\\.\\.$"));
    ASSERT_TRUE(dialog) << "no French add-program dialog; visible: "
                        << visibleTitles().join(QStringLiteral(" | ")).toStdString();
    activate(*dialog);
    click(*dialog, kBrowseButton);
    const std::optional<WindowId> files = waitForWindow(QStringLiteral("^Choisir un programme$"));
    ASSERT_TRUE(files) << "no French file dialog; visible: "
                       << visibleTitles().join(QStringLiteral(" | ")).toStdString();
    activate(*files);

    // Qt's own "Create New Folder" button, five steps back from the file name box, makes a
    // folder with Qt's name for it and opens its name for editing.
    for (int i = 0; i < 5; ++i)
        key(QStringLiteral("shift+Tab"));
    key(QStringLiteral("space"));
    const QDir home(test::homeFolder());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return home.exists(QStringLiteral("Nouveau dossier")); }, kWaitMs))
        << "Qt's dialog made no \"Nouveau dossier\": " << home.entryList().join(u' ').toStdString();
    EXPECT_EQ(copiedText({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}),
              QStringLiteral("Nouveau dossier"));

    // Esc leaves the name as it is, the next one cancels the dialog; then "&Annuler" and
    // "&Fermer" close the add-in's windows.
    key(QStringLiteral("Escape"));
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitForNoWindow(QStringLiteral("^Choisir un programme$")));
    activate(*dialog);
    key(QStringLiteral("alt+a"));
    EXPECT_TRUE(waitForNoWindow(QStringLiteral("^Ajouter un programme\\.\\.\\.$")))
        << "alt+a did not press &Annuler";
    activate(*programs);
    key(QStringLiteral("alt+f"));
    EXPECT_TRUE(waitForNoWindow(QStringLiteral("^Programmes Quelvar$")))
        << "alt+f did not press &Fermer";
}

} // namespace quelvar::journeys
