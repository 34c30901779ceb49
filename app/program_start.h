// What the process's entry does before ProgramMain: it keeps main's arguments for the command
// line and installs the signal handlers of the stop request.
#pragma once

// A handler that cannot be installed ends the process with a fatal message.
void StartProgram(int argc, const char* const* argv);
