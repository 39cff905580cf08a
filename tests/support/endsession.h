#pragma once

#include "hostsession.h"

#include <gtest/gtest.h>

#include <memory>

namespace quelvar::test {

// Ends a test's host session. When the test failed, what the host and its add-ins wrote to
// standard error joins the failure: it usually tells why.
inline void endSession(std::unique_ptr<HostSession> &host)
{
    if (testing::Test::HasFailure() && host)
        ADD_FAILURE() << "stderr of the host and add-in:\n" << host->errorOutput().toStdString();
    host.reset();
}

} // namespace quelvar::test
