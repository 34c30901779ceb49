// The FLAC steps of the batch run: decoding a FLAC source into an intermediate WAV file with
// the stream lines and a running percentage, the tag copy after the encode, the FLAC size
// line and the removal of the intermediate file. Each step takes what it needs as arguments,
// so that it serves one file wherever that file is converted.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "flac/flac_to_wav.h"

// The converter with the console's hooks: the stream lines, and the progress printer called
// at most every 250 milliseconds.
class ConsoleFlacToWav : public FlacToWav {
 public:
  // The tick of the latest hook call that reached the progress printer; 0 before the first.
  uint32_t lastHookTick = 0;

 protected:
  void onStreamInfo(const FLAC__StreamDecoder* decoder,
                    const FLAC__StreamMetadata* metadata) override;
  bool onProgress(uint64_t currentSample, uint64_t total, const String& text) override;
};

// The per-file values of a FLAC source; both paths stay empty for a WAV source.
struct FlacSource {
  String flacPath;       // the FLAC source
  String wavPath;        // the intermediate WAV file
  int64_t flacSize = 0;  // the FLAC source's size in bytes
  // A failed decode on a worker thread of a parallel batch: the fatal text that ends the
  // process once the files before it have printed (on the main thread the decode ends it).
  String decodeFailure;
};

// True when path names a FLAC source (the extension "flac" in any letter case).
bool IsFlacSource(const String& path);

// The MP3 target of a source, WAV or FLAC: target (may be empty) completed for it by the
// encoder's naming rule, so that a FLAC file's MP3 is named after it whatever name the
// intermediate file gets.
String TargetPathOf(const String& sourcePath, const String& target);

// Decodes the FLAC source path for the MP3 target targetPath: writes "Decoding FLAC" and the
// path, refuses a target that is the FLAC source or the intermediate file's name (the
// failure line of code 6; returns false, nothing written), decodes with the stream lines and
// percentages, and fills flac. A failed decode removes the intermediate file and ends the
// process with "Failed to decode FLAC." and the converter's messages; on a worker thread of a
// parallel batch that text goes to flac.decodeFailure instead, and false is returned.
bool DecodeFlacSource(const String& path, const String& targetPath, FlacSource& flac);

// After a failed encode: removes the intermediate file, whatever /kif says.
void RemoveIntermediateFile(const FlacSource& flac);

// After a successful encode: the FLAC file's tags into the MP3 file targetPath; a failure is
// reported with "Failed to copy meta tags.".
void CopyFlacTags(const FlacSource& flac, const String& targetPath);

// The FLAC size line against the intermediate file's size wavSize, then the removal of the
// intermediate file unless keepIntermediate (/kif).
void ReportFlacSize(const FlacSource& flac, int64_t wavSize, bool keepIntermediate);
