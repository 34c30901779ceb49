// The core library: text, containers, memory and fatal exits, formatting.
#pragma once

#include "core/fatal.h"
#include "core/string.h"
