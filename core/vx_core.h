// The core library: text, containers, memory and fatal exits, formatting.
#pragma once

#include "core/fatal.h"
#include "core/string.h"
#include "core/size_text.h"
#include "core/text_format.h"
#include "core/text_functions.h"
#include "core/collection.h"
#include "core/vector.h"
#include "core/list.h"
#include "core/hash_table.h"
