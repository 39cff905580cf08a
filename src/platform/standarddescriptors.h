#pragma once

// A program started with standard input, output or error closed hands that number to the first
// file it opens: Qt's event descriptor, a socket, the program list. Its output, or its errors,
// would then be written into that file.
namespace quelvar::platform {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, for reading only: a closed
// standard input reads as empty, and a write to a closed output fails with "Bad file descriptor"
// as it does on a closed descriptor (so output lost there is said, and the program exits with
// writeErrorStatus, as GNU programs do). The descriptor itself keeps that it was closed, for every
// copy of this layer in the process and for the programs it starts. Called first thing by each
// program, before anything opens a file.
void reserveStandardDescriptors();

} // namespace quelvar::platform
