// The one fatal-exit path: one message through the installed hook, then exit code 1.
#include "core/fatal.h"

#include <cstdarg>

#include "core/string.h"
#include "core/text_format.h"
#include "platform/process.h"

namespace {

// Set by the first fatal exit; a fatal exit from inside a hook then shows nothing more.
bool fatalInProgress = false;
FatalHookA fatalHookA = nullptr;
FatalHookW fatalHookW = nullptr;

constexpr int32_t kFatalBufferSize = kFatalMessageMax + 1;

}  // namespace

void SetFatalHookA(FatalHookA hook) {
  fatalHookA = hook;
}

void SetFatalHookW(FatalHookW hook) {
  fatalHookW = hook;
}

void FatalExitA(const char* message) {
  if (!fatalInProgress) {
    fatalInProgress = true;
    if (fatalHookA != nullptr) fatalHookA(message != nullptr ? message : kEmptyTextA);
  }
  platform::ExitProcessNow(1);
}

void FatalExitW(const char16_t* message) {
  if (!fatalInProgress) {
    fatalInProgress = true;
    if (message == nullptr) message = kEmptyTextW;
    if (fatalHookW != nullptr) {
      fatalHookW(message);
    } else if (fatalHookA != nullptr) {
      String narrow;
      ToCodePage(message, kToTerminator, narrow, kAnsiCodePage, "?", /*noBestFit=*/false);
      fatalHookA(narrow.TextA());
    }
  }
  platform::ExitProcessNow(1);
}

void FatalExitFormatA(const char* format, ...) {
  char buffer[kFatalBufferSize];
  va_list args;
  va_start(args, format);
  VFormatToA(buffer, kFatalBufferSize, format, args);  // a longer text is cut, still terminated
  va_end(args);
  FatalExitA(buffer);
}

void FatalExitFormatW(const char16_t* format, ...) {
  char16_t buffer[kFatalBufferSize];
  va_list args;
  va_start(args, format);
  VFormatToW(buffer, kFatalBufferSize, format, args);
  va_end(args);
  FatalExitW(buffer);
}

void InternalFatalError(const char* module, int32_t line) {
  FatalExitFormatA("Internal Fatal Error\r\nModule: %s\r\nLine: %d", module,
                   static_cast<int>(line));
}
