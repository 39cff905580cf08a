#pragma once

// How long a test waits for another process, or the other end of a link, to do what the test
// waits for: long enough that on a machine as busy as CI's only a hang runs out of it, so the test
// then fails naming what did not come. Nothing in a test waits this long when all goes well.
namespace quelvar::test {

inline constexpr int kPatienceMs = 60'000;

} // namespace quelvar::test
