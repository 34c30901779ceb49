#include "app/batch_run.h"

#include "app/console.h"
#include "app/console_progress.h"
#include "app/parallel_batch.h"
#include "core/fatal.h"
#include "core/text_functions.h"
#include "files/file_ops.h"
#include "files/file_spec.h"
#include "platform/stop_request.h"

namespace {

// Prints the problem text and asks whether to go on. Returns -1 or 0 as the exit code when
// the run ends here, or 1 to go on.
int ReportProblems(String& problems, const FileNameList& files) {
  problems.TrimRightW();
  if (problems.IsEmpty()) return 1;
  WriteLineW(problems.TextW());
  if (files.count == 0) return -1;
  WriteA("\r\nDo you wish to proceed anyway (Y/N)?");
  uint32_t key = WaitKey();
  if ((ToUpperAsciiChar(key) & 0xFF) != 'Y') return 0;
  WriteA("\r\n\r\n");
  return 1;
}

// Converts the files one after the other, with the console printer. Returns the exit code, or
// puts a failed FLAC decode's text in fatalMessage (the exit code is then of no use).
int RunOneAtATime(EncoderEngine& engine, const FileNameList& files, const String& target,
                  const BatchSettings& settings, String& fatalMessage) {
  // One printer for the whole run, so that its percentage lines keep their pace across files.
  ConsoleProgress printer;
  for (int32_t i = 0; i < files.count; ++i) {
    if (StopRequested()) return -2;
    if (i > 0) WriteW(u"\r\n");
    FileResult result = FileConversion(engine, files.GetAt(i), target, settings).Run(printer);
    if (result.end == FileEnd::kStopped) return -2;
    if (result.end == FileEnd::kFatal) {
      fatalMessage.MoveFrom(result.fatalMessage);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int RunBatch(EncoderEngine& engine, const String& source, const String& target,
             const BatchSettings& settings) {
  FileNameList files;
  String problems;
  ExpandFileSpec(source, files, CurrentFolder(), problems);
  // A stop request outside an encode ends the run at once; nothing was written yet.
  if (StopRequested()) return -2;
  int proceed = ReportProblems(problems, files);
  if (proceed != 1) return proceed;

  String fatalMessage;
  int exitCode;
  if (settings.jobs > 1 && files.count > 1) {
    exitCode = RunFilesInParallel(
        files.count, settings.jobs,
        [&](int32_t i) { return TargetPathOf(files.GetAt(i), target); },
        [&](int32_t i, ConversionProgress& progress) {
          return FileConversion(engine, files.GetAt(i), target, settings).Run(progress);
        },
        fatalMessage);
  } else {
    exitCode = RunOneAtATime(engine, files, target, settings, fatalMessage);
  }
  // A failed FLAC decode ends the process, the same way in both kinds of run.
  if (!fatalMessage.IsEmpty()) FatalExitA(fatalMessage.TextA());
  return exitCode;
}
