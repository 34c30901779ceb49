/*
 * Formats printf-style text into a caller's buffer of 8-bit or 16-bit characters. The public
 * functions pass a va_list to FormatTo, which copies plain text, parses each conversion and writes
 * its result through a FormatSink that enforces the buffer size. Numbers go through snprintf,
 * while strings and characters are handled here so that both text widths can appear in one format.
 * A single va_list is shared by pointer all the way down, because each conversion must take its
 * arguments exactly where the previous one stopped.
 */
#include "core/text_format.h"

#include "core/string.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Collects output into a bounded buffer and remembers whether anything was cut.
template <typename Char>
class FormatSink {
 public:
  // The buffer stays the caller's; size counts characters, not bytes, and includes the terminator.
  FormatSink(Char* buffer, int32_t size) : buffer_(buffer), size_(size) {}

  void Put(Char c) {
    // One place is kept for the terminator, so a size of 4 takes three characters. Once full,
    // later characters are dropped but parsing goes on.
    if (written_ + 1 < size_) {
      buffer_[written_++] = c;
    } else {
      overflow_ = true;
    }
  }
  void PutRepeated(Char c, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Put(c);
  }
  template <typename From>
  void PutText(const From* text, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Put(static_cast<Char>(text[i]));
  }
  // Makes the final result -1 while keeping the text written so far.
  void Fail() { overflow_ = true; }

  // Terminates the buffer and gives the result of the formatting call.
  int32_t Finish() {
    // Put keeps written_ below size_, so the terminator fits. With size 4, "abcd" leaves "abc" in
    // the buffer and returns -1.
    if (size_ >= 1) buffer_[written_] = 0;
    return overflow_ ? -1 : written_;
  }

 private:
  Char* buffer_;
  int32_t size_;
  int32_t written_ = 0;
  bool overflow_ = false;
};

enum class ArgSize {
  kInt,
  kChar,
  kShort,
  kLong,
  kLongLong,
  kInt32,
  kInt64,
  kSize,
  kMax,
  kPtrdiff,
  kLongDouble,
  kWide,  // "w": 16-bit text
};

struct Conversion {
  char flags[6] = {};  // the flags in C syntax, "-+ #0" in any combination
  int32_t flagCount = 0;
  // For width and precision, -1 means that none was given, since 0 is a meaningful precision.
  int32_t width = -1;
  int32_t precision = -1;
  ArgSize size = ArgSize::kInt;
  char type = 0;

  bool LeftAligned() const {
    return std::memchr(flags, '-', static_cast<size_t>(flagCount)) != nullptr;
  }
  void AddFlag(char flag) {
    // Repeated flags are stored once, so the five possible ones fit and the format built later has
    // a bounded length.
    if (flagCount < 5 && !std::memchr(flags, flag, static_cast<size_t>(flagCount)))
      flags[flagCount++] = flag;
  }
};

bool IsFlag(int ch) {
  return ch == '-' || ch == '+' || ch == ' ' || ch == '#' || ch == '0';
}
bool IsDigit(int ch) {
  return ch >= '0' && ch <= '9';
}

// Reads digits or "*"; a "*" takes an int argument.
template <typename Char>
int32_t ReadCount(const Char*& cursor, va_list* args) {
  if (*cursor == '*') {
    ++cursor;
    return va_arg(*args, int);
  }
  // No digits gives 0, so "%.f" has precision 0 rather than none.
  int32_t value = 0;
  while (IsDigit(*cursor)) {
    // Digits stop counting once the value reaches 100000000, which keeps it at 999999999 or less
    // and rules out overflow. The cursor still passes the remaining digits.
    if (value < 100000000) value = value * 10 + (*cursor - '0');
    ++cursor;
  }
  return value;
}

