#pragma once

#include "link.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

#include <sys/types.h>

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

    // Connects to the host at address (a D-Bus address) and serves the factory, until the link
    // ends or host, the host's process (this process's parent), does. Raises Error 440 when the
    // connection cannot be made or the host is gone already.
    void serve(const QString &address, pid_t host);

    // The link, while serving; null before serve().
    Link *link() const { return m_link; }

signals:
    // The host's connection ended (it closed the link, or it died), or its process did, whatever
    // the link's state. Once.
    void ended();

private:
    void end();

    std::map<QString, ObjectMaker> m_classes;
    Link *m_link = nullptr;
    bool m_ended = false;
};

} // namespace quelvar::automation
