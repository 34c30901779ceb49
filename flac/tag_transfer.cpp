// Compiled with exceptions: TagLib reports memory exhaustion and the like by throwing, and
// nothing it throws may leave this file.
#include "flac/tag_transfer.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tdebuglistener.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>

#include <vector>
#include <taglib/tiostream.h>

#include <algorithm>
#include <climits>
#include <string>

#include "files/disk_file.h"
#include "files/file_error.h"
#include "files/path_text.h"
#if defined(_WIN32)
#include "platform/wide_text_win32.h"
#endif

namespace {

// The seven fields of the generic interface, in the order they are read and written.
struct BasicTags {
  TagLib::String album;
  TagLib::String artist;
  TagLib::String comment;
  TagLib::String genre;
  TagLib::String title;
  unsigned int track = 0;
  unsigned int year = 0;
};

struct Picture {
  TagLib::String mimeType;
  int type = 0;
  TagLib::String description;
  TagLib::ByteVector data;
};

struct SourceTags {
  BasicTags basic;
  // Every field of the source's tag by property name, several values each where it has them.
  TagLib::PropertyMap properties;
  std::vector<Picture> pictures;
  // The property that the generic comment came from: DESCRIPTION before COMMENT.
  TagLib::String commentKey = "COMMENT";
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
  // On Windows TagLib reads an 8-bit name in the ANSI code page; the 16-bit one reaches every
  // file, of any length.
  return TagLib::FileRef(platform::WidePath(PathUtf8(path).TextA()).c_str(), true,
                         TagLib::AudioProperties::Accurate);
#else
  return TagLib::FileRef(PathUtf8(path).TextA(), true, TagLib::AudioProperties::Accurate);
#endif
}

// The target file as TagLib's stream, with every read and write checked: TagLib's own file
// stream passes a failed write (a full disk) over in silence, which would let a cut file pass
// for a tagged one.
class CheckedStream : public TagLib::IOStream {
 public:
  CheckedStream(DiskFile& file, const String& path) : file_(file), name_(PathUtf8(path).TextA()) {}

  // Whether any read, write, move or size change failed.
  bool failed() const { return failed_; }
  // Whether anything was written.
  bool wrote() const { return wrote_; }

  TagLib::FileName name() const override { return name_.c_str(); }
  TagLib::ByteVector readBlock(unsigned long length) override {
    if (length == 0) return TagLib::ByteVector();
    unsigned long wanted = std::min<unsigned long>(length, INT_MAX);
    TagLib::ByteVector block(static_cast<unsigned int>(wanted), 0);
    int64_t left = Length() - file_.tell();
    if (left <= 0) return TagLib::ByteVector();
    int32_t got = file_.readSome(block.data(), static_cast<int32_t>(std::min<int64_t>(
                                                   static_cast<int64_t>(wanted), left)));
    if (got <= 0) failed_ = true;
    block.resize(got > 0 ? static_cast<unsigned int>(got) : 0);
    return block;
  }
  void writeBlock(const TagLib::ByteVector& data) override {
    if (data.isEmpty()) return;
    wrote_ = true;
    if (!file_.write(data.data(), static_cast<int32_t>(data.size()))) failed_ = true;
  }
  void insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) override {
    const int64_t at = static_cast<int64_t>(start);
    const int64_t size = static_cast<int64_t>(data.size());
    const int64_t cut = static_cast<int64_t>(replace);
    if (size > cut) {
      // The rest of the file moves back by the difference, its last piece first.
      const int64_t from = at + cut, delta = size - cut;
      for (int64_t end = Length(); end > from && !failed_;) {
        int64_t piece = std::min<int64_t>(kPiece, end - from);
        end -= piece;
        MoveBytes(end, end + delta, piece);
      }
    } else if (size < cut) {
      RemoveBytes(at + size, cut - size);
    }
    MoveTo(at);
    writeBlock(data);
  }
  void removeBlock(unsigned long start, unsigned long length) override {
    RemoveBytes(static_cast<int64_t>(start), static_cast<int64_t>(length));
  }
  bool readOnly() const override { return false; }
  bool isOpen() const override { return file_.isOpen(); }
  void seek(long offset, Position p) override {
    int64_t base = p == Beginning ? 0 : p == Current ? file_.tell() : Length();
    MoveTo(base + offset);
  }
  long tell() const override { return file_.tell(); }
  long length() override { return static_cast<long>(Length()); }
  void truncate(long length) override {
    int32_t position = file_.tell();
    MoveTo(length);
    wrote_ = true;
    if (!file_.truncate()) failed_ = true;
    MoveTo(position);
  }

