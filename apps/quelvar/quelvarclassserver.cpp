/*
 * Exposes one add-in object to calls arriving by name over D-Bus. Registration records the class's
 * ids with this executable's path; creation makes the object and a servant whose handlers unpack
 * an argument list, call the matching method and answer with an empty list. Those handlers share
 * ownership of the object, so it lives at least as long as they do, while the link is only
 * referenced and must outlive them.
 */
#include "quelvarclassserver.h"

#include "addin/quelvarclass.h"
#include "addin/registration.h"
#include "automation/classregistry.h"
#include "automation/hostobjects.h"
#include "automation/hostservants.h"
#include "automation/protocol.h"

#include <QCoreApplication>

namespace quelvar::app {

namespace {
const QString kInterface = QStringLiteral("org.quelvar.Automation._QuelvarClass");
} // namespace

void registerQuelvarClass()
{
    // applicationFilePath() needs the QCoreApplication, so it must be constructed before this
    // runs.
    automation::registerClass({QString::fromLatin1(addin::kProgId),
                               QString::fromLatin1(addin::kClassId),
                               QString::fromLatin1(addin::kInterfaceId),
                               QString::fromLatin1(addin::kTypeLibraryDescription),
                               QCoreApplication::applicationFilePath()});
}

QDBusObjectPath newQuelvarClass(automation::Link &link)
{
    const auto object = std::make_shared<addin::QuelvarClass>();
    const auto local = automation::LocalObject::of(object);
    // The outer lambda borrows local, so it must not run after this function returns; the handlers
    // within copy object instead.
    return automation::reference(link, local, [&link, &local, object] {
        // AfterClick comes with the ClickHandler kind: the Maintenance line is connected to it.
        auto servant = automation::hostKindsServant(link, local);
        servant->addInterface(kInterface);
        // The string is the argument's D-Bus signature, "o" for an object path; the handler
        // unpacks by that type, so change both together.
        servant->add(automation::operation::kConnectAddIn,
                     {QStringLiteral("o"), [&link, object](const QVariantList &arguments) {
                          const auto host = automation::object<host::HostApplication>(
                              link, arguments.constFirst().value<QDBusObjectPath>());
                          object->ConnectAddIn(host);
                          return QVariantList{};
                      }});
        servant->add(automation::operation::kDisconnectAddIn,
                     {QStringLiteral("n"), [object](const QVariantList &arguments) {
                          object->DisconnectAddIn(arguments.constFirst().value<qint16>());
                          return QVariantList{};
                      }});
        servant->add(automation::operation::kRemoveMenuItems,
                     {QString(), [object](const QVariantList &) {
                          object->RemoveMenuItems();
                          return QVariantList{};
                      }});
        servant->add(automation::operation::kAddMenuItems,
                     {QString(), [object](const QVariantList &) {
                          object->AddMenuItems();
                          return QVariantList{};
                      }});
        return servant;
    });
}

} // namespace quelvar::app
