#include "startup.h"

#include "addin/registration.h"
#include "files/profile.h"
#include "platform/appinfo.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QString>

namespace quelvar::startup {

namespace {
const QString kHostIni = QString::fromLatin1(files::kHostIni);
const QString kAddInsSection = QString::fromLatin1(files::kAddInsSection);
const QString kNotRegisteredValue = QStringLiteral("0");
// Asked for as the default, so that it comes back when the entry is missing.
const QString kMissingMarker = QStringLiteral("NotFound");
constexpr int kValueLength = 12;

// Adds the add-in's entry to the host's configuration when it is missing. An entry that is there
// stays as it is, whatever its value: the host and the user own it.
void registerWithHost(const RegistrationFailure &failed)
{
    const QByteArray file = kHostIni.toLocal8Bit();
    const QByteArray section = kAddInsSection.toLocal8Bit();
    const QByteArray key = QString::fromLatin1(addin::kProgId).toLocal8Bit();
    const QByteArray marker = kMissingMarker.toLocal8Bit();

    // Twelve characters of code 0 and the terminator; the size passed counts the terminator, so a
    // longer value is read in part and nothing is written past the buffer.
    char buffer[kValueLength + 1] = {};
    const unsigned long copied = files::GetPrivateProfileStringA(section.constData(),
                                                                 key.constData(),
                                                                 marker.constData(),
                                                                 buffer,
                                                                 sizeof buffer,
                                                                 file.constData());
    if (QString::fromLocal8Bit(buffer, qsizetype(copied)) != kMissingMarker)
        return;
    // The start goes on when this fails: the host then simply does not offer the add-in.
    const QByteArray notRegistered = kNotRegisteredValue.toLocal8Bit();
    try {
        files::writeProfileString(
            section.constData(), key.constData(), notRegistered.constData(), file.constData());
    } catch (const platform::Error &error) {
        if (failed) {
            failed(QCoreApplication::translate("quelvar::startup", "Could not add the entry %1: %2")
                       .arg(QLatin1String(addin::kProgId), error.description()));
        }
    }
}
} // namespace

void Main(const RegistrationFailure &registrationFailed)
{
    registerWithHost(registrationFailed);
    platform::App::setHelpFile(platform::App::path() + QLatin1Char('/') + platform::App::exeName()
                               + QStringLiteral(".hlp"));
}

} // namespace quelvar::startup
