// Compiled with exceptions: TagLib reports memory exhaustion and the like by throwing, and
// nothing it throws may leave this file.
#include "flac/tag_transfer.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tdebuglistener.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/size_text.h"
#include "files/disk_file.h"
#include "files/file_error.h"
#include "files/path.h"
#include "files/path_text.h"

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

// TagLib's diagnostics would go to standard error; the caller reports failures itself.
class SilentListener : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

void SilenceTagLib() {
  static SilentListener listener;
  TagLib::setDebugListener(&listener);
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

TagLib::String Utf8(const std::string& text) {
  return TagLib::String(text, TagLib::String::UTF8);
}

// The source's fields as TagLib's Vorbis comment, whose generic interface gives the seven
// basic fields exactly as a FLAC file's tag always gave them.
struct ReadTags {
  TagLib::Ogg::XiphComment comment;
  BasicTags basic;
  TagLib::PropertyMap properties;
  // The property that the generic comment came from: DESCRIPTION before COMMENT.
  TagLib::String commentKey = "COMMENT";
};

void ReadFields(const SourceTags& source, ReadTags& tags, std::vector<std::string>& notes) {
  for (const auto& [name, value] : source.fields) {
    TagLib::String key = Utf8(name);
    if (!TagLib::Ogg::XiphComment::checkKey(key)) {
      notes.push_back("Left out the field " + name + ": its name is no Vorbis comment name.");
      continue;
    }
    tags.comment.addField(key, Utf8(value), /*replace=*/false);
  }
  BasicTags& basic = tags.basic;
  basic.album = tags.comment.album();
  basic.artist = tags.comment.artist();
  basic.comment = tags.comment.comment();
  basic.genre = tags.comment.genre();
  basic.title = tags.comment.title();
  basic.track = tags.comment.track();
  basic.year = tags.comment.year();
  tags.properties = tags.comment.properties();
  if (!Values(tags.properties, "DESCRIPTION").isEmpty()) tags.commentKey = "DESCRIPTION";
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

TagLib::String LowerAscii(const TagLib::String& text) {
  TagLib::String lower = text;
  for (wchar_t& c : lower) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return lower;
}

bool AllDigits(const TagLib::String& text) {
  if (text.isEmpty()) return false;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

// "n" or "n/N": what a track or disc number frame holds.
bool IsPartNumber(const TagLib::String& text) {
  const int slash = text.find("/");
  if (slash < 0) return AllDigits(text);
  return AllDigits(text.substr(0, slash)) && AllDigits(text.substr(slash + 1));
}

// A time stamp as ID3v2 frames hold it: yyyy, yyyy-MM, yyyy-MM-dd, then optionally
// Thh, Thh:mm, Thh:mm:ss (a space in place of the T is taken too).
bool IsTimeStamp(const TagLib::String& text) {
  static constexpr const char kShape[] = "dddd-dd-ddTdd:dd:dd";
  const int length = static_cast<int>(text.size());
  if (length < 4 || length > 19 || (length != 4 && length != 7 && length != 10 &&
                                    length != 13 && length != 16 && length != 19))
    return false;
  for (int i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (kShape[i] == 'd' ? (c < L'0' || c > L'9')
                         : !(c == static_cast<wchar_t>(kShape[i]) || (i == 10 && c == L' ')))
      return false;
  }
  return true;
}

// Joins a total to its number ("3" and "12" give "3/12"); the number alone stays a plain
// field. A number with its total already in it stays as it is.
void JoinTotal(TagLib::PropertyMap& fields, const char* numberKey,
               std::initializer_list<const char*> totalKeys) {
  if (!fields.contains(numberKey)) return;
  TagLib::String total = TakeFirst(fields, totalKeys);
  TagLib::StringList& number = fields[numberKey];
  if (total.isEmpty() || number.size() != 1 || number.front().find("/") >= 0 ||
      !AllDigits(number.front().stripWhiteSpace()) || !AllDigits(total)) {
    // A total that cannot join stays as a field of its own.
    if (!total.isEmpty() && !(number.size() == 1 && number.front().find("/") >= 0))
      fields.insert(numberKey == std::string("TRACKNUMBER") ? "TRACKTOTAL" : "DISCTOTAL",
                    TagLib::StringList(total));
    return;
  }
  number.front() = number.front().stripWhiteSpace() + "/" + total;
}

// The further fields that go to user text frames of a name other taggers read exactly so
// (any other unmapped field's frame is named by the field itself).
struct UserTextName {
  const char* field;
  const char* description;
};
constexpr UserTextName kUserTextNames[] = {
    {"MUSICBRAINZ_RELEASETRACKID", "MusicBrainz Release Track Id"},
    {"MUSICBRAINZ_ALBUMID", "MusicBrainz Album Id"},
    {"MUSICBRAINZ_ARTISTID", "MusicBrainz Artist Id"},
    {"MUSICBRAINZ_ALBUMARTISTID", "MusicBrainz Album Artist Id"},
    {"MUSICBRAINZ_RELEASEGROUPID", "MusicBrainz Release Group Id"},
    {"MUSICBRAINZ_WORKID", "MusicBrainz Work Id"},
    {"MUSICBRAINZ_DISCID", "MusicBrainz Disc Id"},
    {"MUSICBRAINZ_ORIGINALALBUMID", "MusicBrainz Original Album Id"},
    {"MUSICBRAINZ_ORIGINALARTISTID", "MusicBrainz Original Artist Id"},
    {"MUSICBRAINZ_TRMID", "MusicBrainz TRM Id"},
    {"RELEASETYPE", "MusicBrainz Album Type"},
    {"RELEASESTATUS", "MusicBrainz Album Status"},
    {"RELEASECOUNTRY", "MusicBrainz Album Release Country"},
    {"ACOUSTID_ID", "Acoustid Id"},
    {"ACOUSTID_FINGERPRINT", "Acoustid Fingerprint"},
    {"MUSICIP_PUID", "MusicIP PUID"},
    {"MUSICIP_FINGERPRINT", "MusicMagic Fingerprint"},
    {"ASIN", "ASIN"},
    {"BARCODE", "BARCODE"},
    {"CATALOGNUMBER", "CATALOGNUMBER"},
    {"SCRIPT", "SCRIPT"},
    {"ARTISTS", "ARTISTS"},
    {"ORIGINALFILENAME", "Original Filename"},
    {"LICENSE", "LICENSE"},
    {"RELEASEDATE", "RELEASEDATE"},
};

// Fields that go to a text frame other than the one TagLib would give them.
struct TextFrameName {
  const char* field;
  const char* frame;
};
constexpr TextFrameName kTextFrameNames[] = {
    {"GROUPING", "TIT1"},
    {"DISCSUBTITLE", "TSST"},
};

// Fields whose values must have a frame's form; a value of another form goes to a user text
// frame named by its field, so that nothing is lost.
bool FitsItsFrame(const TagLib::String& key, const TagLib::String& value) {
  if (key == "TRACKNUMBER" || key == "DISCNUMBER") return IsPartNumber(value.stripWhiteSpace());
  if (key == "DATE" || key == "ORIGINALDATE") return IsTimeStamp(value.stripWhiteSpace());
  if (key == "BPM") return AllDigits(value.stripWhiteSpace());
  return true;
}

TagLib::ID3v2::UserTextIdentificationFrame* UserText(const TagLib::String& description,
                                                     const TagLib::StringList& values) {
  auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
  frame->setDescription(description);
  frame->setText(values);
  return frame;
}

// The fields of the source beyond what the generic interface carried: a basic field stays in
// only where that interface lost something (several values, a total, a full date).
TagLib::PropertyMap FurtherFields(const ReadTags& tags) {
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
  if (track.size() == 1 && track.front().find("/") < 0 &&
      TagLib::String::number(static_cast<int>(tags.basic.track)) ==
          track.front().stripWhiteSpace())
    fields.erase("TRACKNUMBER");
  if (track.size() == 1 && track.front().stripWhiteSpace().size() > 1 &&
      track.front().stripWhiteSpace()[0] == L'0' && AllDigits(track.front().stripWhiteSpace()))
    fields.erase("TRACKNUMBER");  // "07": the generic interface's 7 says it
  const TagLib::StringList date = Values(fields, "DATE");
  if (date.size() == 1 && date.front() == TagLib::String::number(tags.basic.year))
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

void AddFrame(TagLib::ID3v2::Tag& tag, TagLib::ID3v2::Frame* frame) {
  if (IsBasicFrame(frame->frameID())) tag.removeFrames(frame->frameID());
  tag.addFrame(frame);
}

// Adds the further fields to tag: those other taggers read under a name of their own by that
// name, the lyrics without a description, values that do not fit their frame as user text
// frames of their field's name, and the rest as TagLib maps property names to frames. Each
// replaces the frame of a basic field it belongs to.
void AddFurtherFields(TagLib::ID3v2::Tag& tag, TagLib::PropertyMap fields) {
  std::vector<TagLib::ID3v2::Frame*> own;
  for (const UserTextName& name : kUserTextNames) {
    if (!fields.contains(name.field)) continue;
    own.push_back(UserText(name.description, fields[name.field]));
    fields.erase(name.field);
  }
  for (const TextFrameName& name : kTextFrameNames) {
    if (!fields.contains(name.field)) continue;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(name.frame, TagLib::String::UTF8);
    frame->setText(fields[name.field]);
    own.push_back(frame);
    fields.erase(name.field);
  }
  if (fields.contains("LYRICS")) {
    for (const TagLib::String& text : fields["LYRICS"]) {
      auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
      lyrics->setLanguage("XXX");
      lyrics->setText(text);
      own.push_back(lyrics);
    }
    fields.erase("LYRICS");
  }
  TagLib::PropertyMap misfits;
  for (const auto& [key, values] : fields) {
    TagLib::StringList fitting, other;
    for (const TagLib::String& value : values) (FitsItsFrame(key, value) ? fitting : other).append(value);
    if (!other.isEmpty()) misfits.insert(key, other);
    if (!fitting.isEmpty() && !other.isEmpty()) fields.replace(key, fitting);
  }
  for (const auto& [key, values] : misfits) {
    if (Values(fields, key.toCString(true)) == values) fields.erase(key);
    own.push_back(UserText(key, values));
  }

  TagLib::ID3v2::Tag mapped;
  mapped.setProperties(fields);
  // The frames are moved out of a plain copy: a copy of the tag's own list would share its
  // ownership of them and delete them when it goes.
  const std::vector<TagLib::ID3v2::Frame*> frames(mapped.frameList().begin(),
                                                  mapped.frameList().end());
  for (TagLib::ID3v2::Frame* frame : frames) {
    mapped.removeFrame(frame, /*del=*/false);
    // TagLib names the roles of involved people in upper case; other taggers match them in
    // lower case ("engineer", "producer").
    if (frame->frameID() == "TIPL") {
      auto* people = static_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame);
      TagLib::StringList list = people->fieldList();
      for (unsigned int i = 0; i < list.size(); i += 2) list[i] = LowerAscii(list[i]);
      people->setText(list);
    }
    AddFrame(tag, frame);
  }
  for (TagLib::ID3v2::Frame* frame : own) AddFrame(tag, frame);
}

void AddPictures(TagLib::ID3v2::Tag& tag, const std::vector<const SourcePicture*>& pictures) {
  for (const SourcePicture* picture : pictures) {
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    tag.addFrame(frame);
    frame->setTextEncoding(TagLib::String::UTF8);
    frame->setMimeType(picture->mimeType);
    frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(picture->type));
    frame->setDescription(Utf8(picture->description));
    frame->setPicture(TagLib::ByteVector(picture->data.data(),
                                         static_cast<unsigned int>(picture->data.size())));
  }
}

// Room kept for the padding TagLib adds and the frames written after the pictures.
constexpr uint64_t kTagReserve = 64 * 1024;

// A picture's frame in bytes, at most (the description in UTF-16).
uint64_t PictureFrameBytes(const SourcePicture& picture) {
  return 10 + 1 + picture.mimeType.size() + 1 + 1 + 2 * picture.description.size() + 4 +
         picture.data.size();
}

// ID3v2.3 has no frame for these, which TagLib would drop when it writes that version: they
// become user text frames of these names.
constexpr TextFrameName kFramesNotIn23[] = {
    {"MOOD", "TMOO"},          {"DISCSUBTITLE", "TSST"},    {"RELEASEDATE", "TDRL"},
    {"TAGGINGDATE", "TDTG"},   {"PRODUCEDNOTICE", "TPRO"},
};
// Sort frames that ID3v2.3 readers take as they are, though TagLib leaves them out of that
// version: they are written into the saved tag by hand.
constexpr const char* kSortFramesFor23[] = {"TSOP", "TSOA", "TSOT"};

// One text frame as ID3v2.3 writes it: UTF-16 with a byte-order mark, one string.
std::string Frame23(const TagLib::ByteVector& id, const TagLib::String& text) {
  const TagLib::ByteVector body = TagLib::ByteVector(1, '\x01') + text.data(TagLib::String::UTF16);
  std::string frame(id.data(), 4);
  for (int shift = 24; shift >= 0; shift -= 8)
    frame.push_back(static_cast<char>((body.size() >> shift) & 0xFF));
  frame.append(2, '\0');
  frame.append(body.data(), body.size());
  return frame;
}

// The genres of a TCON frame as an ID3v2.3 TCON text: the numbers of those in the ID3v1 list,
// then the others joined with "/", so that none is lost.
TagLib::String Genres23(const TagLib::StringList& genres) {
  TagLib::String numbers, names;
  for (const TagLib::String& genre : genres) {
    const int number = AllDigits(genre) ? genre.toInt() : TagLib::ID3v1::genreIndex(genre);
    // 255: not in the list.
    if (number >= 0 && number < 255) {
      numbers += "(" + TagLib::String::number(number) + ")";
    } else {
      if (!names.isEmpty()) names += "/";
      names += genre;
    }
  }
  // A name that begins with "(" is written with a second one, as the format escapes it.
  if (names.startsWith("(")) names = "(" + names;
  return numbers + names;
}

// Before an ID3v2.3 save: each field without a frame in that version becomes a user text
// frame named by its field ("MOOD", "DISCSUBTITLE"); several values of a text frame are
// joined with "/" into one (that version's readers take only the first of several strings);
// the sort frames TagLib would drop are taken out of the tag and returned, rendered for
// that version.
std::string PrepareFor23(TagLib::ID3v2::Tag& tag) {
  for (const TextFrameName& name : kFramesNotIn23) {
    const std::vector<TagLib::ID3v2::Frame*> frames(tag.frameList(name.frame).begin(),
                                                    tag.frameList(name.frame).end());
    for (TagLib::ID3v2::Frame* frame : frames) {
      auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame);
      if (text == nullptr) continue;
      tag.addFrame(UserText(name.field, text->fieldList()));
      tag.removeFrame(frame);
    }
  }
  std::string sortFrames;
  for (const char* id : kSortFramesFor23) {
    const std::vector<TagLib::ID3v2::Frame*> frames(tag.frameList(id).begin(),
                                                    tag.frameList(id).end());
    for (TagLib::ID3v2::Frame* frame : frames) {
      if (auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame))
        sortFrames += Frame23(frame->frameID(), text->fieldList().toString("/"));
      tag.removeFrame(frame);
    }
  }
  for (TagLib::ID3v2::Frame* frame : tag.frameList()) {
    auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame);
    if (text == nullptr) continue;
    if (auto* user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(text)) {
      TagLib::StringList values = user->fieldList();
      if (!values.isEmpty()) values.erase(values.begin());  // the description
      if (values.size() > 1) user->setText(values.toString("/"));
    } else if (frame->frameID() == "TCON") {
      text->setText(Genres23(text->fieldList()));
    } else if (text->fieldList().size() > 1) {
      text->setText(text->fieldList().toString("/"));
    }
  }
  return sortFrames;
}

