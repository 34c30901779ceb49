// The arguments the process was started with.
#pragma once

#include <cstdint>

namespace platform {

// Keeps the arguments as the program's entry received them (argc texts, the program path
// first), for ProcessArgumentBlock. Called once by main.
void SetProcessArguments(int argc, const char* const* argv);

// The arguments kept by SetProcessArguments, each ended by a zero byte (the system's bytes,
// UTF-8 on Linux). Sets bytes to the size of the block; an empty block before
// SetProcessArguments or when memory runs out. The block stays valid for the life of the
// process.
const char* ProcessArgumentBlock(int32_t& bytes);

// The command line as the system handed it over, quoted as it was typed (16-bit text, the
// program's path first), where the system keeps one: Windows. Null elsewhere; the program then
// rebuilds the line from ProcessArgumentBlock.
const char16_t* SystemCommandLine();

}  // namespace platform
