// The floors of the bus benchmarks: the least a Qt program must do to be created by a host. It
// connects to the address in QUELVAR_AUTOMATION_ADDRESS, says Ready, and answers every call on
// its paths at once (CreateInstance with an object path, anything else with an empty reply), until
// the link ends. Calls(i n) makes n empty blocking calls back to the host's /host/echo first, for
// the round-trip benchmark. Built as quelvar-bench-floor-gui (QUELVAR_FLOOR_GUI), it runs on a
// QApplication on the offscreen platform, as the add-in does, instead of a QCoreApplication.
//
// Built as quelvar-bench-floor-menu (QUELVAR_FLOOR_MENU, on a QApplication too), it is the least
// add-in that builds Quelvar's menu: ConnectAddIn reads the program list once, keeps views into
// its bytes, puts the first 99 captions in order with a partial sort (the C locale's order, on
// the bytes) and makes the host calls Quelvar makes for a build, in the same order: the add-in
// menu, its items, the submenu, its items, and a line and its handler for each of the 99
// programs, the Maintenance line and the About line; AddMenuItems takes those lines away as
// Quelvar's rebuild does (each handler disconnected, each line removed) and builds them again
// from a new read. Only the 99 captions shown are decoded. Nothing less builds that menu.

#ifdef QUELVAR_FLOOR_GUI
#include <QApplication>
#endif
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#ifdef QUELVAR_FLOOR_MENU
#include "automation/protocol.h"
#include "floors/plainfloors.h"

#include <algorithm>
#include <vector>
#endif

#include <memory>

namespace {

#ifdef QUELVAR_FLOOR_MENU
using namespace quelvar::automation;
namespace plain = quelvar::bench::plain;

class MenuBuilder
{
public:
    explicit MenuBuilder(const QDBusConnection &host)
        : m_host(host)
    {}

    void connectAddIn(const QDBusObjectPath &application)
    {
        const QString menu
            = object(application.path(), kHostApplicationInterface, operation::kAddInMenu);
        const QString items = object(menu, kHostMenuInterface, operation::kMenuItems);
        m_submenu = object(
            items, kHostMenuItemsInterface, operation::kAddMenu, {QStringLiteral("Quelvar")});
        addMenuItems();
    }

    void addMenuItems()
    {
        const QString items = object(m_submenu, kHostMenuInterface, operation::kMenuItems);
        for (const auto &[line, id] : m_lines) {
            call(line, kHostMenuLineInterface, operation::kDisconnectEvents, {id});
            call(items,
                 kHostMenuItemsInterface,
                 operation::kRemove,
                 {QVariant::fromValue(QDBusObjectPath(line))});
        }
        m_lines.clear();
        const QByteArray path = qgetenv("XDG_CONFIG_HOME") + "/Quelvar/settings.ini";
        const plain::FileBytes file(path.constData());
        std::vector<std::string_view> lines = plain::entryLines(file.bytes());
        const size_t shown = std::min<size_t>(lines.size(), 99);
        std::partial_sort(lines.begin(), lines.begin() + shown, lines.end(), [](auto a, auto b) {
            return plain::keyBefore(plain::keyOf(a), plain::keyOf(b));
        });
        QStringList captions;
        for (size_t i = 0; i < shown; ++i) {
            const std::string_view key = plain::keyOf(lines[i]);
            captions.append(QString::fromUtf8(key.data(), qsizetype(key.size())));
        }
        captions << QStringLiteral("<&Quelvar Maintenance...>")
                 << QStringLiteral("<&About Quelvar...>");
        const QVariant handler
            = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/addin/handler")));
        for (const QString &caption : captions) {
            const QString line
                = object(items, kHostMenuItemsInterface, operation::kAddLine, {caption});
            const QDBusMessage id
                = call(line, kHostMenuLineInterface, operation::kConnectEvents, {handler});
            m_lines.emplace_back(line, id.arguments().value(0));
        }
    }

private:
    QDBusMessage call(const QString &path,
                      const char *interface,
                      QLatin1String member,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message
            = QDBusMessage::createMethodCall(QString(), path, QLatin1String(interface), member);
        message.setArguments(arguments);
        return m_host.call(message, QDBus::Block);
    }
    QString object(const QString &path,
                   const char *interface,
                   QLatin1String member,
                   const QVariantList &arguments = {})
    {
        return call(path, interface, member, arguments)
            .arguments()
            .value(0)
            .value<QDBusObjectPath>()
            .path();
    }

    QDBusConnection m_host;
    QString m_submenu;
    std::vector<std::pair<QString, QVariant>> m_lines; // each line's path and connection id
};
#endif

class AnswerEverything : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (message.member() == QLatin1String("Calls")) {
            const int count = message.arguments().value(0).toInt();
            QDBusConnection host(connection);
            const QDBusMessage echo = QDBusMessage::createMethodCall(
                QString(), QStringLiteral("/host/echo"), QString(), QStringLiteral("Echo"));
            for (int i = 0; i < count; ++i)
                host.call(echo, QDBus::Block);
        }
#ifdef QUELVAR_FLOOR_MENU
        if (message.member() == QLatin1String("ConnectAddIn")) {
            m_builder = std::make_unique<MenuBuilder>(connection);
            m_builder->connectAddIn(message.arguments().value(0).value<QDBusObjectPath>());
        } else if (message.member() == QLatin1String("AddMenuItems") && m_builder) {
            m_builder->addMenuItems();
        }
#endif
        QVariantList values;
        if (message.member() == QLatin1String("CreateInstance"))
            values << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/addin/1")));
        if (message.isReplyRequired())
            connection.send(message.createReply(values));
        return true;
    }

#ifdef QUELVAR_FLOOR_MENU
private:
    std::unique_ptr<MenuBuilder> m_builder;
#endif
};

class QuitWhenGone : public QObject
{
    Q_OBJECT
public slots:
    void gone() { QCoreApplication::quit(); }
};

} // namespace

int main(int argc, char **argv)
{
    const QString address = qEnvironmentVariable("QUELVAR_AUTOMATION_ADDRESS");
    qunsetenv("QUELVAR_AUTOMATION_ADDRESS");
#ifdef QUELVAR_FLOOR_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto app = std::make_unique<QApplication>(argc, argv);
#else
    const auto app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QDBusConnection connection = QDBusConnection::connectToPeer(address, QStringLiteral("host"));
    if (!connection.isConnected())
        return 1;
    AnswerEverything answers;
    QuitWhenGone quitter;
    connection.registerVirtualObject(QStringLiteral("/addin"), &answers, QDBusConnection::SubPath);
    connection.connect(QString(),
                       QStringLiteral("/org/freedesktop/DBus/Local"),
                       QStringLiteral("org.freedesktop.DBus.Local"),
                       QStringLiteral("Disconnected"),
                       &quitter,
                       SLOT(gone()));
    // Serving now: the host may ask for the object.
    connection.send(
        QDBusMessage::createMethodCall(QString(),
                                       QStringLiteral("/host/link"),
                                       QStringLiteral("org.quelvar.Automation.HostLink"),
                                       QStringLiteral("Ready")));
    return app->exec();
}

#include "floor.moc"
