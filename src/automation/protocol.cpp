/*
 * Turns errors into D-Bus error replies and back, and measures values against what one message may
 * carry. On the way out, errorReply() puts the number into the error's name and the description,
 * cut to size, into its message. On the way in, errorFromReply() parses that name, and sorts
 * failures of D-Bus itself into the layer's own numbers when the name is not one of these.
 * beyondLinkBounds() returns its refusal instead of throwing it, so its caller decides what to do
 * with it. No state is kept between calls.
 */
#include "protocol.h"

#include <QCoreApplication>

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>

#include <limits>
#include <optional>

namespace quelvar::automation {

using platform::Error;

namespace {

// D-Bus error names are dotted identifiers, so the number is spelled with a letter in front:
// E91 for 91, M5 for -5.
const QString kErrorPrefix = QStringLiteral("org.quelvar.Error.");

QString standardText(int number)
{
    switch (number) {
    case TypeMismatch:
        return QCoreApplication::translate("quelvar::automation", "Type mismatch");
    case CannotCreateObject:
        return QCoreApplication::translate("quelvar::automation",
                                           "ActiveX component can't create object");
    case NotSupported:
        return QCoreApplication::translate("quelvar::automation",
                                           "Object doesn't support this property or method");
    // Both numbers share one text, so only the number tells a time-out from other automation
    // failures.
    case AutomationFailure:
    case CallTimedOut:
        return QCoreApplication::translate("quelvar::automation", "Automation error");
    case WrongArguments:
        return QCoreApplication::translate(
            "quelvar::automation", "Wrong number of arguments or invalid property assignment");
    default:
        return Error::standardDescription(number);
    }
}

QString errorName(int number)
{
    // Widened to 64 bits before qAbs(), because the magnitude of the lowest int, 2147483648, does
    // not fit in an int.
    return kErrorPrefix + (number < 0 ? u'M' : u'E') + QString::number(qAbs(qint64(number)));
}

// Inverse of errorName(); gives nothing for a name that does not follow its pattern, which leaves
// the caller to treat it as D-Bus's own.
std::optional<int> numberFromName(const QString &name)
{
    // At least a letter and one digit must follow the prefix, which also keeps the at() below
    // within the name.
    if (!name.startsWith(kErrorPrefix) || name.size() < kErrorPrefix.size() + 2)
        return std::nullopt;
    const QChar sign = name.at(kErrorPrefix.size());
    bool ok = false;
    const qint64 magnitude = QStringView(name).mid(kErrorPrefix.size() + 1).toLongLong(&ok);
    if (!ok || (sign != u'E' && sign != u'M'))
        return std::nullopt;
    const qint64 number = sign == u'M' ? -magnitude : magnitude;
    // Checked in 64 bits before narrowing: M2147483648 is the lowest int and passes, while
    // E2147483648 is one too high and gives nothing.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

// The text a value brings, or nothing for a value of a kind no operation takes or gives.
std::optional<qsizetype> textOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // Zero means allowed but free of text, unlike the empty optional at the end, which refuses
        // the value.
        return 0;
    case QMetaType::QString:
        return value.toString().size();
    default:
        break;
    }
    // These types get their ids when registered at run time, so they cannot be case labels above.
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path().size();
    if (value.metaType() == QMetaType::fromType<QDBusSignature>())
        return value.value<QDBusSignature>().signature().size();
    return std::nullopt;
}

// Error 5 for the values of a call of member, or of its reply, that cannot cross: why says why.
Error beyondBounds(const QString &member, Values what, const QString &why)
{
    //: %1 is the operation's name.
    const QString named
        = what == Values::OfReply
              ? QCoreApplication::translate("quelvar::automation", "The reply to %1").arg(member)
              : member;
    //: %1 names the call or reply, %2 says what it carries that a link does not.
    return Error(platform::InvalidProcedureCall,
                 QCoreApplication::translate("quelvar::automation", "%1 cannot cross the link: %2")
                     .arg(named, why));
}

// A description shortened to what a link carries.
QString withinBounds(const QString &description)
{
    if (description.size() <= kMaxLinkText)
        return description;
    // One unit is given up for the ellipsis, so the result is exactly kMaxLinkText units long.
    return description.first(kMaxLinkText - 1) + QChar(0x2026);
}

} // namespace

std::optional<Error>
beyondLinkBounds(const QString &member, const QVariantList &values, Values what)
{
    // Tested first, so the loop below never walks more than kMaxLinkValues values.
    if (values.size() > kMaxLinkValues)
        return beyondBounds(member,
                            what,
                            QCoreApplication::translate("quelvar::automation",
                                                        "%1 values, and a link carries %2 at most")
                                .arg(values.size())
                                .arg(kMaxLinkValues));
    qsizetype text = 0;
    for (const QVariant &value : values) {
        const auto length = textOf(value);
        if (!length)
            return beyondBounds(member,
                                what,
                                QCoreApplication::translate("quelvar::automation",
                                                            "a value of type %1, which no "
                                                            "operation takes")
                                    .arg(QString::fromLatin1(value.metaType().name())));
        text += *length;
    }
    // The limit is on the sum, not on each value: two strings of 600,000 units make 1,200,000,
    // over the 1,048,576 allowed, though either would pass alone. A sum equal to the limit passes.
    if (text > kMaxLinkText)
        return beyondBounds(member,
                            what,
                            QCoreApplication::translate("quelvar::automation",
                                                        "%1 characters of text, and a link "
                                                        "carries %2 at most")
                                .arg(text)
                                .arg(kMaxLinkText));
    return std::nullopt;
}

Error automationError(int number, const QString &detail)
{
    const QString text = standardText(number);
    if (detail.isEmpty())
        return Error(number, text);
    //: %1 is the error's standard text, %2 what went wrong in particular.
    return Error(number,
                 QCoreApplication::translate("quelvar::automation", "%1: %2").arg(text, detail));
}

Error objectDisconnected()
{
    return automationError(
        AutomationFailure,
        QCoreApplication::translate("quelvar::automation",
                                    "the object invoked has disconnected from its clients"));
}

QDBusMessage errorReply(const QDBusMessage &call, const Error &error)
{
    return call.createErrorReply(errorName(error.number()), withinBounds(error.description()));
}

Error errorFromReply(const QDBusMessage &reply)
{
    // The layer's own name wins, and the message is taken as it came, since it is already a full
    // description; adding the standard text again would double it.
    if (const auto number = numberFromName(reply.errorName()))
        return Error(*number, reply.errorMessage());
    switch (QDBusError(reply).type()) {
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownProperty:
        return automationError(NotSupported);
    case QDBusError::InvalidArgs:
    case QDBusError::InvalidSignature:
        return automationError(WrongArguments);
    // A missing object and a lost connection look the same to the caller: what it called is gone.
    case QDBusError::UnknownObject:
    case QDBusError::Disconnected:
        return objectDisconnected();
    default:
        // Keeps D-Bus's own message as the detail, as no more specific number applies.
        return automationError(AutomationFailure, reply.errorMessage());
    }
}

} // namespace quelvar::automation
