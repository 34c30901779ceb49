// What the MP3s of a folder target carry besides the source's own tags: the source record
// (app/source_record.h) and, for a FLAC source without a front cover, the folder picture.
#pragma once

#include <string>

#include "core/string.h"
#include "flac/tag_transfer.h"

struct EncoderSettings;

// The tag additions for the MP3 of source, found at relativePath below the folder searched.
// A FLAC stream without an MD5 signature is identified by the PCM it decodes to: knownAudio
// when it is not empty (the identity an earlier record holds), else the PCM of decodedWav, its
// intermediate file. False when the source cannot be read as its kind, or its folder picture
// cannot be read; additions are then left empty.
bool MakeLibraryAdditions(const String& source, const String& relativePath,
                          const String& decodedWav, const EncoderSettings& settings,
                          Id3v2Version version, TagAdditions& additions,
                          const std::string& knownAudio = std::string());
