#pragma once

#include <QString>

// The profile functions of the platform's kernel library, on INI files. Text is in the local 8-bit
// encoding. A file named without a folder lives in the Windows directory: $WINDIR, else
// $XDG_CONFIG_HOME, else ~/.config (looked up at every call); a name with a folder is used as it
// stands, relative to the current folder. File names match case-sensitively.
//
// How a file is read:
// - A UTF-8 byte order mark at the very start belongs to no line; a write keeps it.
// - Lines end in LF or CRLF; every line is one of
//   a section header: its first non-blank character is "[", the name runs to the first "]" (or to
//     the end of the line) with the spaces inside the brackets trimmed;
//   a comment: its first non-blank character is ";" ("#" starts no comment: it may begin a key);
//   an entry key=value, split at the first "=", with a key that is not empty;
//   anything else, skipped.
// - A section runs from its header to the next header; lines before the first header belong to no
//   section. Sections and keys match without regard to case (by case folding when both names are
//   valid text, else by ASCII letters only), after trimming the blanks around them.
// - When a name comes twice, the first section of that name and, in it, the first entry of that
//   key count; the later ones are kept but never read or written.
// - A value loses the blanks around it, then one pair of matching quotes ("..." or '...').
namespace quelvar::files {

// Where the profile functions look for file now: in the Windows directory when it is named
// without a folder.
QString profileFilePath(const QString &file);

// Copies the value of key in section of file into buffer: at most size - 1 characters, then a
// code 0. Gives the number of characters copied. A missing or unreadable file, section or key gives
// defaultValue instead, less its trailing blanks; a null defaultValue is an empty one.
// A null section lists the names of every section, a null key those of every key of section: each
// name once, in file order, followed by a code 0, and one more code 0 at the end; when the list
// does not fit, its last name is cut and followed by two codes 0, and the result is size - 2.
// A list of a missing or unreadable file, or of a missing section, is the default as well (as a
// value, with one code 0); a section or file that is there but empty gives the empty list.
// The result does not count the final code 0. A null buffer or a size of 0 gives 0 and touches
// nothing; a null file is a missing one.
unsigned long GetPrivateProfileStringA(const char *section,
                                       const char *key,
                                       const char *defaultValue,
                                       char *buffer,
                                       unsigned long size,
                                       const char *file);

// Writes key=value into section of file: replaces the value of an existing entry in place (its
// key's spelling and the blanks after "=" stay), or adds the entry after the last entry of the
// section (after its header when it has none, so that comments and blank lines before the next
// header stay with it), or appends the section at the end of the file, and creates the file (and
// the Windows directory) when missing. New lines get the file's line end (that of its first line;
// LF for a file without any), and a last line without one gets it before the appended text. Every
// other byte of the file stays as it was. The value is written as it stands.
// A null value deletes the key's entries from the section; a null key deletes every section of
// that name with all its lines. Deleting what is not there succeeds and leaves the file alone.
// The write is one transaction of the file layer (filetransaction.h): other processes writing the
// file at the same time each land, and a write cut short (a full disk) leaves the file as it was;
// a Windows directory it makes is 0700, a file 0600. Gives false, and changes nothing, when it
// fails: a null
// section or file; names that the file could not give back (an empty section or key, a section
// holding "]", a key holding "=" or starting with ";" or "["); a line break (CR or LF) in the
// section, key or value; a file that exists but is no regular file, or cannot be read or written.
bool WritePrivateProfileStringA(const char *section,
                                const char *key,
                                const char *value,
                                const char *file);

// WritePrivateProfileStringA for a caller that tells the user why a write failed: raises Error 5
// for what it refuses to write, and the file layer's Error 75, naming the file and the reason,
// when the file cannot be written.
void writeProfileString(const char *section, const char *key, const char *value, const char *file);

// The host's configuration file, named without a folder so that it lives in the Windows
// directory, and its section that lists the add-ins it offers: the add-in registers there, the
// host reads and writes it.
inline constexpr char kHostIni[] = "VB.INI";
inline constexpr char kAddInsSection[] = "Add-Ins32";

} // namespace quelvar::files
