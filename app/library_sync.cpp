#include "app/library_sync.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <functional>
#include <string>

#include "app/console_writers.h"
#include "app/flac_step.h"
#include "app/library_tags.h"
#include "core/ordered_run.h"
#include "encoder/temporary_target.h"
#include "files/disk_file.h"
#include "files/file_error.h"
#include "files/file_ops.h"
#include "files/file_spec.h"
#include "files/path.h"
#include "files/path_text.h"
#include "platform/file_status.h"
#include "platform/system_error.h"

namespace {

std::u16string Key(const String& text) {
  return std::u16string(text.TextW(), text.CountW());
}

// A view of the text, for keys into texts that stay in place meanwhile.
std::u16string_view View(const String& text) {
  return std::u16string_view(text.TextW(), static_cast<size_t>(text.CountW()));
}

// The folder picture of each source folder, looked up once (by whichever thread asks first;
// the others wait for its answer).
class FolderPictures {
 public:
  FolderPicture Of(const String& folder) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto [place, added] = pictures_.try_emplace(Key(folder));
    Entry& entry = place->second;
    if (added) {
      lock.unlock();
      FolderPicture found = FindFolderPicture(folder);
      lock.lock();
      entry.picture = std::move(found);
      entry.known = true;
      known_.notify_all();
    }
    known_.wait(lock, [&] { return entry.known; });
    return entry.picture;
  }

 private:
  struct Entry {
    FolderPicture picture;
    bool known = false;
  };
  std::mutex mutex_;
  std::condition_variable known_;
  std::unordered_map<std::u16string, Entry> pictures_;  // elements stay in place as it grows
};

// Whether the system says there is no file at path (not: it cannot tell).
bool Missing(const String& path) {
  platform::FileStatus status;
  if (platform::StatusOfPath(PathUtf8(path).TextA(), &status)) return false;
  const platform::ErrorKind why = platform::ClassifyError(platform::LastSystemError());
  return why == platform::ErrorKind::kFileNotFound || why == platform::ErrorKind::kPathNotFound;
}

// Whether the recorded source of an MP3 is gone: no source of the run has its path, and the
// system says there is no such file below any folder searched (nor, for one recorded by its
// name alone, in a folder outside that has a source of that name). A source the system cannot
// tell about (a folder that cannot be read, a failing disk or network) is not gone.
bool SourceGone(const SourceRecord& record, const std::unordered_set<std::u16string_view>& planned,
                const Vector<String>& searchFolders, const FoldersByName& outside) {
  if (planned.count(View(record.path)) != 0) return false;
  for (const String& folder : searchFolders) {
    if (!Missing(JoinPathW(folder, record.path))) return false;
  }
  const auto elsewhere = outside.find(Key(record.path));
  if (elsewhere != outside.end()) {
    for (const String& folder : elsewhere->second) {
      if (!Missing(JoinPathW(folder, record.path))) return false;
    }
  }
  return true;
}

bool ModifiedTime(const String& path, int64_t& time) {
  platform::FileStatus status;
  if (!platform::StatusOfPath(PathUtf8(path).TextA(), &status)) return false;
  time = status.modifiedNanos;
  return true;
}

// The decision for a source whose target holds an MP3 with a record.
SyncAction DecideRecorded(const SyncSource& source, const SourceRecord& record, bool flac,
                          SourceFacts& facts, const std::string& tags,
                          const SyncSettings& settings) {
  if (record.settings != settings.settingsText) return SyncAction::kConvert;
  bool sameAudio;
  if (flac) {
    // A stream without an MD5 signature is taken for unchanged while its size is.
    sameAudio = facts.audio.empty() ? record.audio.compare(0, 4, "pcm:") == 0 &&
                                          record.size == facts.size
                                    : facts.audio == record.audio;
  } else if (facts.size == record.size && facts.time == record.time) {
    sameAudio = true;
  } else {
    // A WAV file touched or rewritten: its PCM tells.
    SourceFacts read;
    sameAudio = ReadSourceFacts(*source.source, false, true, read) && read.audio == record.audio;
  }
  if (!sameAudio) return SyncAction::kConvert;
  if (tags != record.tags || !(record.path == *source.relativePath)) return SyncAction::kRetag;
  return SyncAction::kPassOver;
}

