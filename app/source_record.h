// The source record: what a library run writes into every MP3 of a folder target about the
// source it was made from, so that a later /sync can tell what changed without decoding.
// It is the first frame of the MP3's ID3v2 tag, a user text frame described "KORVEN source"
// whose value is one line of ASCII:
//
//   korven-source/1;audio=md5:<32 hex>;tags=<16 hex>;settings=<text>;size=<n>;time=<n>;path=<p>
//
// audio is the source's audio identity (a FLAC file's STREAMINFO MD5 when it states one, else
// "pcm:" and a digest of the PCM); tags a digest of its tags and pictures (the folder picture
// included); settings the encoder settings that shape the audio; size and time the source's
// size and modification time (nanoseconds) when it was read; path the source's path below the
// folder searched, "/" between names, every byte outside printable ASCII and "%" and ";" as
// %XX. Anything else in that frame, or a path that would leave the folder, is no record.
#pragma once

#include <cstdint>
#include <string>

#include "core/string.h"

// The description of the record's user text frame.
inline constexpr char kRecordDescription[] = "KORVEN source";

struct SourceRecord {
  String path;           // below the folder searched, in the system's style
  std::string audio;     // "md5:" and 32 hex digits, or "pcm:" and 16
  std::string tags;      // 16 hex digits
  std::string settings;  // letters, digits, "." and "-" (EncoderSettingsText)
  int64_t size = 0;
  int64_t time = 0;

  bool operator==(const SourceRecord& other) const;
};

// The record's text (the frame's value).
std::string RecordText(const SourceRecord& record);
// Parses a frame's value strictly; false (record unchanged) for anything that is not a
// record of this form, a path that is empty, absolute or leaves its folder (".." or "."
// names, empty names) included.
bool ParseRecord(const std::string& text, SourceRecord& record);

// Reads the record from the first frame of the ID3v2 tag at the start of the MP3 file path
// (a few small reads); false when the file cannot be read or holds no valid record there.
bool ReadRecordOf(const String& mp3Path, SourceRecord& record);
// The same from the first bytes of an MP3 file (for tests and fuzzing).
bool ReadRecordFrom(const void* bytes, size_t count, SourceRecord& record);

struct EncoderSettings;
// The settings that shape the audio of an MP3, as the record's settings text: the bit-rate
// mode with the values it uses, quality, channel mode, CRC, strict ISO and the sample rate.
std::string SettingsText(const EncoderSettings& settings);
