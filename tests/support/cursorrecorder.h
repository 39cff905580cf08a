#pragma once

#include "files/filelock.h"

#include <QCursor>
#include <QGuiApplication>
#include <QList>

// The override pointer each time a change begins and ends waiting for another process's lock,
// read once the hook installed before (the program's own) has run; that hook is back afterwards.
namespace quelvar::test {

class CursorRecorder
{
public:
    CursorRecorder()
    {
        m_before = files::setLockWaitHook([this](bool waiting) {
            if (m_before)
                m_before(waiting);
            const QCursor *cursor = QGuiApplication::overrideCursor();
            m_shapes.append(cursor ? int(cursor->shape()) : -1);
        });
    }
    ~CursorRecorder() { files::setLockWaitHook(m_before); }
    CursorRecorder(const CursorRecorder &) = delete;
    CursorRecorder &operator=(const CursorRecorder &) = delete;

    // Qt::CursorShape of each call, -1 where no override pointer was set.
    QList<int> shapes() const { return m_shapes; }

private:
    files::LockWaitHook m_before;
    QList<int> m_shapes;
};

} // namespace quelvar::test