constexpr size_t kNone = static_cast<size_t>(-1);

// The files a reader thread takes at a time: consecutive files mostly share a folder.
constexpr int64_t kReadGroup = 32;

bool MoveTo(DiskFile& file, int64_t offset) {
  return platform::SeekFile(file.handle(), offset, platform::SeekFrom::kStart) == offset;
}

}  // namespace

TargetFolderLock::~TargetFolderLock() {
  platform::CloseFile(file_);
}

TargetFolderLock::Result TargetFolderLock::Take(const String& folder, int64_t& holder) {
  holder = 0;
  if (!CreateFolders(folder)) return Result::kFailed;
  platform::OpenRequest request;
  request.read = true;
  request.write = true;
  request.creation = platform::Creation::kOpenAlways;
  const String lock = JoinPathW(folder, String(u".korven-sync.lock"));
  const String owner = JoinPathW(folder, String(u".korven-sync.owner"));
  // The lock file stays: removing it while another run opens it would let two runs lock two
  // files of one name.
  file_ = platform::OpenFileHandle(PathUtf8(lock).TextA(), request);
  if (file_ == platform::kNoFile) {
    String text;
    if (LoadFileW(owner, text) == 0) {
      int64_t value = 0;
      for (int32_t i = 0; i < text.length && text.data[i] >= '0' && text.data[i] <= '9'; ++i)
        value = value * 10 + (text.data[i] - '0');
      holder = value;
    }
    return FileExistsW(lock) ? Result::kHeld : Result::kFailed;
  }
  platform::OpenRequest write;
  write.write = true;
  write.shareRead = true;
  write.shareWrite = true;
  write.creation = platform::Creation::kCreateAlways;
  platform::FileHandle ownerFile = platform::OpenFileHandle(PathUtf8(owner).TextA(), write);
  if (ownerFile != platform::kNoFile) {
    const std::string id = std::to_string(platform::CurrentProcessId()) + "\n";
    platform::WriteFileBytes(ownerFile, id.data(), static_cast<int64_t>(id.size()));
    platform::CloseFile(ownerFile);
  }
  return Result::kTaken;
}

Mirror ReadMirror(const String& targetFolder, int32_t jobs) {
  Mirror mirror;
  FileNameList mp3s;
  String ignored;
  ExpandFileSpec(JoinPathW(targetFolder, String(u"*.mp3 /s")), mp3s, targetFolder, ignored);
  mirror.files.resize(static_cast<size_t>(mp3s.count));
  for (int32_t i = 0; i < mp3s.count; ++i) {
    mirror.files[static_cast<size_t>(i)].mp3 = mp3s.GetAt(i);
    mirror.byPath.emplace(View(mirror.files[static_cast<size_t>(i)].mp3), static_cast<size_t>(i));
  }
  RunInGroups(static_cast<int64_t>(mirror.files.size()), jobs, kReadGroup, [&](int64_t i) {
    MirrorFile& file = mirror.files[static_cast<size_t>(i)];
    file.hasRecord = ReadRecordOf(file.mp3, file.record);
  });
  return mirror;
}

