// The one encoder object: the settings, and the adapter around the engine library.
#pragma once

#include "encoder/encoder_settings.h"

class EncoderEngine {
 public:
  EncoderSettings settings;
};