template <typename Char>
ArgSize ReadSize(const Char*& cursor) {
  const Char* p = cursor;
  ArgSize size = ArgSize::kInt;
  // Longer prefixes are tried before shorter ones: "I64" and "I32" before a bare "I", "ll" before
  // "l". If nothing matches, the cursor stays and the size is int.
  if (p[0] == 'h') {
    size = p[1] == 'h' ? ArgSize::kChar : ArgSize::kShort;
    p += p[1] == 'h' ? 2 : 1;
  } else if (p[0] == 'l') {
    size = p[1] == 'l' ? ArgSize::kLongLong : ArgSize::kLong;
    p += p[1] == 'l' ? 2 : 1;
  } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
    size = ArgSize::kInt64, p += 3;
  } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
    size = ArgSize::kInt32, p += 3;
  } else if (p[0] == 'I' || p[0] == 'z') {
    size = ArgSize::kSize, ++p;
  } else if (p[0] == 'j') {
    size = ArgSize::kMax, ++p;
  } else if (p[0] == 't') {
    size = ArgSize::kPtrdiff, ++p;
  } else if (p[0] == 'w') {
    size = ArgSize::kWide, ++p;
  } else if (p[0] == 'L') {
    size = ArgSize::kLongDouble, ++p;
  }
  cursor = p;
  return size;
}

// Parses the conversion after its "%"; the cursor ends past the type character.
template <typename Char>
Conversion ReadConversion(const Char*& cursor, va_list* args) {
  Conversion conversion;
  while (IsFlag(*cursor)) conversion.AddFlag(static_cast<char>(*cursor++));
  if (*cursor == '*' || IsDigit(*cursor)) {
    // A "*" takes its argument now, before the precision and the value, which is the order in
    // which the caller passed them.
    conversion.width = ReadCount(cursor, args);
    if (conversion.width < 0) {  // a negative "*" width means left alignment
      conversion.AddFlag('-');
      // An argument of -8 becomes width 8 with the "-" flag. INT32_MIN has no positive
      // counterpart, so it becomes the largest width.
      conversion.width = conversion.width == INT32_MIN ? INT32_MAX : -conversion.width;
    }
  }
  if (*cursor == '.') {
    ++cursor;
    conversion.precision = ReadCount(cursor, args);
    if (conversion.precision < 0) conversion.precision = -1;  // as if none was given
  }
  conversion.size = ReadSize(cursor);
  // A 16-bit character beyond ASCII leaves the type at 0; cutting it to a byte could produce a
  // valid letter, as U+0164 would become "d".
  if (*cursor != 0 && *cursor < 0x80) conversion.type = static_cast<char>(*cursor);
  // The terminator is not passed, so FormatTo's loop still sees the end after a format such as
  // "abc%".
  if (*cursor != 0) ++cursor;
  return conversion;
}

// Builds the C format of one conversion, with the given length modifier.
void BuildCFormat(const Conversion& conversion, const char* lengthModifier, char* out,
                  size_t outSize) {
  char width[16] = "";
  char precision[16] = "";
  if (conversion.width >= 0)
    std::snprintf(width, sizeof width, "%d", static_cast<int>(conversion.width));
  if (conversion.precision >= 0)
    std::snprintf(precision, sizeof precision, ".%d", static_cast<int>(conversion.precision));
  // Flag "-", width 8, precision 3, modifier "ll" and type "d" give "%-8.3lld". The flags are
  // printed by count.
  std::snprintf(out, outSize, "%%%.*s%s%s%s%c", static_cast<int>(conversion.flagCount),
                conversion.flags, width, precision, lengthModifier, conversion.type);
}

// Hands one number to the C library and copies its text to the sink.
template <typename Char, typename Value>
void PutNumber(FormatSink<Char>& sink, const Conversion& conversion, const char* lengthModifier,
               Value value) {
  // The longest format has 30 characters: the "%", five flags, ten width digits, a point with ten
  // digits, a two-letter modifier and the type.
  char cFormat[64];
  BuildCFormat(conversion, lengthModifier, cFormat, sizeof cFormat);
  char local[128];
  // The result is the length the whole text needs, even when local was too small, so it tells how
  // much to allocate below.
  int length = std::snprintf(local, sizeof local, cFormat, value);
  if (length < 0) return sink.Fail();
  if (static_cast<size_t>(length) < sizeof local) return sink.PutText(local, length);
  char* large = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (large == nullptr) return sink.Fail();
  // The value was already taken from the argument list, so it can be formatted a second time.
  std::snprintf(large, static_cast<size_t>(length) + 1, cFormat, value);
  sink.PutText(large, length);
  std::free(large);
}