 private:
  static constexpr int64_t kPiece = 65536;

  int64_t Length() {
    int64_t size = file_.size64();
    if (size < 0 || size > INT32_MAX) failed_ = true;
    return size < 0 ? 0 : size;
  }
  void MoveTo(int64_t offset) {
    if (offset < 0 || offset > INT32_MAX || !file_.seek(static_cast<int32_t>(offset)))
      failed_ = true;
  }
  // Copies count bytes from one place of the file to another.
  void MoveBytes(int64_t from, int64_t to, int64_t count) {
    char buffer[kPiece];
    MoveTo(from);
    if (failed_ || !file_.read(buffer, static_cast<int32_t>(count))) {
      failed_ = true;
      return;
    }
    MoveTo(to);
    wrote_ = true;
    if (failed_ || !file_.write(buffer, static_cast<int32_t>(count))) failed_ = true;
  }
  // Removes count bytes at start: the rest of the file moves forward, first piece first.
  void RemoveBytes(int64_t start, int64_t count) {
    if (count <= 0) return;
    const int64_t end = Length();
    for (int64_t from = start + count; from < end && !failed_;) {
      int64_t piece = std::min<int64_t>(kPiece, end - from);
      MoveBytes(from, from - count, piece);
      from += piece;
    }
    if (failed_) return;
    MoveTo(end - count > start ? end - count : start);
    wrote_ = true;
    if (!failed_ && !file_.truncate()) failed_ = true;
  }

  DiskFile& file_;
  std::string name_;
  bool failed_ = false;
  bool wrote_ = false;
};

// The values of a field; none when the map has no such field (without adding it).
TagLib::StringList Values(const TagLib::PropertyMap& fields, const char* key) {
  return fields.contains(key) ? fields[key] : TagLib::StringList();
}

bool ReadTags(const String& source, SourceTags& tags) {
  TagLib::FileRef file = OpenFile(source);
  if (file.isNull()) return false;
  if (const TagLib::Tag* tag = file.tag()) {
    BasicTags& basic = tags.basic;
    basic.album = tag->album();
    basic.artist = tag->artist();
    basic.comment = tag->comment();
    basic.genre = tag->genre();
    basic.title = tag->title();
    basic.track = tag->track();
    basic.year = tag->year();
  }
  tags.properties = file.file()->properties();
  if (!Values(tags.properties, "DESCRIPTION").isEmpty()) tags.commentKey = "DESCRIPTION";
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file.file())) {
    for (const TagLib::FLAC::Picture* block : flac->pictureList()) {
      tags.pictures.push_back(
          {block->mimeType(), block->type(), block->description(), block->data()});
    }
  }
  return true;
}

// The first value of the first of the names present, removing every one of them.
TagLib::String TakeFirst(TagLib::PropertyMap& fields, std::initializer_list<const char*> names) {
  TagLib::String value;
  for (const char* name : names) {
    const TagLib::StringList values = Values(fields, name);
    if (value.isEmpty() && !values.isEmpty()) value = values.front().stripWhiteSpace();
    fields.erase(name);
  }
  return value;
}

// Joins a total to its number ("3" and "12" give "3/12"); the number alone stays a plain
// field. A number with its total already in it stays as it is.
void JoinTotal(TagLib::PropertyMap& fields, const char* numberKey,
               std::initializer_list<const char*> totalKeys) {
  if (!fields.contains(numberKey)) return;
  TagLib::String total = TakeFirst(fields, totalKeys);
  TagLib::StringList& number = fields[numberKey];
  if (total.isEmpty() || number.size() != 1 || number.front().find("/") >= 0) return;
  number.front() = number.front().stripWhiteSpace() + "/" + total;
}

