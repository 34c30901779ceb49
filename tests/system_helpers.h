// Test helpers for what Linux and Windows spell differently (the environment, the superuser,
// calendar fields, FIFOs), and the skip of a test that cannot hold on Windows.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

// Skips the rest of the test on Windows (under Wine), saying why.
#if defined(_WIN32)
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << reason
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

// Why the tests that cannot hold under Wine skip themselves there.
constexpr char kPseudoTerminal[] =
    "a pseudo-terminal (Windows reads console input records and writes through the wide console "
    "calls)";
constexpr char kSymbolicLinks[] = "symbolic links (Wine cannot make them)";
constexpr char kAnsiText[] =
    "the ANSI code page (also of redirected output) is Windows-1252 under Wine, UTF-8 on Linux";
constexpr char kNarrowPaths[] =
    "non-ASCII names through std::filesystem's 8-bit paths (the ANSI code page on Windows)";
constexpr char kSmallDisk[] = "a small tmpfs disk";
constexpr char kSignals[] = "POSIX signals (Ctrl+C reaches the console control handler instead)";
constexpr char kWindowsNameCharacters[] = "names with characters a Windows file name cannot hold";
constexpr char kWineRoot[] = "Wine run by root writes and replaces read-only files";
constexpr char kSimpleRegex[] =
    "GoogleTest's simple regular expressions on Windows (no {n}, [] or ())";
constexpr char kLinuxPaths[] =
    "Linux path literals (the path operations' Windows style has tests of its own)";
constexpr char kNoOgg[] =
    "the Windows libFLAC is built without Ogg, so no Ogg FLAC file can be made";
constexpr char kByteNames[] = "names that are not UTF-8 are Linux's (Windows names are 16-bit)";
constexpr char kForkedChild[] = "a forked child (for a fatal exit)";
constexpr char kFifos[] = "FIFOs";
constexpr char kLinuxAdaptations[] =
    "the Linux adaptations (--help, --version, /path tokens, .so names)";
constexpr char kCaseInsensitive[] = "names differing in case alone (one name on Windows)";

// The endings of the names of dynamic libraries and programs.
#if defined(_WIN32)
constexpr char kLibraryEnding[] = ".dll";
constexpr char kProgramEnding[] = ".exe";
#else
constexpr char kLibraryEnding[] = ".so";
constexpr char kProgramEnding[] = "";
#endif

// A path text written with "/" between names, in the system's own style: on Windows each such
// "/" becomes "\\" (there a "/" begins a switch). A "/" after a blank stays: it begins a switch
// (" /s").
inline std::string NativeSlashes(std::string text) {
#if defined(_WIN32)
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && (i == 0 || (text[i - 1] != ' ' && text[i - 1] != '\t'))) text[i] = '\\';
  }
#endif
  return text;
}
// And back: a path text of the system's own style with "/" between names.
inline std::string PortableSlashes(std::string text) {
#if defined(_WIN32)
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
#endif
  return text;
}

inline void SetEnv(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

inline void UnsetEnv(const char* name) {
#if defined(_WIN32)
  _putenv_s(name, "");  // an empty value removes the name
#else
  unsetenv(name);
#endif
}

// Whether the tests run as the superuser, whom file permissions do not stop (Wine: never,
// though it lets root's rights through; the tests that meet that skip themselves).
inline bool RunningAsRoot() {
#if defined(_WIN32)
  return false;
#else
  return geteuid() == 0;
#endif
}

// The calendar fields of a moment in UTC.
inline bool UtcFields(time_t moment, struct tm* parts) {
#if defined(_WIN32)
  return gmtime_s(parts, &moment) == 0;
#else
  return gmtime_r(&moment, parts) != nullptr;
#endif
}

#if !defined(_WIN32)
// Makes a FIFO (Linux only: Windows has no such file).
inline bool MakeFifo(const std::string& path) {
  return mkfifo(path.c_str(), 0600) == 0;
}
#endif