SyncPlan PlanSync(const std::vector<SyncSource>& sources, const Vector<String>& searchFolders,
                  const FoldersByName& outside, Mirror& state, const SyncSettings& settings,
                  int32_t jobs) {
  SyncPlan plan;
  plan.actions.assign(sources.size(), SyncAction::kConvert);
  plan.moveFrom.resize(sources.size());
  plan.sizes.assign(sources.size(), 0);
  std::vector<MirrorFile>& mirror = state.files;
  const std::unordered_map<std::u16string_view, size_t>& byPath = state.byPath;

  std::unordered_set<std::u16string_view> planned;
  std::vector<size_t> atTarget(sources.size(), kNone);
  for (size_t i = 0; i < sources.size(); ++i) {
    planned.insert(View(*sources[i].relativePath));
    auto found = byPath.find(View(*sources[i].target));
    if (found == byPath.end()) continue;
    mirror[found->second].atSource = true;
    atTarget[i] = found->second;
  }
  // The MP3s whose sources are gone, by audio identity, for the moved sources to find.
  std::unordered_multimap<std::string, size_t> gone;
  for (size_t i = 0; i < mirror.size(); ++i) {
    const MirrorFile& file = mirror[i];
    if (file.hasRecord && !file.atSource && SourceGone(file.record, planned, searchFolders, outside))
      gone.emplace(file.record.audio, i);
  }

  // Each source's metadata and its decision, on `jobs` threads; a new source's audio identity
  // only when an MP3 of a source that is gone may hold it.
  FolderPictures pictures;
  std::vector<std::string> newAudio(sources.size());
  RunInGroups(static_cast<int64_t>(sources.size()), jobs, kReadGroup, [&](int64_t index) {
    const size_t i = static_cast<size_t>(index);
    const SyncSource& source = sources[i];
    const bool flac = IsFlacSource(*source.source);
    SourceFacts facts;
    if (!ReadSourceFacts(*source.source, flac, /*withAudio=*/false, facts)) return;
    plan.sizes[i] = facts.size;
    if (atTarget[i] == kNone) {
      if (gone.empty()) return;
      SourceFacts read;
      if (flac)
        newAudio[i] = facts.audio;
      else if (ReadSourceFacts(*source.source, false, true, read))
        newAudio[i] = read.audio;
      return;
    }
    const FolderPicture picture = flac && !facts.hasFrontCover
                                      ? pictures.Of(ParentFolder(*source.source))
                                      : FolderPicture();
    const std::string tags = TagsDigest(facts, picture, settings.tagVersion);
    const MirrorFile& file = mirror[atTarget[i]];
    if (file.hasRecord) {
      plan.actions[i] = DecideRecorded(source, file.record, flac, facts, tags, settings);
    } else {
      // Not ours: replaced only when older than its source, as /update does.
      int64_t mp3Time = 0;
      plan.actions[i] = ModifiedTime(file.mp3, mp3Time) && mp3Time >= facts.time
                            ? SyncAction::kPassOver
                            : SyncAction::kConvert;
    }
  });

  // A new source whose audio an MP3 of a source that is gone holds was renamed: in the order
  // of the sources, each such MP3 taken once.
  for (size_t i = 0; i < sources.size(); ++i) {
    if (newAudio[i].empty()) continue;
    for (auto [first, last] = gone.equal_range(newAudio[i]); first != last; ++first) {
      MirrorFile& file = mirror[first->second];
      if (file.taken || file.record.settings != settings.settingsText) continue;
      file.taken = true;
      plan.actions[i] = SyncAction::kMove;
      plan.moveFrom[i] = file.mp3;
      break;
    }
  }
  // A run without sources (a library not mounted, an empty list) proves nothing gone.
  if (sources.empty()) return plan;
  for (const auto& [audio, index] : gone) {
    if (!mirror[index].taken) plan.removals.push_back(mirror[index].mp3);
  }
  std::sort(plan.removals.begin(), plan.removals.end(),
            [](const String& a, const String& b) { return Key(a) < Key(b); });
  return plan;
}

