#include "encoder/temporary_target.h"

#include "files/file_error.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "files/path_text.h"
#include "platform/file.h"
#include "platform/process.h"

namespace {

// Other encodes (another process, or another file of this one) may be writing beside the same
// target; each takes the first free name.
constexpr int32_t kNameTries = 100;

// The temporary name for target and a try number: /m/a.mp3 gives /m/.a.mp3.partial.mp3, then
// /m/.a.mp3.partial-2.mp3 and so on. It hides as a dot-file and keeps the ".mp3" ending by
// which the tag library tells the file's type.
String TemporaryName(const String& target, int32_t attempt) {
  String name(u".");
  name.AppendW(NameOf(target));
  name.AppendW(u".partial");
  if (attempt > 1) {
    name.AppendCharW(u'-');
    name.AppendW(String::FromInt64W(attempt));
  }
  name.AppendW(u".mp3");
  return JoinPathW(FolderOf(target), name);
}

}  // namespace

bool TemporaryTarget::Create(const String& target, DiskFile& file) {
  Discard();
  held_.close();
  // An existing target is opened for writing as the encode used to, without emptying it: one
  // that is read-only or held by another writer is refused before anything is written.
  int32_t held = held_.openW(target.TextW(), DiskFile::OpenExisting);
  if (held != FileError::kSuccess && held != FileError::kNotFound) return false;
  for (int32_t attempt = 1; attempt <= kNameTries; ++attempt) {
    String name = TemporaryName(target, attempt);
    int32_t result = file.openW(name.TextW(), DiskFile::CreateNew);
    if (result == FileError::kExists) continue;
    if (result != FileError::kSuccess) break;
    target_ = target;
    temporary_.MoveFrom(name);
    slot_ = AddPartialOutputFile(PathUtf8(temporary_).TextA());
    return true;
  }
  held_.close();
  return false;
}

bool TemporaryTarget::Commit() {
  if (temporary_.IsEmpty()) return false;
  // Where an open file cannot be replaced, the target is let go just before.
  if (!platform::kReplacesOpenFiles) held_.close();
  bool replaced = ReplaceFileWith(target_, temporary_);
  if (!replaced) return Discard(), false;
  RemovePartialOutputSlot(slot_);
  slot_ = -1;
  temporary_.Clear();
  held_.close();
  return true;
}

void TemporaryTarget::Discard() {
  if (!temporary_.IsEmpty()) RemoveFile(temporary_, 0);
  RemovePartialOutputSlot(slot_);
  slot_ = -1;
  temporary_.Clear();
  held_.close();
}
