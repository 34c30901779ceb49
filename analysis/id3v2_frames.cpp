// One of the files of the analysis built with exceptions, because TagLib may throw; nothing
// thrown leaves it.
#include "analysis/id3v2_frames.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>

// TagLib reads from a stream object rather than a raw pointer, so the tag is copied into a byte
// vector and parsed from memory; the caller's bytes aren't needed after the return.
std::vector<Id3v2Frame> Id3v2FramesOf(const uint8_t* bytes, size_t size) {
  std::vector<Id3v2Frame> frames;
  try {
    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(reinterpret_cast<const char*>(bytes), static_cast<unsigned>(size)));
    // The file only borrows the stream, so the stream is declared first and outlives it. Audio
    // properties are switched off because only the tag is wanted here.
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(),
                            /*readProperties=*/false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    if (tag == nullptr) return frames;
    for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
      Id3v2Frame entry;
      const TagLib::ByteVector id = frame->frameID();
      entry.id.assign(id.data(), id.size());
      if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
        entry.picture = true;
        entry.pictureType = static_cast<int32_t>(picture->type());
        entry.mimeType = picture->mimeType().to8Bit(/*unicode=*/true);
        entry.pictureBytes = picture->picture().size();
        entry.text = picture->description().to8Bit(/*unicode=*/true);
      } else {
        entry.text = frame->toString().to8Bit(/*unicode=*/true);
      }
      frames.push_back(std::move(entry));
    }
  } catch (...) {
    // Frames gathered before the throw are dropped, so the caller gets either the whole list or
    // none of it.
    frames.clear();
  }
  return frames;
}
