#pragma once

// The settings rules without clues, every line looked at: what a search by clues must find the
// same as, for the tests and the fuzz target that hold the two side by side.

#include "files/inidocument.h"
#include "files/settingsrules.h"

namespace quelvar::test {

class EveryLineRules final : public files::IniRules
{
public:
    files::IniLine parse(QByteArrayView text) const override
    {
        return files::settingsRules().parse(text);
    }
    QByteArray sectionKey(QByteArrayView name) const override
    {
        return files::settingsRules().sectionKey(name);
    }
    QByteArray entryKey(QByteArrayView name) const override
    {
        return files::settingsRules().entryKey(name);
    }
    NameTest sectionTest(QByteArrayView name) const override
    {
        return files::settingsRules().sectionTest(name);
    }
    NameTest entryTest(QByteArrayView name) const override
    {
        return files::settingsRules().entryTest(name);
    }
};

} // namespace quelvar::test
