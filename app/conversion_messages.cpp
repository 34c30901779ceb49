#include "app/conversion_messages.h"

#include "app/console_writers.h"
#include "encoder/encoder_engine.h"

void PrintEncodeFailure(int32_t error) {
  PrintA("Failed, code %d: %s\r\n", static_cast<int>(error), EncoderEngine::ErrorName(error));
}

void PrintFormatFailure() {
  WriteA("Failed to determine the source file's audio format.\r\n");
}
