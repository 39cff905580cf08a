#pragma once

// Tests run as root, whom permission bits do not stop: while a PermissionChecks lives, they stop
// this thread too. The two capabilities that override them leave its effective set, and come back
// afterwards; for any other user nothing changes.
namespace quelvar::test {

class PermissionChecks
{
public:
    PermissionChecks();
    ~PermissionChecks();
    PermissionChecks(const PermissionChecks &) = delete;
    PermissionChecks &operator=(const PermissionChecks &) = delete;

private:
    unsigned m_savedEffective = 0;
    bool m_changed = false;
};

} // namespace quelvar::test
