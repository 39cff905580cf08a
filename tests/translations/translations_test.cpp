// The programs' catalogues and Qt's own, loaded for a language: the windows and Qt's dialogs speak
// it; without a catalogue for it every text stays as written.

#include "support/isolation.h"
#include "toolkit/filedialog.h"
#include "toolkit/translations.h"
#include "windows/frmmaint.h"
#include "windows/frmquelvar.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

using windows::frmMaint;
using windows::frmQuelvar;

// What a user of the language reads: the programs window, the add-program dialog's input
// message, and Qt's own file dialog as the browse button sets it up.
struct Texts
{
    QString programsTitle;
    QString newButton;
    QString emptyProgram;
    QString browseTitle;
    QString fileCancel;
    QString fileTypesLabel;
    QString folderType; // the file dialog's type column for a folder

    // Compares all seven texts, so a single EXPECT_EQ checks everything a language changes.
    bool operator==(const Texts &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Texts;
// a failed comparison then prints the texts instead of raw bytes.
void PrintTo(const Texts &texts, std::ostream *out)
{
    *out << '{'
         << QStringList{texts.programsTitle,
                        texts.newButton,
                        texts.emptyProgram,
                        texts.browseTitle,
                        texts.fileCancel,
                        texts.fileTypesLabel,
                        texts.folderType}
                .join(QStringLiteral(" | "))
                .toStdString()
         << '}';
}

// Reads the texts off the real windows, so the catalogues have to be loaded before the call. A
// text that could not be reached stays empty and fails the comparison with what the test expects.
Texts textsShown()
{
    Texts texts;
    frmQuelvar &programs = frmQuelvar::instance();
    texts.programsTitle = programs.windowTitle();
    texts.newButton = programs.cmdNew->text();
    frmQuelvar::unload();

    frmMaint &dialog = frmMaint::instance();
    std::optional<toolkit::CommonDialog> browse;
    // Takes the place of the file dialog: it keeps the settings the browse button passes and
    // answers with no file. It captures the local browse by reference, so the previous handler has
    // to be back before this function returns.
    const auto previous = toolkit::setOpenFileHandler(
        [&](const toolkit::CommonDialog &settings, QWidget *) -> std::optional<QString> {
            browse = settings;
            return std::nullopt;
        });
    dialog.cmdBrowse->click();
    // No program name was entered, so OK brings up the input message, which is recorded; value(0)
    // gives an empty text if none was.
    dialog.cmdOK->click();
    toolkit::setOpenFileHandler(previous);
    frmMaint::unload();
    texts.emptyProgram = recordedMessages().value(0);
    recordedMessages().clear();

    // The browse button never reached the handler: there are no settings to read, and the
    // remaining fields stay empty.
    if (!browse)
        return texts;
    texts.browseTitle = browse->DialogTitle;
    // This dialog is never shown; it is only set up so that its labels can be read from its child
    // widgets.
    QFileDialog files;
    toolkit::configureFileDialog(files, *browse);
    if (auto *buttons = files.findChild<QDialogButtonBox *>())
        texts.fileCancel = buttons->button(QDialogButtonBox::Cancel)->text();
    if (auto *label = files.findChild<QLabel *>(QStringLiteral("fileTypeLabel")))
        texts.fileTypesLabel = label->text();
    if (const QAbstractFileIconProvider *types = files.iconProvider())
        texts.folderType = types->type(QFileInfo(scratchFolder()));
    return texts;
}

const Texts kEnglish{QStringLiteral("Quelvar Programs"),
                     QStringLiteral("&New..."),
                     QStringLiteral("Program Name must be entered"),
                     QStringLiteral("Choose Program"),
                     QStringLiteral("Cancel"),
                     QStringLiteral("Files of type:"),
                     QStringLiteral("Folder")};

class Translations : public testing::Test
{
protected:
    // Each test loads its own; the application object would keep them for the next.
    void TearDown() override
    {
        // Deleting a QTranslator also takes it out of the application. This finds those that are
        // children of the application object; findChildren() returns a list of its own, so
        // deleting them does not disturb the loop.
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
    }

    // Gives the bare names of the files loaded, in the order installTranslations() lists them; the
    // tests compare that order too.
    static QStringList loadFor(const QLocale &locale)
    {
        QStringList names;
        for (const QString &file :
             toolkit::installTranslations(locale, {QStringLiteral(QUELVAR_TRANSLATIONS_DIR)}))
            names.append(QFileInfo(file).fileName());
        return names;
    }
};

TEST_F(Translations, FrenchTranslatesTheWindowsMessagesAndQtsOwnDialog)
{
    EXPECT_EQ(loadFor(QLocale(QLocale::French, QLocale::France)),
              (QStringList{QStringLiteral("qtbase_fr.qm"), QStringLiteral("quelvar_fr.qm")}));
    EXPECT_EQ(textsShown(),
              (Texts{QStringLiteral("Programmes Quelvar"),
                     QStringLiteral("&Nouveau..."),
                     QStringLiteral("Le nom du programme doit être saisi"),
                     QStringLiteral("Choisir un programme"),
                     QStringLiteral("Annuler"),
                     QStringLiteral("Fichiers de type :"),
                     QStringLiteral("Dossier")}));
}

TEST_F(Translations, AnotherCountryOfTheLanguageTakesTheLanguagesCatalogues)
{
    // Both names carry the language alone, so fr_CA ends at the same two files as fr_FR.
    EXPECT_EQ(loadFor(QLocale(QLocale::French, QLocale::Canada)),
              (QStringList{QStringLiteral("qtbase_fr.qm"), QStringLiteral("quelvar_fr.qm")}));
}

TEST_F(Translations, WithoutOurCatalogueOurTextsStayAsWrittenBesideQtsTranslated)
{
    EXPECT_EQ(loadFor(QLocale(QLocale::German, QLocale::Germany)),
              QStringList{QStringLiteral("qtbase_de.qm")});
    // Of the seven texts, the four that are ours keep their English and the three that Qt supplies
    // turn German.
    Texts expected = kEnglish;
    expected.fileCancel = QStringLiteral("Abbrechen");
    expected.fileTypesLabel = QStringLiteral("Dateien des Typs:");
    expected.folderType = QStringLiteral("Verzeichnis");
    EXPECT_EQ(textsShown(), expected);
}

TEST_F(Translations, TheCLocaleLoadsNothingAndKeepsEveryText)
{
    EXPECT_EQ(loadFor(QLocale::c()), QStringList{});
    EXPECT_EQ(textsShown(), kEnglish);
}

} // namespace
} // namespace quelvar::test
