#pragma once

#include "link.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

// The add-in process's end: it connects to the host that started it and serves a class factory
// that makes new objects of its classes.
namespace quelvar::automation {

class ClassServer : public QObject
{
    Q_OBJECT
public:
    // Makes a new object of a class and the servant that answers its operations on link; the
    // object is then exported with a reference counted for the host.
    using ObjectMaker = std::function<QDBusObjectPath(Link &link)>;

    explicit ClassServer(QObject *parent = nullptr);

    // Serves classId: the factory's CreateInstance(classId) calls makeObject.
    void addClass(const QString &classId, ObjectMaker makeObject);

    // Connects to the host at address (a D-Bus address) and serves the factory. Raises Error 440
    // when the connection cannot be made.
    void serve(const QString &address);

    // The link, while serving; null before serve().
    Link *link() const { return m_link; }

signals:
    // The host's connection ended (it closed the link, or it died). Once.
    void ended();

private:
    std::map<QString, ObjectMaker> m_classes;
    Link *m_link = nullptr;
};

} // namespace quelvar::automation