// Writes frames (rendered for ID3v2.3) into the ID3v2.3 tag at the start of the stream: into
// its padding when they fit, else the tag grows.
bool AddRawFrames23(CheckedStream& stream, const std::string& frames) {
  if (frames.empty()) return true;
  const TagLib::ByteVector raw(frames.data(), static_cast<unsigned int>(frames.size()));
  stream.seek(0, TagLib::IOStream::Beginning);
  const TagLib::ByteVector header = stream.readBlock(10);
  if (!header.startsWith("ID3")) {
    // TagLib wrote no tag (the frames were all there was): a tag of these frames alone.
    TagLib::ByteVector tag("ID3\x03\x00\x00", 6);
    tag.append(TagLib::ID3v2::SynchData::fromUInt(raw.size() + 1024));
    tag.append(raw);
    tag.append(TagLib::ByteVector(1024, '\0'));
    stream.insert(tag, 0, 0);
    return !stream.failed();
  }
  if (header.size() != 10 || header[3] != 3) return false;
  uint32_t size = 0;
  for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<uint8_t>(header[i]) & 0x7F);
  // The end of the last frame: the padding begins with a zero byte.
  const TagLib::ByteVector tag = stream.readBlock(size);
  if (tag.size() != size) return false;
  uint32_t end = 0;
  while (end + 10 <= size && tag[end] != 0) {
    const uint32_t frameSize = tag.toUInt(end + 4, true);
    if (frameSize > size - end - 10) return false;
    end += 10 + frameSize;
  }
  const uint32_t room = size - end;
  if (frames.size() <= room) {
    stream.seek(10 + end, TagLib::IOStream::Beginning);
    stream.writeBlock(raw);
    return !stream.failed();
  }
  const uint32_t grow = static_cast<uint32_t>(frames.size()) - room + 1024;
  if (uint64_t{size} + grow > kMaxId3v2TagBytes) return false;
  TagLib::ByteVector added = raw;
  added.resize(added.size() + 1024, '\0');
  stream.insert(added, 10 + end, room);
  stream.seek(6, TagLib::IOStream::Beginning);
  stream.writeBlock(TagLib::ID3v2::SynchData::fromUInt(size + grow));
  return !stream.failed();
}

