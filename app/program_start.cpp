#include "app/program_start.h"

#include "core/fatal.h"
#include "files/file_error.h"
#include "platform/process_arguments.h"
#include "platform/stop_request.h"

void StartProgram(int argc, const char* const* argv) {
  platform::SetProcessArguments(argc, argv);
  // Without its handlers a stop signal would leave a partial file and a terminal without echo.
  if (!platform::InstallStopSignals())
    FatalExitFormatA("Failed to install the signal handlers: %s", SystemErrorText().TextA());
}
