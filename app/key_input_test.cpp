/*
 * Drives ReadKeyFrom and WaitKeyFrom with scripted console events, so the key-code rules are
 * checked without a real keyboard. Small builders make the press, release and other events, and
 * FakeInput hands them out in order until its queue is empty. The table test compares both the
 * returned code and the number of events left, since reading too many would swallow a later key
 * press. The remaining tests cover an input with no console, the polling loop and a stop request.
 */
#include "app/key_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Made-up console input: the events given, then nothing.
class FakeInput : public platform::ConsoleInputSource {
 public:
  // With console false the queue is still filled, but neither override gives access to it; this
  // separates an unavailable console from an empty queue.
  explicit FakeInput(std::vector<platform::ConsoleInputEvent> events, bool console = true)
      : events_(events.begin(), events.end()), console_(console) {}
  // Both -1 and 0 make ReadKeyFrom return 0 before it tries to read.
  int32_t PendingEvents() override { return console_ ? static_cast<int32_t>(events_.size()) : -1; }
  bool ReadEvent(platform::ConsoleInputEvent& event) override {
    if (!console_ || events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
  }
  // Lets a test see whether a read stopped at the key it returned or went on past it.
  size_t left() const { return events_.size(); }

 private:
  std::deque<platform::ConsoleInputEvent> events_;
  bool console_;
};

// Zero for ch means the key has no character, so the expected code is built from vk instead.
platform::ConsoleInputEvent Down(uint16_t vk, char16_t ch = 0, uint32_t state = 0) {
  return {platform::ConsoleEventKind::kKey, true, vk, ch, state};
}
platform::ConsoleInputEvent Up(uint16_t vk, char16_t ch = 0, uint32_t state = 0) {
  return {platform::ConsoleEventKind::kKey, false, vk, ch, state};
}
// The key fields are zero because the reader must drop such events by their kind alone.
platform::ConsoleInputEvent Other(platform::ConsoleEventKind kind) {
  return {kind, false, 0, 0, 0};
}
// The character stays 0 as the digit is taken from the virtual key: its distance from kVkNumpad0.
platform::ConsoleInputEvent Pad(int digit) {
  return Down(platform::kVkNumpad0 + digit, 0, platform::kLeftAltPressed);
}
platform::ConsoleInputEvent PadUp(int digit) {
  return Up(platform::kVkNumpad0 + digit, 0, platform::kLeftAltPressed);
}

constexpr uint32_t kCtrl = platform::kLeftCtrlPressed;
constexpr uint32_t kAlt = platform::kLeftAltPressed;
// Function keys are numbered consecutively, so F4 is 0x70 + 3 = 0x73.
constexpr uint16_t kVkF4 = platform::kVkF1 + 3;

}  // namespace