// The fields of the source beyond what the generic interface carried: a basic field stays in
// only where that interface lost something (several values, a total, a full date).
TagLib::PropertyMap FurtherFields(const SourceTags& tags) {
  TagLib::PropertyMap fields = tags.properties;
  JoinTotal(fields, "TRACKNUMBER", {"TRACKTOTAL", "TOTALTRACKS"});
  JoinTotal(fields, "DISCNUMBER", {"DISCTOTAL", "TOTALDISCS"});
  // Several comments stay joined in the one comment frame; a COMMENT field besides the
  // DESCRIPTION that filled it gets a comment frame of its own, described "COMMENT".
  fields.erase(tags.commentKey);
  if (tags.commentKey == "DESCRIPTION" && fields.contains("COMMENT")) {
    fields.insert("COMMENT:COMMENT", fields["COMMENT"]);
    fields.erase("COMMENT");
  }
  for (const char* key : {"ALBUM", "ARTIST", "GENRE", "TITLE"}) {
    if (Values(fields, key).size() <= 1) fields.erase(key);
  }
  const TagLib::StringList track = Values(fields, "TRACKNUMBER");
  if (track.size() <= 1 && (track.isEmpty() || track.front().find("/") < 0))
    fields.erase("TRACKNUMBER");
  const TagLib::StringList date = Values(fields, "DATE");
  if (date.size() <= 1 &&
      (date.isEmpty() || date.front() == TagLib::String::number(tags.basic.year)))
    fields.erase("DATE");
  return fields;
}

// Frames that the generic interface wrote and a further field replaces.
bool IsBasicFrame(const TagLib::ByteVector& id) {
  for (const char* basic : {"TALB", "TPE1", "TCON", "TIT2", "TRCK", "TDRC"}) {
    if (id == basic) return true;
  }
  return false;
}

// Adds the further fields to tag as TagLib maps property names to frames: each replaces the
// frame of a basic field it belongs to, and the others follow the basic frames in name order.
void AddFurtherFields(TagLib::ID3v2::Tag& tag, const TagLib::PropertyMap& fields) {
  TagLib::ID3v2::Tag mapped;
  mapped.setProperties(fields);
  // The frames are moved out of a plain copy: a copy of the tag's own list would share its
  // ownership of them and delete them when it goes.
  const std::vector<TagLib::ID3v2::Frame*> frames(mapped.frameList().begin(),
                                                  mapped.frameList().end());
  for (TagLib::ID3v2::Frame* frame : frames) {
    mapped.removeFrame(frame, /*del=*/false);
    if (IsBasicFrame(frame->frameID())) tag.removeFrames(frame->frameID());
    tag.addFrame(frame);
  }
}

void AddPictures(TagLib::ID3v2::Tag& tag, const std::vector<Picture>& pictures) {
  for (const Picture& picture : pictures) {
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    tag.addFrame(frame);
    frame->setMimeType(picture.mimeType);
    frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(picture.type));
    frame->setDescription(picture.description);
    frame->setPicture(picture.data);
  }
}

// ID3v2.3 has no frame for these; TagLib would drop them when it writes that version.
constexpr const char* kFramesNotIn23[] = {"TDRL", "TDTG", "TMOO", "TPRO",
                                          "TSOA", "TSOT", "TSST", "TSOP"};

// Before an ID3v2.3 save: each field without a frame in that version becomes a user text
// frame named by its property ("MOOD", "ALBUMSORT").
void KeepFieldsFor23(TagLib::ID3v2::Tag& tag) {
  for (const char* id : kFramesNotIn23) {
    const std::vector<TagLib::ID3v2::Frame*> frames(tag.frameList(id).begin(),
                                                    tag.frameList(id).end());
    for (TagLib::ID3v2::Frame* frame : frames) {
      auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame);
      if (text == nullptr) continue;
      for (const auto& [key, values] : text->asProperties())
        tag.addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(key, values));
      tag.removeFrame(frame);
    }
  }
}

