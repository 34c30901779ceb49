// Reading and writing integers: ParseIntA/W, and the number operations of String.
#include <cstdio>

#include "core/string.h"
#include "core/text_functions.h"

namespace {

constexpr int32_t kNoNumber = INT32_MIN;

bool IsDigit(int32_t ch) {
  return ch >= '0' && ch <= '9';
}

template <typename Char>
void SkipBlanks(const Char*& p) {
  while (IsBlankChar(*p)) ++p;
}

// Works on a copy of the cursor and writes it back once, after the trailing blanks and comma that
// the flags allow.
template <typename Char>
int32_t ParseInt(const Char*& cursor, uint32_t flags) {
  int32_t missing = (flags & kParseMissingIsMin) ? kNoNumber : 0;
  if (cursor == nullptr) return missing;
  const Char* p = cursor;
  if (flags & kParseSkipLeadingBlanks) SkipBlanks(p);
  bool negative = false;
  if (!(flags & kParseNoSign) && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint32_t value = 0;  // wraps like the 32-bit accumulation it stands for
  int32_t digits = 0;
  // With kParseDigitCommas a comma is passed over only between digits: "1,234" gives 1234, while
  // in "12," the comma stays for the trailing-comma step.
  for (;; ++p) {
    if (IsDigit(*p)) {
      value = value * 10 + static_cast<uint32_t>(*p - '0');
      ++digits;
    } else if (!((flags & kParseDigitCommas) && *p == ',' && digits > 0 && IsDigit(p[1]))) {
      break;
    }
  }
  if (digits > 0) {
    if (flags & kParseSkipTrailingBlanks) SkipBlanks(p);
    if ((flags & kParseTrailingComma) && *p == ',') {
      ++p;
      if (flags & kParseSkipTrailingBlanks) SkipBlanks(p);
    }
  }
  // The cursor also moves without digits, past skipped blanks and a sign, so on "-x" it ends at
  // the 'x'.
  cursor = p;
  if (digits == 0) return missing;
  // Negating as unsigned keeps the largest magnitude defined: 2147483648 becomes INT32_MIN.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

int32_t ParseIntA(const char*& cursor, uint32_t flags) {
  return ParseInt(cursor, flags);
}
int32_t ParseIntW(const char16_t*& cursor, uint32_t flags) {
  return ParseInt(cursor, flags);
}

int32_t String::ToIntW() const {
  const char16_t* cursor = TextW();
  return ParseIntW(cursor);
}

int32_t String::ParseIntAtW(int32_t& index) const {
  // kNoNumber here means an index outside the text; a valid index without digits gives 0.
  if (index < 0 || index >= CountW()) return kNoNumber;
  const char16_t* start = TextW() + index;
  const char16_t* cursor = start;
  int32_t value = ParseIntW(cursor);
  index += static_cast<int32_t>(cursor - start);
  return value;
}

bool String::ParsePairW(int32_t& first, int32_t& second, char16_t separator, int32_t index) const {
  auto skipBlanks = [&] {
    while (IsBlankChar(CharAtW(index))) ++index;
  };
  skipBlanks();
  first = ParseIntAtW(index);
  if (first == kNoNumber) return false;
  skipBlanks();
  // CharAtW gives 0 past the end, so the index check keeps a separator of 0 from matching there.
  if (CharAtW(index) != separator || index >= CountW()) return false;
  ++index;
  skipBlanks();
  second = ParseIntAtW(index);
  return second != kNoNumber;
}

String String::FromInt64W(int64_t value) {
  // The longest value, INT64_MIN, needs 20 characters and the terminator.
  char digits[24];
  int count = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  String text;
  text.AssignA(digits, count);
  text.WidenInPlace();
  return text;
}

String String::FormatIntW(int64_t value) {
  String text = FromInt64W(value);
  text.AddThousandsW(false);
  return text;
}

void String::AddThousandsW(bool fourDigits) {
  auto firstDigit = [this] {
    for (int32_t i = 0; i < CountW(); ++i) {
      if (IsDigit(CharAtW(i))) return i;
    }
    return -1;
  };
  if (firstDigit() < 0) return;
  // The search resumes at the same index because the next character has moved there.
  for (int32_t comma = FindCharW(u','); comma >= 0; comma = FindCharW(u',', comma))
    DeleteW(comma, 1);
  int32_t begin = firstDigit();
  int32_t end = FindCharW(u'.', begin);
  if (end < 0) {
    for (end = begin; IsDigit(CharAtW(end));) ++end;
  }
  if (end - begin < (fourDigits ? 4 : 5)) return;
  // Working from the right keeps the positions still to come valid: 1234567 gets commas at 4 and
  // then at 1, and at > begin prevents a leading one.
  for (int32_t at = end - 3; at > begin; at -= 3) InsertCharW(u',', at);
}
