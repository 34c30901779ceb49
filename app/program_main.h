// The program's entry: switch collection, engine load, banner, usage, settings checks, and the
// hand-over to the batch run.
#pragma once

#include <cstdint>

#include "app/switch_table.h"
#include "core/string.h"

class EncoderEngine;

// Cuts the command-line text into tokens and collects switches and the two file arguments.
// A third file argument ends the process.
void CollectSwitches(String& rest, CommandOptions& options);

// Applies the collected settings to the encoder, each with its check; a rejected value ends
// the process with its message.
void ApplySettings(const CommandOptions& options, EncoderEngine& engine);

// The number of files to encode at once: /j alone gives one per processor the process may run
// on (at most kMaxJobs); a count outside 1 to
// kMaxJobs ends the process with its message.
int32_t JobCount(const CommandOptions& options);

// Prints the usage text.
void PrintUsage();
// PrintUsage, then ends the process with exit code -1.
[[noreturn]] void ShowUsage();

// The answer to --version: "korven 2.1 (LAME 3.100)", or the reason the engine did not load in
// the parentheses. Returns the exit code 0.
int PrintVersion();

// The process entry; returns the exit code. "--help" or "--version" alone print the usage or
// the version and return 0.
int ProgramMain();
