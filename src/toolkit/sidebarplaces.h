#pragma once

#include <QList>
#include <QUrl>

class QFileDialog;

// The places in the side bar of the file dialog that asks for programs.
namespace quelvar::toolkit {

// Offers the folders of PATH where programs live after the side bar's own places.
void offerProgramFolders(QFileDialog &dialog);

// Takes the folders of PATH that the side bar offered off it again before the dialog goes: Qt
// saves the side bar as the user's own places, for every Qt program of the user.
void forgetProgramFolders(QFileDialog &dialog);

} // namespace quelvar::toolkit