TEST(KeyInput, ReadKeyRules) {
  struct Case {
    const char* name;
    std::vector<platform::ConsoleInputEvent> events;
    uint32_t key;
    size_t left;  // events still queued afterwards
  };
  // Expected codes are literal numbers, so a changed flag constant fails here. Ctrl+Y sends
  // character 25, giving 0x10000000 | 0x19 = 0x10000019. Ctrl+[ sends 27, just past the
  // control-letter limit of 26, and so loses its flag. On the keypad, 6, a repeated Alt and 5 give
  // 6 * 10 + 5 = 65. A key pressed after Alt and a digit is consumed with the result 0.
  const Case cases[] = {
      {"nothing pending", {}, 0, 0},
      {"escape", {Down(platform::kVkEscape, 27)}, 27, 0},
      {"y", {Down('Y', 'y')}, 121, 0},
      {"ctrl+y", {Down('Y', 25, kCtrl)}, 0x10000019, 0},
      {"right ctrl+c", {Down('C', 3, platform::kRightCtrlPressed)}, 0x10000003, 0},
      {"ctrl+shift+a", {Down('A', 1, kCtrl | platform::kShiftPressed)}, 0x18000001, 0},
      {"f1", {Down(platform::kVkF1)}, 0x40000070, 0},
      {"shift+f1", {Down(platform::kVkF1, 0, platform::kShiftPressed)}, 0x08000070, 0},
      {"enhanced up arrow", {Down(0x26, 0, platform::kEnhancedKey)}, 0x04000026, 0},
      {"shift+a keeps no shift flag", {Down('A', 'A', platform::kShiftPressed)}, 'A', 0},
      {"alt+x", {Down('X', 'x', kAlt)}, 0x20000078, 0},
      {"alt+1 is the character alone", {Down('1', '1', kAlt)}, '1', 0},
      {"ctrl+[ is the character alone", {Down(0xDB, 27, kCtrl)}, 27, 0},
      {"euro sign", {Down(0, u'\u20ac')}, 0x20AC, 0},
      {"shift alone", {Down(platform::kVkShift, 0, platform::kShiftPressed)}, 0, 0},
      {"ctrl alone", {Down(platform::kVkControl, 0, kCtrl)}, 0, 0},
      {"releases skipped", {Up('Q', 'q'), Down(platform::kVkEscape, 27)}, 27, 0},
      {"mouse and window events consumed",
       {Other(platform::ConsoleEventKind::kMouse), Other(platform::ConsoleEventKind::kWindow),
        Down('N', 'n')},
       'n',
       0},
      {"only a release", {Up('Q', 'q')}, 0, 0},
      {"second key stays queued", {Down('A', 'a'), Down('B', 'b')}, 'a', 1},
      {"alt+keypad 0089",
       {Down(platform::kVkMenu, 0, kAlt), Pad(0), PadUp(0), Pad(0), PadUp(0), Pad(8), PadUp(8),
        Pad(9), PadUp(9), Up(platform::kVkMenu)},
       89,
       0},
      {"alt repeat ignored",
       {Down(platform::kVkMenu, 0, kAlt), Pad(6), Down(platform::kVkMenu, 0, kAlt), Pad(5),
        Up(platform::kVkMenu)},
       65,
       0},
      {"alt released without digits",
       {Down(platform::kVkMenu, 0, kAlt), Up(platform::kVkMenu)},
       0,
       0},
      {"alt with keypad 0 only",
       {Down(platform::kVkMenu, 0, kAlt), Pad(0), Up(platform::kVkMenu)},
       0,
       0},
      {"alt then a key", {Down(platform::kVkMenu, 0, kAlt), Down(kVkF4, 0, kAlt)}, 0x20000073, 0},
      {"alt, digit, then a key",
       {Down(platform::kVkMenu, 0, kAlt), Pad(5), Down('X', 'x', kAlt)},
       0,
       0},
      {"alt sequence skips other events",
       {Down(platform::kVkMenu, 0, kAlt), Other(platform::ConsoleEventKind::kMouse), Pad(7),
        Up('Z', 'z'), Up(platform::kVkMenu)},
       7,
       0},
      {"alt sequence cut off", {Down(platform::kVkMenu, 0, kAlt), Pad(4)}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeInput input(c.events);
    // The read must come before the left() check, which looks at the queue it leaves behind.
    EXPECT_EQ(ReadKeyFrom(input), c.key);
    EXPECT_EQ(input.left(), c.left);
  }
}

// An Escape press is queued, so a result of 0 shows that the unavailable console decided the
// answer, not a lack of events.
TEST(KeyInput, ReadKeyWithoutConsoleGivesZero) {
  FakeInput input({Down(platform::kVkEscape, 27)}, /*console=*/false);
  EXPECT_EQ(ReadKeyFrom(input), 0u);
}

// Shift gives 0, then Alt pressed and released without digits gives 0, so the loop sleeps twice.
// The third read skips the release of Q and returns Y, without a shift flag because the key has a
// character. No stop request may be pending, or the first 0 would already end the wait as Escape.
TEST(KeyInput, WaitKeySkipsWhatReadKeyAnswersWithZero) {
  FakeInput input({Down(platform::kVkShift, 0, platform::kShiftPressed),
                   Down(platform::kVkMenu, 0, kAlt), Up(platform::kVkMenu), Up('Q', 'q'),
                   Down('Y', 'Y', platform::kShiftPressed)});
  EXPECT_EQ(WaitKeyFrom(input), static_cast<uint32_t>('Y'));
}

TEST(KeyInput, WaitKeyTakesAStopRequestAsEscape) {
  platform::RequestStop();  // as a stop signal does
  ASSERT_TRUE(platform::StopRequested());
  // With no events at all, the stop request is the only way out of the wait.
  FakeInput input({});
  EXPECT_EQ(WaitKeyFrom(input), kKeyEscape);
  // The request outlives this test's objects, so it is withdrawn here to keep later waits in the
  // same process from ending early.
  platform::ClearStopRequest();
}
