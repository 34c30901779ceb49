// The command line: cutting it into tokens, telling switches from file arguments, reading a
// value pair, and the two fatal reports of a bad command line.
//
// Whitespace is space, CR, LF and tab; the double quote is the only quoting character. A
// token keeps its quotes; TrimUnquoteW of String removes them from a file argument.
#pragma once

#include <cstdint>

#include "core/string.h"

// Rebuilds a command line from the process's arguments (a block of zero-ended UTF-8 texts of
// bytes bytes in all): joined with single spaces, an argument that is empty or holds
// whitespace or a double quote put in double quotes with each inner double quote doubled, so
// that NextToken gives every argument back as one token.
String BuildCommandLine(const char* arguments, int32_t bytes);

// The command line after its first token (the program path), without leading whitespace.
String ReadCommandLine();
// The same for a given command line.
String CommandLineRest(String line);

// Removes the next token from the front of rest and returns it; empty only when rest held
// nothing but whitespace.
String NextToken(String& rest);

// True for a token that begins with "/" or "-", whose prefix character is then removed. A
// token that begins with "/" and holds another "/" is an absolute path, not a switch.
bool IsSwitch(String& token);

// Reads two integers separated by a comma ("128,320"); false when the value has not that
// shape.
bool ParseRange(const String& value, int32_t& first, int32_t& second);

// True, after printing why, when the target (cleaned) has the extension of a source ("wav" or
// "flac", any case): a shell that expands `korven *.wav` itself hands over a second source as
// the target, which the encode would overwrite with MP3 data.
bool RefuseSourceAsTarget(const String& target);

// "Invalid command line parameter:\r\n<token>" and exit code 1.
[[noreturn]] void InvalidParameter(const String& token);
// "Invalid command line switch:\r\n<text>" and exit code 1.
[[noreturn]] void InvalidSwitch(const String& switchText);
