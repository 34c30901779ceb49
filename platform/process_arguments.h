// The arguments the process was started with.
#pragma once

#include <cstdint>

// The arguments as the system keeps them for the process, the program path first, each
// ended by a zero byte (UTF-8 on Linux). Sets bytes to the size of the block; an empty
// block when they cannot be read. The block stays valid for the life of the process.
const char* ProcessArgumentBlock(int32_t& bytes);
