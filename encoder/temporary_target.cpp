#include "encoder/temporary_target.h"

#include "files/file_error.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "files/path_text.h"
#include "platform/file.h"
#include "platform/system_error.h"

namespace {

// Other encodes (another process, or another file of this one) may be writing beside the same
// target; each takes the first free name.
constexpr int32_t kNameTries = 100;

// The bytes a name takes in the file system.
int32_t NameBytes(const String& name) {
  return PathUtf8(name).length;
}

// A short fixed-width digest of a name (FNV-1a), which keeps a shortened name apart from the
// names of other targets.
String NameDigest(const String& name) {
  uint32_t hash = 2166136261u;
  for (int32_t i = 0; i < name.CountW(); ++i) {
    hash ^= name.TextW()[i];
    hash *= 16777619u;
  }
  static const char16_t kDigits[] = u"0123456789abcdef";
  String text;
  for (int shift = 28; shift >= 0; shift -= 4) text.AppendCharW(kDigits[(hash >> shift) & 0xF]);
  return text;
}

// The target with the system's one separator: on Windows "/" separates names as "\\" does.
String WithSystemSeparators(const String& target) {
  if (kNativePathStyle != PathStyle::kWindows) return target;
  String path;
  for (int32_t i = 0; i < target.CountW(); ++i) {
    const char16_t c = target.CharAtW(i);
    path.AppendCharW(c == u'/' ? SeparatorOf(kNativePathStyle) : c);
  }
  return path;
}

}  // namespace

String HiddenPartialName(const String& givenTarget, int32_t attempt, const char16_t* ending) {
  const String target = WithSystemSeparators(givenTarget);
  String suffix(u".partial");
  if (attempt > 1) {
    suffix.AppendCharW(u'-');
    suffix.AppendW(String::FromInt64W(attempt));
  }
  suffix.AppendW(ending);
  const String targetName = NameOf(target);
  String name(u".");
  name.AppendW(targetName);
  name.AppendW(suffix);
  if (NameBytes(name) > platform::kMaxNameBytes) {
    String tail(u"~");
    tail.AppendW(NameDigest(targetName));
    tail.AppendW(suffix);
    String kept = targetName;
    const int32_t room = platform::kMaxNameBytes - 1 - NameBytes(tail);
    while (!kept.IsEmpty() && NameBytes(kept) > room) {
      int32_t count = kept.CountW() - 1;
      // A character outside the basic plane goes whole.
      if (count > 0 && kept.TextW()[count - 1] >= 0xD800 && kept.TextW()[count - 1] < 0xDC00)
        --count;
      kept.KeepRangeW(0, count);
    }
    name = String(u".");
    name.AppendW(kept);
    name.AppendW(tail);
  }
  return JoinPathW(FolderOf(target), name);
}

namespace {

// The temporary MP3 keeps the ".mp3" ending by which the tag library tells the file's type.
String TemporaryName(const String& target, int32_t attempt) {
  return HiddenPartialName(target, attempt, u".mp3");
}

}  // namespace

bool TemporaryTarget::Create(const String& target, DiskFile& file) {
  Discard();
  held_.close();
  // An existing target is opened for writing as the encode used to, without emptying it: one
  // that is read-only or held by another writer is refused before anything is written.
  int32_t held = held_.openW(target.TextW(), DiskFile::OpenExisting);
  if (held != FileError::kSuccess && held != FileError::kNotFound) return false;
  int32_t retries = 0;
  for (int32_t attempt = 1; attempt <= kNameTries; ++attempt) {
    String name = TemporaryName(target, attempt);
    String system = PathUtf8(name);
    // Registered before it is created, so that a forced end in the moment after its creation
    // removes it too; a name that is not taken after all is let go at once.
    registration_ = platform::PartialOutputFile(system.TextA());
    if (platform::PartialOutputEnding()) break;
    int32_t result = file.openW(name.TextW(), DiskFile::CreateNew);
    // A temporary file that no running encode is writing was left by a killed one: it goes,
    // and its name is used.
    if (result == FileError::kExists && platform::RemoveIfAbandoned(system.TextA()))
      result = file.openW(name.TextW(), DiskFile::CreateNew);
    if (result != FileError::kSuccess) registration_ = platform::PartialOutputFile();
    if (result == FileError::kExists) continue;
    if (result != FileError::kSuccess) break;
    mark_ = platform::MarkBeingWritten(system.TextA(), file.handle());
    if (mark_ == platform::kNoFile && platform::ClassifyError(platform::LastSystemError()) ==
                                          platform::ErrorKind::kFileNotFound) {
      // Taken for abandoned by another encode in the moment before the mark: try again.
      registration_ = platform::PartialOutputFile();
      file.close();
      if (++retries < kNameTries) --attempt;
      continue;
    }
    // Hidden where the system has the attribute, as its leading "." hides it elsewhere.
    platform::SetHidden(system.TextA(), true);
    target_ = target;
    temporary_.MoveFrom(name);
    RemoveAbandonedAfter(attempt);
    return true;
  }
  registration_ = platform::PartialOutputFile();
  held_.close();
  return false;
}

void TemporaryTarget::RemoveAbandonedAfter(int32_t attempt) {
  for (int32_t later = attempt + 1; later <= kNameTries; ++later) {
    String name = TemporaryName(target_, later);
    if (!FileExistsW(name)) break;
    platform::RemoveIfAbandoned(PathUtf8(name).TextA());
  }
}

bool TemporaryTarget::Commit() {
  if (temporary_.IsEmpty()) return false;
  // Where an open file cannot be replaced, the target is let go just before.
  if (!platform::kReplacesOpenFiles) held_.close();
  // The whole file reaches the disk before it takes the target's place, and the folder's new
  // entry after, so that a power cut leaves the old MP3 or the new one, never an empty one.
  const String system = PathUtf8(temporary_);
  if (!platform::SetHidden(system.TextA(), false) || !platform::FlushPath(system.TextA()) ||
      !ReplaceFileWith(target_, temporary_)) {
    Discard();
    return false;
  }
  platform::FlushPath(PathUtf8(FolderOf(target_)).TextA());
  registration_ = platform::PartialOutputFile();
  temporary_.Clear();
  Release();
  return true;
}

void TemporaryTarget::Discard() {
  if (!temporary_.IsEmpty()) RemoveFile(temporary_, 0);
  registration_ = platform::PartialOutputFile();
  temporary_.Clear();
  Release();
}

void TemporaryTarget::Release() {
  platform::CloseFile(mark_);
  mark_ = platform::kNoFile;
  held_.close();
}