// The generic interface's fields, every one set (empty or 0 included), so that the target's
// fields equal the source's.
void SetBasicFields(TagLib::Tag& tag, const BasicTags& basic) {
  tag.setAlbum(basic.album);
  tag.setArtist(basic.artist);
  tag.setComment(basic.comment);
  tag.setGenre(basic.genre);
  tag.setTitle(basic.title);
  tag.setTrack(basic.track);
  tag.setYear(basic.year);
}

// The fields of a copied ID3v2 tag (a WAV file's id3 chunk) stay; the source's other fields
// join only where the tag has none of their property.
void AddMissingFields(TagLib::ID3v2::Tag& tag, const ReadTags& read) {
  const TagLib::PropertyMap present = tag.properties();
  TagLib::PropertyMap missing;
  for (const auto& [key, values] : read.properties) {
    if (!present.contains(key)) missing.insert(key, values);
  }
  AddFurtherFields(tag, missing);
}

struct WriteRequest {
  const SourceTags& source;
  const ReadTags& read;
  const TagOptions& options;
  const TagAdditions& additions;
  std::vector<std::string>& notes;
};

// The additions' first frame, before every other frame of the tag.
void AddFirstFrame(TagLib::ID3v2::Tag& tag, const TagAdditions& additions) {
  if (additions.firstFrameDescription.empty()) return;
  const std::vector<TagLib::ID3v2::Frame*> rest(tag.frameList().begin(), tag.frameList().end());
  for (TagLib::ID3v2::Frame* frame : rest) tag.removeFrame(frame, /*del=*/false);
  tag.addFrame(UserText(Utf8(additions.firstFrameDescription),
                        TagLib::StringList(Utf8(additions.firstFrameText))));
  for (TagLib::ID3v2::Frame* frame : rest) tag.addFrame(frame);
}

