#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// Where the host listens for its add-ins: a folder that nobody but this user can enter, rename or
// replace, so that nobody else can listen in it or take its place before the bind.
namespace quelvar::automation {

// Why folder cannot hold this user's private files, in a few words for a user ("may be entered by
// others (mode 0777)"); empty when it is a folder, not a symbolic link, owned by this user, that
// only this user may enter (mode 0700).
QString whyNotPrivate(const QString &folder);

// The folder for this user's runtime files, checked and chosen as Qt chooses its runtime
// location: XDG_RUNTIME_DIR when it is absolute and private, else "runtime-USER" in the temporary
// folder; the one chosen is made (mode 0700) when it is missing. Raises Error saying why each is
// unusable when neither is private.
QString privateRuntimeFolder();

// A new folder named nameTemplate (ending in "XXXXXX") in the runtime folder, private and checked
// so just before it is given; removed with the object. Raises Error saying why when there is none.
std::unique_ptr<QTemporaryDir> makePrivateFolder(const QString &nameTemplate);

} // namespace quelvar::automation
