#pragma once

#include "support/isolation.h"
#include "support/recorder.h"

#include <QString>

#include <gtest/gtest.h>

#include <sys/types.h>

// A copy of the recorder at a path with spaces, and what a start must not pass on to the child:
// the add-in's private connection address and a descriptor opened without close-on-exec.
class ShellTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString recorder; // ".../My Tools/rec order"
    int strayDescriptor = -1;
};

// Whether the child is gone and collected, without collecting it ourselves.
bool reaped(pid_t pid);
