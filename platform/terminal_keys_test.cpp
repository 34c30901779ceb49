/*
 * Checks the terminal key decoder with tables of raw byte strings and the key events expected from
 * them. Decode runs the decoder on one string and reduces its events to the three fields the table
 * compares. Separate tests cover a full event buffer and the check for input that stops in the
 * middle of a key.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Key {
  uint16_t vk;
  char16_t ch;
  uint32_t state;
};

std::vector<Key> Decode(const std::string& bytes) {
  // The longest row yields three events, so 16 leaves room; a row with more than 16 would be cut
  // off here without notice.
  platform::ConsoleInputEvent events[16];
  const int32_t n =
      platform::DecodeTerminalKeys(bytes.data(), static_cast<int32_t>(bytes.size()), events, 16);
  std::vector<Key> keys;
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(events[i].kind, platform::ConsoleEventKind::kKey);
    EXPECT_TRUE(events[i].keyDown);
    keys.push_back({events[i].virtualKey, events[i].character, events[i].controlState});
  }
  return keys;
}

}  // namespace

TEST(TerminalKeys, DecodesBytesIntoKeyEvents) {
  constexpr uint32_t kCtrl = platform::kLeftCtrlPressed;
  constexpr uint32_t kAlt = platform::kLeftAltPressed;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  // The modifier parameter is one more than its bits: in "1;5" 5 - 1 = 4 is Ctrl. F12 is 24,
  // giving 10 + (24 - 23) = 11 after F1. The four-byte character is U+1F3B5; less 0x10000 it is
  // 0xF3B5, which splits into 0xD83C and 0xDFB5. A row with a zero byte would need a string of
  // explicit length, as these literals end at the first zero.
  const Case cases[] = {
      {"escape alone", "\x1b", {{platform::kVkEscape, 27, 0}}},
      {"two escapes", "\x1b\x1b", {{platform::kVkEscape, 27, 0}, {platform::kVkEscape, 27, 0}}},
      {"letters", "yY", {{'Y', 'y', 0}, {'Y', 'Y', platform::kShiftPressed}}},
      {"digit and sign", "5+", {{'5', '5', 0}, {0, '+', 0}}},
      {"control letter", "\x19", {{'Y', 25, kCtrl}}},
      {"ctrl+a", "\x01", {{'A', 1, kCtrl}}},
      {"enter as cr or lf", "\r\n", {{platform::kVkReturn, 13, 0}, {platform::kVkReturn, 13, 0}}},
      {"tab", "\t", {{platform::kVkTab, 9, 0}}},
      {"backspace", "\x7f", {{platform::kVkBack, 8, 0}}},
      {"arrow up", "\x1b[A", {{platform::kVkUp, 0, 0}}},
      {"arrow left ss3", "\x1bOD", {{platform::kVkLeft, 0, 0}}},
      {"ctrl+right", "\x1b[1;5C", {{platform::kVkRight, 0, kCtrl}}},
      {"shift+end", "\x1b[1;2F", {{platform::kVkEnd, 0, platform::kShiftPressed}}},
      {"f1 ss3", "\x1bOP", {{platform::kVkF1, 0, 0}}},
      {"f1 linux console", "\x1b[[A", {{platform::kVkF1, 0, 0}}},
      {"f5", "\x1b[15~", {{platform::kVkF1 + 4, 0, 0}}},
      {"f12", "\x1b[24~", {{platform::kVkF1 + 11, 0, 0}}},
      {"delete", "\x1b[3~", {{platform::kVkDelete, 0, 0}}},
      {"page down with alt", "\x1b[6;3~", {{platform::kVkNext, 0, kAlt}}},
      {"shift+tab", "\x1b[Z", {{platform::kVkTab, 9, platform::kShiftPressed}}},
      {"alt+x", "\x1bx", {{'X', 'x', kAlt}}},
      {"unknown sequence dropped", "\x1b[99~q", {{'Q', 'q', 0}}},
      {"cut sequence dropped", "\x1b[1;5", {}},
      {"utf-8 two bytes", "\xc3\xa9", {{0, u'\u00e9', 0}}},
      {"utf-8 three bytes", "\xe2\x82\xac", {{0, u'\u20ac', 0}}},
      {"utf-8 four bytes", "\xf0\x9f\x8e\xb5", {{0, 0xD83C, 0}, {0, 0xDFB5, 0}}},
      {"stray continuation", "\x80z", {{'Z', 'z', 0}}},
      {"cut utf-8", "\xe2\x82", {}},
      {"keys in a row", "a\x1b[Bb", {{'A', 'a', 0}, {platform::kVkDown, 0, 0}, {'B', 'b', 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Key> keys = Decode(c.bytes);
    // Stops the test on a count mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].vk, c.keys[i].vk) << i;
      EXPECT_EQ(keys[i].ch, c.keys[i].ch) << i;
      EXPECT_EQ(keys[i].state, c.keys[i].state) << i;
    }
  }
}

TEST(TerminalKeys, KeysBeyondCapacityAreDropped) {
  platform::ConsoleInputEvent events[2];
  EXPECT_EQ(platform::DecodeTerminalKeys("abc", 3, events, 2), 2);
  // The earliest keys are the ones kept: 'a' and 'b' fill the buffer and 'c' is lost.
  EXPECT_EQ(events[1].character, u'b');
}

TEST(TerminalKeys, EndsInsideSequence) {
  struct Case {
    std::string bytes;
    bool inside;
  };
  // In "ESC [ [" the second bracket lies in the final-byte range but only opens a Linux console
  // key, so the sequence is still open until the letter arrives. The bytes f0 9f 8e are three of
  // four, so one more is awaited.
  const Case cases[] = {
      {"", false},         {"a", false},           {"\x1b", true},   {"\x1b[", true},
      {"\x1b[1;5", true},  {"\x1b[A", false},      {"\x1bO", true},  {"\x1bOP", false},
      {"\x1b[[", true},    {"\x1b[[A", false},     {"\x1bx", false}, {"\xc3", true},
      {"\xc3\xa9", false}, {"\xf0\x9f\x8e", true}, {"a\x1b", true},
  };
  for (const Case& c : cases) {
    // Prints the bytes in escaped form, because ESC and cut UTF-8 would not be readable in a
    // failure message.
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(platform::EndsInsideSequence(c.bytes.data(), static_cast<int32_t>(c.bytes.size())),
              c.inside);
  }
}
