#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace quelvar::platform {

// The error numbers that the add-in, the host and the calls between them raise or test for.
enum ErrorNumber : int {
    InvalidProcedureCall = 5,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    FileNotFound = 53,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    ObjectNotSet = 91,
    CannotCreateObject = 429,
    NotSupported = 438,
    AutomationFailure = 440,
    WrongArguments = 450,
    CancelSelected = 32755,
    // A call into another process given up because that process gave no answer in time (the
    // platform's automation code for a call that timed out).
    CallTimedOut = -2147417825,
};

// An error raised by the add-in or one of its platform services: a number and a description, as
// the platform's error object carries them. Raised as an exception; never returned.
//
// The rule for failures: the profile functions (GetPrivateProfileStringA, ...) return codes, as
// the platform's own do; everything else raises an Error; a programming error, which no input
// can cause, is a Q_ASSERT.
class Error : public std::exception
{
public:
    // The platform's standard description for a number.
    explicit Error(int number);
    Error(int number, QString description);

    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

    // The platform's own text for an error number ("Subscript out of range" for 9, ...).
    static QString standardDescription(int number);

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

// Makes the Error that stands for an exception that is no Error, from its text: the what() of a
// std::exception, no text for anything else thrown.
using ForeignError = std::function<Error(const QString &text)>;

// The exception being handled, as the Error it stands for: an Error as it was raised, any other
// as foreign makes it. Only inside a catch block.
Error currentError(const ForeignError &foreign);

// The text that tells of the exception being handled: an Error's description, another
// exception's what(), no text for anything else thrown. Only inside a catch block.
QString describeCurrentException();

} // namespace quelvar::platform