// The additions' first frame, before any other frame of the tag.
void AddFirstFrame(TagLib::ID3v2::Tag& tag, const TagAdditions& additions) {
  if (additions.firstFrameDescription.empty()) return;
  auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(
      TagLib::String(additions.firstFrameDescription, TagLib::String::UTF8),
      TagLib::StringList(TagLib::String(additions.firstFrameText, TagLib::String::UTF8)));
  tag.addFrame(frame);
}

// The additions' front cover, when the source has none.
void AddCover(TagLib::ID3v2::Tag& tag, const SourceTags& tags, const TagAdditions& additions) {
  if (additions.coverData.empty()) return;
  for (const Picture& picture : tags.pictures)
    if (picture.type == TagLib::ID3v2::AttachedPictureFrame::FrontCover) return;
  AddPictures(tag, {{TagLib::String(additions.coverMimeType, TagLib::String::UTF8),
                     TagLib::ID3v2::AttachedPictureFrame::FrontCover, TagLib::String(),
                     TagLib::ByteVector(additions.coverData.data(),
                                        static_cast<unsigned int>(additions.coverData.size()))}});
}

TagCopy WriteTags(const String& target, const SourceTags* source, const TagOptions& options,
                  const TagAdditions& additions) {
  DiskFile file;
  if (file.openW(target.TextW(), DiskFile::OpenExisting) != FileError::kSuccess)
    return TagCopy::kFailed;
  CheckedStream stream(file, target);
  bool saved = false;
  {
    TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Accurate);
    if (ref.isNull()) return TagCopy::kFailed;
    auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file());
    if (mpeg != nullptr) AddFirstFrame(*mpeg->ID3v2Tag(/*create=*/true), additions);
    if (source == nullptr) {
      if (mpeg == nullptr) return TagCopy::kFailed;
      AddCover(*mpeg->ID3v2Tag(), SourceTags(), additions);
      saved = mpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                         options.version == Id3v2Version::k4 ? TagLib::ID3v2::v4
                                                             : TagLib::ID3v2::v3,
                         TagLib::File::DoNotDuplicate);
    } else if (TagLib::Tag* tag = ref.tag()) {
      const SourceTags& tags = *source;
      // Every field is set, empty or 0 included, so that the target's fields equal the
      // source's.
      const BasicTags& basic = tags.basic;
      tag->setAlbum(basic.album);
      tag->setArtist(basic.artist);
      tag->setComment(basic.comment);
      tag->setGenre(basic.genre);
      tag->setTitle(basic.title);
      tag->setTrack(basic.track);
      tag->setYear(basic.year);
      if (mpeg == nullptr) {
        saved = ref.save();
      } else {
        TagLib::ID3v2::Tag* id3v2 = mpeg->ID3v2Tag(/*create=*/true);
        AddFurtherFields(*id3v2, FurtherFields(tags));
        AddPictures(*id3v2, tags.pictures);
        AddCover(*id3v2, tags, additions);
        if (options.version == Id3v2Version::k4) {
          saved = ref.save();
        } else {
          KeepFieldsFor23(*id3v2);
          saved = mpeg->save(TagLib::MPEG::File::AllTags, TagLib::File::StripOthers,
                             TagLib::ID3v2::v3, TagLib::File::Duplicate);
        }
      }
    }
  }
  if (saved && !stream.failed()) return TagCopy::kCopied;
  return stream.wrote() ? TagCopy::kTargetDamaged : TagCopy::kFailed;
}

}  // namespace

TagCopy CopyTags(const String& source, const String& target, const TagOptions& options,
                 const TagAdditions& additions) {
  bool wrote = false;
  try {
    SilenceTagLib();
    SourceTags tags;
    // Only one file is open at a time: the source's is released before the target's opens.
    if (!source.IsEmpty() && !ReadTags(source, tags)) return TagCopy::kFailed;
    wrote = true;
    return WriteTags(target, source.IsEmpty() ? nullptr : &tags, options, additions);
  } catch (...) {
    // Thrown while the target was open: it may be written in part.
    return wrote ? TagCopy::kTargetDamaged : TagCopy::kFailed;
  }
}
