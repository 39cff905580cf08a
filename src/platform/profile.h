#pragma once

// The profile functions of the platform's kernel library, on INI files. Text is in the local 8-bit
// encoding. A file named without a folder lives in the Windows directory: $WINDIR, else
// $XDG_CONFIG_HOME, else ~/.config.
namespace quelvar::platform {

// Copies the value of key in section of file, or defaultValue when the file, the section or the key
// is missing, into buffer: at most size - 1 characters, then a code 0. Gives the number of
// characters copied. Sections and keys match without regard to case.
unsigned long GetPrivateProfileStringA(const char *section,
                                       const char *key,
                                       const char *defaultValue,
                                       char *buffer,
                                       unsigned long size,
                                       const char *file);

// Writes key=value into section of file, creating what is missing and keeping every other byte of
// the file. The file is replaced atomically. Gives false, and changes nothing, when it fails.
bool WritePrivateProfileStringA(const char *section,
                                const char *key,
                                const char *value,
                                const char *file);

} // namespace quelvar::platform
