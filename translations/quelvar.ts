<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shortcut</source>
        <comment>All other platforms</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::addin::QuelvarClass</name>
    <message>
        <source>&lt;&amp;Quelvar Maintenance...&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;&amp;About Quelvar...&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete some in Quelvar Maintenance or in that file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the Quelvar menu has room for %2 programs and %3 are stored in &quot;%4&quot;; %5</source>
        <extracomment>%1 is the platform&apos;s error text, %4 the program list&apos;s file, %5 the way out.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::addinhost</name>
    <message>
        <source>Could not write the entry %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::addinhost::AddInManagerDialog</name>
    <message>
        <source>Add-In Manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Available Add-Ins:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::addinhost::AutomationLoader</name>
    <message>
        <source>The add-in %1 is still being unloaded; it can be loaded again once its process has ended.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::addinhost::HostWindow</name>
    <message>
        <source>Development Environment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add-Ins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add-In Manager...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The add-in &quot;%1&quot; has ended unexpectedly; its menu entries were removed.</source>
        <extracomment>%1 is the add-in&apos;s description, %2 how its process ended (&quot;Killed (signal 9)&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The add-in &quot;%1&quot; has ended unexpectedly: %2. Its menu entries were removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The add-in &quot;%1&quot; was unloaded, but its process ended abnormally: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The add-in &quot;%1&quot; %2; it was ended and its menu entries were removed.</source>
        <extracomment>%2 is how it failed, as &quot;did not answer within 5 seconds&quot; is translated.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::app</name>
    <message>
        <source>Could not add the entry %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is registered: its entry is in %2 and its class record in %3. Load it with: addin-host --load %1</source>
        <extracomment>%1 is the programmatic name, %2 and %3 files; the command after &quot;with:&quot; is typed.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No program has the caption %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be stored as a command line that starts the same program</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::automation</name>
    <message>
        <source>This connection was used already</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be reached: no private folder to listen in: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be reached: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>did not connect within %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be started: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ended before it connected (exit code %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>did not answer within %1 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>closed its link before the object was made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exit status %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a programmatic name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s path &quot;%1&quot; is not absolute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot connect to the host at %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>class %1 is not served here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: the host&apos;s %1 gave Nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the host&apos;s %1 gave no object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Count gave no number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the entry is not one of the host&apos;s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ConnectEvents gave no id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not an entry of this end&apos;s menus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the reply gave no object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 takes (%2), was given (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Release(%1) of %2, which holds %3 references</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is a symbolic link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is not a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is owned by user %1, not by this user (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>may be entered by others (mode %1, not 0700)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR &quot;%1&quot; is not absolute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make a folder in &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make &quot;%1&quot; private</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type mismatch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ActiveX component can&apos;t create object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object doesn&apos;t support this property or method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automation error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong number of arguments or invalid property assignment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the object invoked has disconnected from its clients</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is the error&apos;s standard text, %2 what went wrong in particular.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is not a registered class. An add-in&apos;s class is registered when its package is installed, or when its program is run once (for Quelvar: run &quot;quelvar&quot;), which writes its record into %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>did not answer within 1 second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is served by %1, which is not there (class record %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The class record %1 names a program that is not there and was passed over: %2 was loaded from %3. Remove the record so that it is not looked at again.</source>
        <extracomment>%1 the record files passed over, %2 the programmatic name, %3 the program used instead.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the host (process %1) has ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply to %1</source>
        <extracomment>%1 is the operation&apos;s name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Release(%1) of %2, which is not exported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot cross the link: %2</source>
        <extracomment>%1 names the call or reply, %2 says what it carries that a link does not.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 values, and a link carries %2 at most</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a value of type %1, which no operation takes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 characters of text, and a link carries %2 at most</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (signal %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ended by signal %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ended before it connected: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::files</name>
    <message>
        <source>cannot lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is in the way of its lock file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no permission to make &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 &quot;%3&quot;: %4</source>
        <extracomment>%1 is the platform&apos;s error text, %2 what failed (&quot;cannot write&quot;), %3 the file and %4 the reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; cannot be searched</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is no regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make the folder of</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A settings section cannot be named &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A setting cannot hold a line break: &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no inode is left to make &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no space is left to make &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be made: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another process has held &quot;%1&quot; for %2 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the new file cannot be given the owner and group of the old one: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A setting cannot hold a lone surrogate: &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its copy in memory cannot be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; was read, but could not be converted: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; belongs to %2 (mode %3), not to %4 or root</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; (owner %2, mode %3) may be written by others than its owner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be given the owner and group of its folder: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; belongs to %2 (mode %3), not to root</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lock file &quot;%1&quot; was removed %2 times while it was held</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another process has held the folder &quot;%1&quot; for %2 seconds</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::hostmodel</name>
    <message>
        <source>The host&apos;s menu object is no longer there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry to remove is not in this menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No handler is connected with id %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A caption of %1 characters is longer than a menu entry takes (%2)</source>
        <extracomment>%1 is the caption&apos;s length, %2 the most a menu entry takes.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::platform</name>
    <message>
        <source>is a folder, not a program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is not a program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is not executable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (command line: %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot;</source>
        <extracomment>%1 is why the program cannot start, %2 the program as the command line names it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program Name must be entered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caption Must be entered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot;, the interpreter of &quot;%3&quot;</source>
        <extracomment>%1 is the system&apos;s reason, %2 the interpreter a script names, %3 the script.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The command line holds a NUL character, which would cut off what follows it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The command line is %1 bytes long: no program can be given more than %2 bytes in one argument</source>
        <extracomment>%1 is the command line&apos;s length, %2 the most a program can be given.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::platform::App</name>
    <message>
        <source>This VB4 Add-In has been written to provide the developer with a quick access menu to frequently accessed programs.      Please feel free to use this Add-In, if you have any suggestions, comments or problems then feel free to contact me.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::platform::Error</name>
    <message>
        <source>Invalid procedure call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscript out of range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path/File access error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object variable or With block variable not set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel was selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application-defined or object-defined error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::startup</name>
    <message>
        <source>Could not add the entry %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::store</name>
    <message>
        <source>The caption is %1 characters long: a menu entry takes at most %2</source>
        <extracomment>%1 is the caption&apos;s length, %2 the most a menu entry takes.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program &quot;%1&quot; in %2 is passed over. %3.</source>
        <extracomment>%1 is the caption, %2 the list&apos;s file, %3 why its line holds no program.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::windows::frmMaint</name>
    <message>
        <source>Add new program...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programs (*.exe)|*.exe|All Files (*.*)|*.*</source>
        <extracomment>The file dialog&apos;s filter: description and pattern pairs, all parted by &quot;|&quot;. Translate the descriptions only; the patterns say which files each pair shows.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is saved, but the Quelvar menu has no line for it: the menu has room for %2 programs, and those before it in the list fill it.</source>
        <extracomment>%1 is the new program&apos;s caption, %2 how many programs the menu has room for.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::windows::frmQuelvar</name>
    <message>
        <source>Quelvar Programs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quelvar::windows::frmStdAboutBox</name>
    <message>
        <source>About %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact me via email at: %1<byte value="xd"/>
<byte value="xd"/>
or visit: %2</source>
        <extracomment>%1 is the maker&apos;s e-mail address, %2 the web address; the line breaks are the platform&apos;s.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
