#pragma once

// The one call from the quelvar executable into its plugin, quelvar-addin.so. The executable
// links QtCore alone, so that --list, --add, --delete, --help and --version pay the dynamic loader
// for nothing else (the GUI and D-Bus libraries are bound at load, every symbol); what needs them,
// the registration by hand and serving the class to a host, is in the plugin, loaded only for it.
// Plain C types: both sides are built together, but nothing of C++ crosses between the copies of
// the static libraries each holds.
extern "C" {

struct QuelvarAddInStart
{
    // The program's name and Qt's options, in the one form Qt reads (OptionParser's
    // toolkitArguments): what the plugin's application object is made with.
    int argc;
    char **argv;
    // The host's hand-over, which the executable took out of the environment.
    int startedByHost;
    const char *address;
    int headless;
    unsigned long long hostWindow;
    const char *hostWindowClass;     // instance name; empty when none
    const char *hostWindowClassName; // class name; empty when none
    // This process's parent as the executable found it first thing: the host, when it started it.
    long long hostProcess;
    // What the command line said: --quiet, and -platform.
    int quiet;
    int platformChosen;
};

// Registers by hand (startedByHost 0) or serves the class on the host's link until it ends; gives
// the process's exit status.
int quelvarAddInRun(const QuelvarAddInStart *start);

} // extern "C"

// The entry's symbol and the plugin's file name, as the executable looks them up.
inline constexpr char kAddInEntry[] = "quelvarAddInRun";
inline constexpr char kAddInFileName[] = "quelvar-addin.so";
