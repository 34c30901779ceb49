// Compiled with exceptions: TagLib reports memory exhaustion and the like by throwing, and
// nothing it throws may leave this file.
#include "flac/tag_transfer.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tdebuglistener.h>

#include "files/path_text.h"

namespace {

// The seven fields, in the order they are read and written.
struct BasicTags {
  TagLib::String album;
  TagLib::String artist;
  TagLib::String comment;
  TagLib::String genre;
  TagLib::String title;
  unsigned int track = 0;
  unsigned int year = 0;
};

// TagLib's diagnostics would go to standard error; the caller reports failures itself.
class SilentListener : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

void SilenceTagLib() {
  static SilentListener listener;
  TagLib::setDebugListener(&listener);
}

TagLib::FileRef OpenFile(const String& path) {
#if defined(_WIN32)
  // On Windows TagLib reads an 8-bit name in the ANSI code page; the 16-bit one reaches every file.
  return TagLib::FileRef(reinterpret_cast<const wchar_t*>(path.TextW()), true,
                         TagLib::AudioProperties::Accurate);
#else
  return TagLib::FileRef(PathUtf8(path).TextA(), true, TagLib::AudioProperties::Accurate);
#endif
}

bool ReadTags(const String& source, BasicTags& tags) {
  TagLib::FileRef file = OpenFile(source);
  if (file.isNull()) return false;
  if (const TagLib::Tag* tag = file.tag()) {
    tags.album = tag->album();
    tags.artist = tag->artist();
    tags.comment = tag->comment();
    tags.genre = tag->genre();
    tags.title = tag->title();
    tags.track = tag->track();
    tags.year = tag->year();
  }
  return true;
}

bool WriteTags(const String& target, const BasicTags& tags) {
  TagLib::FileRef file = OpenFile(target);
  if (file.isNull()) return false;
  if (TagLib::Tag* tag = file.tag()) {
    // Every field is set, empty or 0 included, so that the target's fields equal the source's.
    tag->setAlbum(tags.album);
    tag->setArtist(tags.artist);
    tag->setComment(tags.comment);
    tag->setGenre(tags.genre);
    tag->setTitle(tags.title);
    tag->setTrack(tags.track);
    tag->setYear(tags.year);
  }
  return file.save();
}

}  // namespace

bool CopyTags(const String& source, const String& target) {
  try {
    SilenceTagLib();
    BasicTags tags;
    // Only one file is open at a time: the source's is released before the target's opens.
    if (!ReadTags(source, tags)) return false;
    return WriteTags(target, tags);
  } catch (...) {
    return false;
  }
}