// Reads an integer with the type the caller passed and widens it to long long, so that PutNumber
// needs just the "ll" modifier. Small types arrive promoted to int and are cut back here: 300 with
// "hh" becomes 44.
long long SignedArg(ArgSize size, va_list* args) {
  switch (size) {
    case ArgSize::kChar:
      return static_cast<signed char>(va_arg(*args, int));
    case ArgSize::kShort:
      return static_cast<short>(va_arg(*args, int));
    case ArgSize::kLong:
      return va_arg(*args, long);
    case ArgSize::kLongLong:
      return va_arg(*args, long long);
    case ArgSize::kInt64:
      return va_arg(*args, int64_t);
    case ArgSize::kSize:
    case ArgSize::kPtrdiff:
      return va_arg(*args, ptrdiff_t);
    case ArgSize::kMax:
      return va_arg(*args, intmax_t);
    default:
      return va_arg(*args, int);
  }
}

// Reading as unsigned before widening keeps the upper bits zero, so "%x" of an int -1 gives eight
// f's and not sixteen.
unsigned long long UnsignedArg(ArgSize size, va_list* args) {
  switch (size) {
    case ArgSize::kChar:
      return static_cast<unsigned char>(va_arg(*args, unsigned));
    case ArgSize::kShort:
      return static_cast<unsigned short>(va_arg(*args, unsigned));
    case ArgSize::kLong:
      return va_arg(*args, unsigned long);
    case ArgSize::kLongLong:
      return va_arg(*args, unsigned long long);
    case ArgSize::kInt64:
      return va_arg(*args, uint64_t);
    case ArgSize::kSize:
    case ArgSize::kPtrdiff:
      return va_arg(*args, size_t);
    case ArgSize::kMax:
      return va_arg(*args, uintmax_t);
    default:
      return va_arg(*args, unsigned);
  }
}

// Pads text of the given length to the conversion's width (strings and characters).
template <typename Char, typename From>
void PutPadded(FormatSink<Char>& sink, const Conversion& conversion, const From* text,
               int32_t length) {
  // Text longer than the width is not cut; only a precision shortens strings. Padding is with
  // blanks even if the "0" flag is set.
  int32_t padding = conversion.width > length ? conversion.width - length : 0;
  if (!conversion.LeftAligned()) sink.PutRepeated(' ', padding);
  sink.PutText(text, length);
  if (conversion.LeftAligned()) sink.PutRepeated(' ', padding);
}

template <typename Char>
void PutString(FormatSink<Char>& sink, const Conversion& conversion, const Char* text) {
  // Spelled out by character because a string literal would fix the width, while Char can be
  // either type.
  static const Char kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  if (text == nullptr) text = kNull;
  // The precision is tested before the character is read, so "%.3s" can take three characters that
  // have no terminator. It also shortens "(null)".
  int32_t length = 0;
  while ((conversion.precision < 0 || length < conversion.precision) && text[length] != 0) ++length;
  PutPadded(sink, conversion, text, length);
}

// Text of the other width is converted through the ANSI code page ("?" for what it lacks).
void PutText(FormatSink<char>& sink, const Conversion& conversion, const char* text) {
  PutString(sink, conversion, text);
}
void PutText(FormatSink<char16_t>& sink, const Conversion& conversion, const char16_t* text) {
  PutString(sink, conversion, text);
}
void PutText(FormatSink<char>& sink, const Conversion& conversion, const char16_t* text) {
  // Null is handled before the conversion, so it prints as "(null)" here as well.
  if (text == nullptr) return PutString(sink, conversion, static_cast<const char*>(nullptr));
  // Width and precision are applied after the conversion and so count units of the output. The
  // String must live until PutString has copied its text.
  String converted;
  ToCodePage(text, kToTerminator, converted, kAnsiCodePage, "?", false);
  PutString(sink, conversion, converted.TextA());
}
void PutText(FormatSink<char16_t>& sink, const Conversion& conversion, const char* text) {
  if (text == nullptr) return PutString(sink, conversion, static_cast<const char16_t*>(nullptr));
  String converted;
  FromCodePage(text, kToTerminator, converted, kAnsiCodePage);
  PutString(sink, conversion, converted.TextW());
}