bool SaveMpeg(TagLib::MPEG::File& mpeg, CheckedStream& stream, const WriteRequest& request,
              bool copiedTag) {
  TagLib::ID3v2::Tag* id3v2 = mpeg.ID3v2Tag(/*create=*/true);
  TagLib::ID3v1::Tag* id3v1 = mpeg.ID3v1Tag(/*create=*/true);
  if (copiedTag) {
    AddMissingFields(*id3v2, request.read);
    TagLib::Tag::duplicate(id3v2, id3v1, /*overwrite=*/true);
  } else if (!request.source.empty()) {
    SetBasicFields(*mpeg.tag(), request.read.basic);
    AddFurtherFields(*id3v2, FurtherFields(request.read));
  }
  // The comment lives in the ID3v2 tag's one comment frame: readers that merge the ID3v1 tag
  // into the ID3v2 one would show a second.
  id3v1->setComment(TagLib::String());
  AddFirstFrame(*id3v2, request.additions);
  std::vector<const SourcePicture*> pictures;
  bool frontCover = false;
  for (const SourcePicture& picture : request.source.pictures) {
    pictures.push_back(&picture);
    frontCover = frontCover || picture.type == TagLib::ID3v2::AttachedPictureFrame::FrontCover;
  }
  for (const TagLib::ID3v2::Frame* frame : id3v2->frameList("APIC")) {
    auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
    frontCover = frontCover ||
                 (picture && picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  }
  // The additions' front cover, for a source without one.
  SourcePicture cover;
  if (!request.additions.coverData.empty() && !frontCover) {
    cover.mimeType = request.additions.coverMimeType;
    cover.data = request.additions.coverData;
    pictures.push_back(&cover);
  }
  const uint64_t otherBytes = id3v2->render().size();
  AddPictures(*id3v2, PicturesThatFit(pictures, otherBytes, request.notes));
  if (request.options.version == Id3v2Version::k4) {
    return mpeg.save(TagLib::MPEG::File::AllTags, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                     TagLib::File::DoNotDuplicate);
  }
  const std::string sortFrames = PrepareFor23(*id3v2);
  if (!mpeg.save(TagLib::MPEG::File::AllTags, TagLib::File::StripOthers, TagLib::ID3v2::v3,
                 TagLib::File::DoNotDuplicate))
    return false;
  return AddRawFrames23(stream, sortFrames);
}

TagCopy WriteTags(const String& target, const WriteRequest& request) {
  DiskFile file;
  if (file.openW(target.TextW(), DiskFile::OpenExisting) != FileError::kSuccess)
    return TagCopy::kFailed;
  CheckedStream stream(file, target);
  bool saved = false;
  const bool copyTag = !request.source.id3v2.empty();
  {
    std::unique_ptr<TagLib::MPEG::File> mpeg(
        new TagLib::MPEG::File(&stream, TagLib::ID3v2::FrameFactory::instance(), true,
                               TagLib::AudioProperties::Accurate));
    // TagLib takes any file for MPEG data; an MP3 file has an audio frame.
    if (!mpeg->isValid() || mpeg->firstFrameOffset() < 0) return TagCopy::kFailed;
    // A file tagged before (a tag rewritten) loses its old tags first.
    if (mpeg->hasID3v2Tag() || mpeg->hasID3v1Tag() || mpeg->hasAPETag() || copyTag) {
      if (mpeg->hasID3v2Tag() || mpeg->hasID3v1Tag() || mpeg->hasAPETag())
        mpeg->strip(TagLib::MPEG::File::AllTags);
      mpeg.reset();
      if (copyTag) {
        const std::string& bytes = request.source.id3v2;
        stream.insert(TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())),
                      0, 0);
      }
      if (stream.failed()) return TagCopy::kTargetDamaged;
      mpeg.reset(new TagLib::MPEG::File(&stream, TagLib::ID3v2::FrameFactory::instance(), true,
                                        TagLib::AudioProperties::Accurate));
      if (!mpeg->isValid()) return TagCopy::kTargetDamaged;
    }
    saved = SaveMpeg(*mpeg, stream, request, copyTag);
  }
  if (saved && !stream.failed()) return TagCopy::kCopied;
  return stream.wrote() ? TagCopy::kTargetDamaged : TagCopy::kFailed;
}

}  // namespace

