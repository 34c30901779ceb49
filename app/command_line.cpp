#include "app/command_line.h"

#include <cstring>

#include "app/console_writers.h"
#include "app/switch_table.h"
#include "core/fatal.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "files/path_text.h"
#include "platform/process_arguments.h"

namespace {

constexpr char16_t kQuote = u'"';

bool IsWhitespace(char16_t ch) {
  return ch == u' ' || ch == u'\r' || ch == u'\n' || ch == u'\t';
}

bool NeedsQuotes(const char* argument) {
  return *argument == 0 || std::strpbrk(argument, " \r\n\t\"") != nullptr;
}

void AppendArgument(String& line, const char* argument) {
  // Arguments are mostly file names, so bytes that are not UTF-8 are kept as escapes.
  String text = PathFromUtf8(argument);
  if (!NeedsQuotes(argument)) {
    line.AppendW(text);
    return;
  }
  line.AppendCharW(kQuote);
  for (int32_t i = 0; i < text.CountW(); ++i) {
    const char16_t ch = text.CharAtW(i);
    if (ch == kQuote) line.AppendCharW(kQuote);
    line.AppendCharW(ch);
  }
  line.AppendCharW(kQuote);
}

}  // namespace

String BuildCommandLine(const char* arguments, int32_t bytes) {
  String line;
  const char* end = arguments + bytes;
  for (const char* argument = arguments; argument < end; argument += std::strlen(argument) + 1) {
    if (argument != arguments) line.AppendCharW(u' ');
    AppendArgument(line, argument);
  }
  return line;
}

String ReadCommandLine() {
  // Windows keeps the line as it was typed; elsewhere it is rebuilt from the arguments.
  if (const char16_t* line = platform::SystemCommandLine()) return CommandLineRest(String(line));
  int32_t bytes = 0;
  const char* arguments = platform::ProcessArgumentBlock(bytes);
  return CommandLineRest(BuildCommandLine(arguments, bytes));
}

String CommandLineRest(String line) {
  NextToken(line);
  line.TrimLeftW();
  return line;
}

String NextToken(String& rest) {
  rest.TrimLeftW();
  String token;
  // Characters outside quotes are scanned in place and dropped from rest at the end; a
  // quoted section leaves rest as it is taken.
  int32_t pos = 0;
  while (pos < rest.CountW()) {
    const char16_t ch = rest.CharAtW(pos);
    if (ch == kQuote) {
      const String section = rest.TakeQuotedW(kQuote, pos);
      token.AppendCharW(kQuote);
      token.AppendW(section);
      token.AppendCharW(kQuote);
      continue;
    }
    ++pos;
    if (IsWhitespace(ch)) break;  // the one whitespace character ending the token goes too
    token.AppendCharW(ch);
  }
  rest.DropHeadW(pos);
  return token;
}

bool IsSwitch(String& token) {
  const char16_t first = token.CharAtW(0);
  if (first == u'/' && kNativePathStyle == PathStyle::kLinux) {
    // An absolute path such as /home/me/a.wav is a file argument.
    for (int32_t i = 1; i < token.CountW(); ++i) {
      if (token.CharAtW(i) == u'/') return false;
    }
    // So is an existing file or folder such as /srv that is not a switch's name exactly
    // (/sr followed by a value).
    if (token.CountW() > 1 && FileExistsW(token) &&
        !IsSwitchName(token.SubstringW(1, token.CountW() - 1)))
      return false;
  }
  // A lone "-" names standard input (the list of /list), as Linux tools take it.
  if (first == u'-' && token.CountW() == 1) return false;
  return token.RemoveFirstCharInW(u"/-");
}

bool ParseRange(const String& value, int32_t& first, int32_t& second) {
  return value.ParsePairW(first, second, u',', 0);
}

bool RefuseSourceAsTarget(const String& target) {
  if (!HasExtension(target, u"wav") && !HasExtension(target, u"flac")) return false;
  // The wildcard shown keeps the target's own spelling of the extension.
  const int32_t dot = ExtensionStart(target);
  String wildcard(u"*");
  wildcard.AppendW(target.TextW() + dot, target.CountW() - dot);
  PrintW(
      u"The target \"%s\" is a WAV or FLAC file, which would be overwritten with MP3 data, so "
      u"nothing was converted.\r\nTo convert several files, put the wildcard in quotes so that "
      u"KORVEN expands it: korven \"%s\"\r\n",
      target.TextW(), wildcard.TextW());
  return true;
}

void InvalidParameter(const String& token) {
  FatalExitFormatW(u"Invalid command line parameter:\r\n%s", token.TextW());
}

void InvalidSwitch(const String& switchText) {
  FatalExitFormatW(u"Invalid command line switch:\r\n%s", switchText.TextW());
}
