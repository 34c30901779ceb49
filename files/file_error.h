// File result codes with their messages, and the text of the system's last error.
#pragma once

#include <cstdint>

#include "core/string.h"

struct FileError {
  enum : int32_t {
    kSuccess = 0,
    kUnknown = 1,
    kInvalidName = 2,
    kNotFound = 3,
    kFolderMissing = 4,
    kLocked = 5,
    kReadIntoMemory = 6,
    kWriteFailed = 7,
    kTooManyOpen = 8,
    kInvalidParameter = 9,
    kExists = 10,
    kTooManyIndexed = 11,
    kAccessDenied = 12,
    kReadOnly = 13,
    kCorrupted = 14,
    kDeletionFailed = 15,
    kTooLarge = 16,
    kAborted = 17,
    kCreateFolderFailed = 18,
    kNetworkPath = 19,
    kNotReady = 20,
    kNoDrive = 21,
    kEraseVerifyFailed = 22,
    kCount,  // the number of codes, each with its message
  };

  // The message of a code; codes outside the table give the message of kUnknown.
  static const char* Message(int32_t code);
};

// The system's text for an error number: empty for 0 and when the system has none, trailing
// blanks removed.
String SystemErrorTextW(int32_t code);
// The text of the system's current last error as 8-bit text ("?" for what cannot be shown).
String SystemErrorText();