bool RewriteMp3Tag(const String& from, const String& target, const String& source,
                   const TagOptions& options, const TagAdditions& additions) {
  TemporaryTarget output;
  DiskFile written;
  if (!output.Create(target, written)) return false;
  // The MP3 read is the held target itself when it is rewritten in place.
  DiskFile other;
  DiskFile* input = &output.existingTarget();
  if (!(from == target) || !input->isOpen()) {
    if (other.openW(from.TextW(), DiskFile::OpenExisting | DiskFile::NoWrite | DiskFile::ShareRead |
                                      DiskFile::ShareWrite) != FileError::kSuccess)
      return false;
    input = &other;
  }
  const int64_t size = input->size64();
  unsigned char head[10];
  int64_t begin = 0, end = size;
  if (size < 10 || !MoveTo(*input, 0) || !input->read(head, 10))
    return false;
  if (std::memcmp(head, "ID3", 3) == 0 && !((head[6] | head[7] | head[8] | head[9]) & 0x80)) {
    begin = 10 + ((int64_t{head[6]} << 21) | (head[7] << 14) | (head[8] << 7) | head[9]);
    if (head[5] & 0x10) begin += 10;  // a footer
  }
  unsigned char tail[3];
  if (end - 128 >= begin && MoveTo(*input, end - 128) &&
      input->read(tail, 3) && std::memcmp(tail, "TAG", 3) == 0)
    end -= 128;
  if (begin >= end || !MoveTo(*input, begin)) return false;
  std::string piece(1 << 20, '\0');
  for (int64_t left = end - begin; left > 0;) {
    const int32_t want = static_cast<int32_t>(left < 1 << 20 ? left : 1 << 20);
    if (!input->read(piece.data(), want) || !written.write(piece.data(), want)) return false;
    left -= want;
  }
  written.close();
  other.close();
  if (CopyTags(source, output.path(), options, additions) != TagCopy::kCopied) return false;
  return output.Commit();
}

bool RetagOrMove(const String& source, const String& relativePath, const String& target,
                 const String& moveFrom, const String& targetFolder,
                 const EncoderSettings& encoder, const TagOptions& tags) {
  const String& from = moveFrom.IsEmpty() ? target : moveFrom;
  if (!RefuseLinkOnTheWay(source, target, targetFolder)) return false;
  SourceRecord old;
  ReadRecordOf(from, old);
  TagAdditions additions;
  bool done = MakeLibraryAdditions(source, relativePath, String(), encoder, tags.version,
                                   additions, old.audio) &&
              (moveFrom.IsEmpty() || CreateFolders(ParentFolder(target))) &&
              RewriteMp3Tag(from, target, source, tags, additions);
  if (!done) {
    // A move leaves no folder it made for nothing.
    if (!moveFrom.IsEmpty()) RemoveEmptyFolders(ParentFolder(target), targetFolder);
    WriteListW(u"Failed to rewrite the tag of \"", from.TextW(),
               u"\"; the MP3 stays as it was.\r\n", nullptr);
    return false;
  }
  if (moveFrom.IsEmpty()) {
    WriteListW(u"Retagged: ", target.TextW(), u"\r\n", nullptr);
    return true;
  }
  RemoveFromMirror(moveFrom, targetFolder);
  WriteListW(u"Moved: ", moveFrom.TextW(), u" to ", target.TextW(), u"\r\n", nullptr);
  return true;
}

bool RemoveFromMirror(const String& path, const String& targetFolder) {
  if (!RemoveFile(path, 0)) return false;
  RemoveEmptyFolders(ParentFolder(path), targetFolder);
  return true;
}

void RemoveEmptyFolders(const String& folder, const String& targetFolder) {
  for (String at = folder; !PathBelow(at, targetFolder).IsEmpty(); at = ParentFolder(at)) {
    if (!platform::RemoveEmptyFolder(PathUtf8(at).TextA())) return;
  }
}

String LinkOnTheWay(const String& path, const String& targetFolder) {
  String link;
  for (String at = path; !PathBelow(at, targetFolder).IsEmpty(); at = ParentFolder(at)) {
    if (platform::IsSymbolicLink(PathUtf8(at).TextA())) link = at;
  }
  return link;
}

bool RefuseLinkOnTheWay(const String& source, const String& path, const String& targetFolder) {
  const String link = LinkOnTheWay(path, targetFolder);
  if (link.IsEmpty()) return true;
  WriteLineW(source.TextW());
  WriteListW(u"\"", link.TextW(), u"\" is a symbolic link; the mirror is not written through it.\r\n",
             nullptr);
  return false;
}
