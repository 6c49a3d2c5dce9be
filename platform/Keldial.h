// Keldial: the installation set-up reader as the lookup library uses it.
//
//   std::string path;
//   LoadSetupPath("PathBdDMoteur=", "C:\\PELKARO", path);
//
// The set-up is the text file named by the environment variable
// VANTOREL_SETUP, looked up at every call. Its bytes are kept in memory while
// its stamp (size, times, identity) stays the same, under the freshness rules
// of table files: a file changed in the last two seconds is checked at every
// call, one unchanged for longer at most every 50 ms, so that a change shows
// within 50 ms. Without the variable (or with it empty) the default file is,
// on Windows, "Vantorel.ini" in the directory of the running program (found
// through the program's wide-character name, whatever its folder is called
// and however long its path), and elsewhere
// "$XDG_CONFIG_HOME/vantorel/setup.ini" (with "$HOME/.config" when
// XDG_CONFIG_HOME is unset or empty).
#ifndef VANTOREL_PLATFORM_KELDIAL_H_
#define VANTOREL_PLATFORM_KELDIAL_H_

#include <string>

#if defined(_WIN32)
#if defined(KELDIAL_BUILDING)
#define KELDIAL_API __declspec(dllexport)
#else
#define KELDIAL_API __declspec(dllimport)
#endif
#else
#define KELDIAL_API __attribute__((visibility("default")))
#endif

// Writes into `value` the rest of the first set-up line that begins with
// `key` (the key includes its "="), without the line end (LF or CR LF) and
// with nothing else trimmed; a UTF-8 byte order mark at the top of the file
// is skipped. No set-up file, an unreadable one, one that is no regular file
// (a FIFO, a device, a directory: never opened for blocking reads), no such
// line, a null key, or a value over 1 MiB: `value` receives `defaultValue`.
// Any file content is safe to read: bytes are compared as they are, and
// memory stays bounded whatever the size of the file or its lines; running
// out of memory gives the default value too, never an exception. Returns 1
// when the key was found, else 0.
KELDIAL_API int LoadSetupPath(const char* key, const std::string& defaultValue, std::string& value);

#endif  // VANTOREL_PLATFORM_KELDIAL_H_
