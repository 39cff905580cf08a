// The floor of the bus benchmarks: the least a Qt program must do to be created by a host. It
// connects to the address in QUELVAR_AUTOMATION_ADDRESS, says Ready, and answers every call on
// its paths at once (CreateInstance with an object path, anything else with an empty reply), until
// the link ends. Calls(i n) makes n empty blocking calls back to the host's /host/echo first, for
// the round-trip benchmark. Built as quelvar-bench-floor-gui (QUELVAR_FLOOR_GUI), it runs on a
// QApplication on the offscreen platform, as the add-in does, instead of a QCoreApplication.

#ifdef QUELVAR_FLOOR_GUI
#include <QApplication>
#endif
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <memory>

namespace {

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
        QVariantList values;
        if (message.member() == QLatin1String("CreateInstance"))
            values << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/addin/1")));
        if (message.isReplyRequired())
            connection.send(message.createReply(values));
        return true;
    }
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
