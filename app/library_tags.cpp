/*
 * Gathers a source's facts, settles its audio identity, then looks for a folder picture, in that
 * order because the record's text draws on all three.
 */
#include "app/library_tags.h"

#include "app/flac_step.h"
#include "app/source_facts.h"
#include "app/source_record.h"
#include "encoder/encoder_settings.h"
#include "files/file_ops.h"
#include "files/path.h"

bool MakeLibraryAdditions(const String& source, const String& relativePath,
                          const String& decodedWav, const EncoderSettings& settings,
                          Id3v2Version version, TagAdditions& additions,
                          const std::string& knownAudio) {
  additions = TagAdditions();
  const bool flac = IsFlacSource(source);
  SourceFacts facts;
  if (!ReadSourceFacts(source, flac, /*withAudio=*/!flac, facts)) return false;
  // A stream without an MD5 signature is known by the PCM it decoded to.
  if (flac && facts.audio.empty() && !knownAudio.empty()) facts.audio = knownAudio;
  if (flac && facts.audio.empty()) {
    SourceFacts decoded;
    if (decodedWav.IsEmpty() || !ReadSourceFacts(decodedWav, false, true, decoded)) return false;
    // Only the audio identity comes from the decoded file; size, time and tags stay those of the
    // FLAC itself.
    facts.audio = decoded.audio;
  }
  // Filled apart from additions, so a picture that fails to load leaves the caller nothing half
  // made.
  TagAdditions made;
  FolderPicture picture;
  if (flac && !facts.hasFrontCover) picture = FindFolderPicture(ParentFolder(source));
  if (!picture.path.IsEmpty()) {
    String bytes;
    if (LoadFileW(picture.path, bytes) != 0) return false;
    made.coverMimeType = picture.mimeType;
    // The explicit length keeps zero bytes inside the image.
    made.coverData.assign(bytes.TextA(), static_cast<size_t>(bytes.length));
  }
  SourceRecord record;
  record.path = relativePath;
  record.audio = facts.audio;
  // The digest takes in the picture, so a changed cover beside an untouched source still leads to
  // a retag.
  record.tags = TagsDigest(facts, picture, version == Id3v2Version::k3 ? 3 : 4);
  record.settings = SettingsText(settings);
  record.size = facts.size;
  record.time = facts.time;
  made.firstFrameDescription = kRecordDescription;
  made.firstFrameText = RecordText(record);
  additions = std::move(made);
  return true;
}
