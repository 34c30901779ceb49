/*
 * Turns file result codes into fixed messages and system error numbers into the platform's own
 * text. System text is built as 16-bit text first, and the 8-bit form is converted from that.
 * Nothing is stored here, so the last error must be fetched before another system call replaces
 * it.
 */
#include "files/file_error.h"

#include <iterator>

#include "platform/system_error.h"

namespace {

constexpr const char* kMessages[] = {
    "Success.",
    "An unknown error occurred.",
    "The filename is invalid.",
    "The file was not found.",
    "The directory does not exist.",
    "The file is locked by another application.",
    "Failed to read the file into memory.",
    "Failed to write data to the file.",
    "Too many files are already open.",
    "An invalid parameter was used.",
    "The file already exists.",
    "Too many indexed files exist.",
    "Access denied.",
    "The file's Read-Only attribute is set.",
    "The file's contents are corrupted.",
    "Deletion failed.",
    "The file is too large to load into memory.",
    "Aborted by the user.",
    "Failed to create the directory.",
    "The network path is not valid.",
    "The device is not ready (usually because no disk is inserted).",
    "The drive does not exist.",
    "Erasure verification failed.",
};

// Catches a missing or extra message, but not two in the wrong order: the position in the table is
// the code.
static_assert(std::size(kMessages) == FileError::kCount, "one message for each code");

// The one error number with a text of its own.
constexpr int32_t kIncorrectPassword = 86;

}  // namespace

const char* FileError::Message(int32_t code) {
  // Both -1 and 23 become kUnknown, which keeps the index inside the table.
  if (code < 0 || code >= kCount) code = kUnknown;
  return kMessages[code];
}

String SystemErrorTextW(int32_t code) {
  String text;
  if (code == 0) return text;
  if (code == kIncorrectPassword) return String(u"Incorrect password.");
  std::string message = platform::ErrorText(code);
  // The platform's message is decoded as UTF-8 before trailing blanks are trimmed.
  FromCodePage(message.data(), static_cast<int32_t>(message.size()), text, kCodePageUtf8);
  text.TrimRightW();
  return text;
}

String SystemErrorText() {
  String wide = SystemErrorTextW(platform::LastSystemError());
  String narrow;
  ToCodePage(wide.TextW(), wide.CountW(), narrow, kAnsiCodePage, "?", false);
  return narrow;
}