std::vector<const SourcePicture*> PicturesThatFit(const std::vector<const SourcePicture*>& all,
                                                  uint64_t otherBytes,
                                                  std::vector<std::string>& notes,
                                                  uint64_t limit) {
  std::vector<const SourcePicture*> kept = all;
  uint64_t total = otherBytes + kTagReserve;
  for (const SourcePicture* picture : kept) total += PictureFrameBytes(*picture);
  while (total > limit && !kept.empty()) {
    auto largest = std::max_element(kept.begin(), kept.end(),
                                    [](const SourcePicture* a, const SourcePicture* b) {
                                      return a->data.size() < b->data.size();
                                    });
    const size_t number = static_cast<size_t>(
        std::find(all.begin(), all.end(), *largest) - all.begin() + 1);
    const String size = SizeTextA(static_cast<int64_t>((*largest)->data.size()));
    notes.push_back("Left out picture " + std::to_string(number) + " (" + size.TextA() +
                    "): the tag would pass ID3v2's limit of 256 MB.");
    total -= PictureFrameBytes(**largest);
    kept.erase(largest);
  }
  return kept;
}

bool ReadSourceTags(const String& source, SourceTags& tags) {
  if (HasExtension(source, u"wav")) return ReadWavTags(source, tags);
  return ReadFlacTags(source, tags);
}

TagCopy WriteSourceTags(const SourceTags& source, const String& target,
                        const TagOptions& options, const TagAdditions& additions,
                        std::vector<std::string>* notes) {
  std::vector<std::string> lines = source.notes;
  TagCopy result = TagCopy::kFailed;
  try {
    SilenceTagLib();
    ReadTags read;
    ReadFields(source, read, lines);
    result = TagCopy::kTargetDamaged;
    result = WriteTags(target, {source, read, options, additions, lines});
  } catch (...) {
    // Thrown while the target was open: it may be written in part.
  }
  if (notes != nullptr) *notes = std::move(lines);
  return result;
}

TagCopy CopyTags(const String& source, const String& target, const TagOptions& options,
                 const TagAdditions& additions, std::vector<std::string>* notes) {
  SourceTags tags;
  if (!source.IsEmpty() && !ReadSourceTags(source, tags)) {
    if (notes != nullptr) notes->clear();
    return TagCopy::kFailed;
  }
  return WriteSourceTags(tags, target, options, additions, notes);
}