// %s takes text of the format's width; %hs and %S in a 16-bit format take 8-bit text, %ls,
// %ws and %S in an 8-bit format take 16-bit text.
template <typename Char>
bool TakesWideText(const Conversion& conversion) {
  bool formatIsWide = sizeof(Char) == 2;
  // Tested first, so a size in front of "S" has no effect: "%hS" in an 8-bit format still takes
  // 16-bit text.
  if (conversion.type == 'S') return !formatIsWide;
  if (conversion.size == ArgSize::kLong || conversion.size == ArgSize::kWide) return true;
  if (conversion.size == ArgSize::kShort) return false;
  return formatIsWide;
}

// Writes one conversion, taking its argument.
template <typename Char>
void PutConversion(FormatSink<Char>& sink, const Conversion& conversion, va_list* args) {
  switch (conversion.type) {
    case 'd':
    case 'i':
      // "ll" matches the helper's return type whatever size the format named; a mismatch would
      // make snprintf read the value wrongly.
      return PutNumber(sink, conversion, "ll", SignedArg(conversion.size, args));
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      return PutNumber(sink, conversion, "ll", UnsignedArg(conversion.size, args));
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      if (conversion.size == ArgSize::kLongDouble)
        return PutNumber(sink, conversion, "L", va_arg(*args, long double));
      // A float argument arrives as a double, so one case covers both.
      return PutNumber(sink, conversion, "", va_arg(*args, double));
    case 'p':
      return PutNumber(sink, conversion, "", va_arg(*args, void*));
    case 'c': {
      Char ch = static_cast<Char>(va_arg(*args, int));
      // The length is given as 1, so a zero character is written too instead of ending the text.
      return PutPadded(sink, conversion, &ch, 1);
    }
    case 's':
    case 'S':
      if (TakesWideText<Char>(conversion))
        return PutText(sink, conversion, va_arg(*args, const char16_t*));
      return PutText(sink, conversion, va_arg(*args, const char*));
    default:
      return;
  }
}

template <typename Char>
int32_t FormatTo(Char* buffer, int32_t size, const Char* format, va_list* args) {
  FormatSink<Char> sink(buffer, size);
  if (format == nullptr || buffer == nullptr || size < 1) {
    sink.Fail();
    // With a null format, a usable buffer still ends up as an empty terminated text; the result is
    // -1 in either case.
    return buffer != nullptr && size >= 1 ? sink.Finish() : -1;
  }
  const Char* cursor = format;
  while (*cursor != 0) {
    if (*cursor != '%') {
      sink.Put(*cursor++);
      continue;
    }
    // Remembers the "%" so that an unknown conversion can be copied as it was written: "%y" comes
    // out as "%y".
    const Char* start = cursor++;
    if (*cursor == '%') {
      sink.Put(*cursor++);
      continue;
    }
    Conversion conversion = ReadConversion(cursor, args);
    // strchr also finds the terminator of its list, so type 0 needs its own test to be treated as
    // unknown.
    if (std::strchr("diuoxXfFeEgGaApcsS", conversion.type) != nullptr && conversion.type != 0) {
      PutConversion(sink, conversion, args);
    } else {
      // Arguments that a "*" consumed in such a conversion stay consumed.
      sink.PutText(start, static_cast<int32_t>(cursor - start));
    }
  }
  return sink.Finish();
}

}  // namespace

int32_t VFormatToA(char* buffer, int32_t size, const char* format, va_list args) {
  // Where va_list is an array type, the parameter is really a pointer and its address has the
  // wrong type for FormatTo. A local copy has the right one and leaves the caller's list where it
  // was.
  va_list copy;
  va_copy(copy, args);
  int32_t result = FormatTo(buffer, size, format, &copy);
  va_end(copy);
  return result;
}

int32_t VFormatToW(char16_t* buffer, int32_t size, const char16_t* format, va_list args) {
  va_list copy;
  // Copied for the same reason as in VFormatToA.
  va_copy(copy, args);
  int32_t result = FormatTo(buffer, size, format, &copy);
  va_end(copy);
  return result;
}

int32_t FormatToA(char* buffer, int32_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Gives the number of characters without the terminator, or -1 if the text was cut or could not
  // be formatted.
  int32_t result = VFormatToA(buffer, size, format, args);
  va_end(args);
  return result;
}

int32_t FormatToW(char16_t* buffer, int32_t size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t result = VFormatToW(buffer, size, format, args);
  va_end(args);
  return result;
}
