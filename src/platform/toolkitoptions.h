#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QLatin1StringView>
#include <QList>

#include <vector>

// Qt's own command-line options, which every Qt program takes, and the argv an application
// object is made with.
namespace quelvar::platform {

struct ToolkitOption
{
    QLatin1StringView name; // without its dash
    bool hasValue;
};

// The options QGuiApplication, QApplication and Qt's X11 platform document (the X11 names
// -display, -geometry, -name, -title, -icon, -visual, -nograb, -dograb among them); the Wayland
// platform documents none of its own, it reads the environment.
const QList<ToolkitOption> &toolkitOptions();

// The option of that name (without dashes); nullptr for one that is not Qt's.
const ToolkitOption *findToolkitOption(QByteArrayView name);

// The arguments of an application object: argc and argv as QCoreApplication keeps them, for as
// long as it lives, every argument owned here.
class ArgumentVector
{
public:
    explicit ArgumentVector(QByteArrayList arguments);
    ArgumentVector(const ArgumentVector &) = delete;
    ArgumentVector &operator=(const ArgumentVector &) = delete;
    ArgumentVector(ArgumentVector &&) = default;

    // Only before count() and values() were asked for.
    void append(const QByteArray &argument);

    // What QApplication takes: a count it may change and the arguments it points into.
    int &count();
    char **values();

private:
    void settle();

    QByteArrayList m_arguments;
    std::vector<char *> m_values;
    int m_count = 0;
};

} // namespace quelvar::platform
