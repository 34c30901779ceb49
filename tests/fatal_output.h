// Runs a fatal path in a forked child with standard output sent to a file, expects exit code
// 1, and returns what the child wrote there (what the console's fatal hook showed).
#pragma once

#include <functional>
#include <string>

std::string FatalOutput(const std::function<void()>& fail);
