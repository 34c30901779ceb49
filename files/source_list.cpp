/*
 * Turns the raw bytes of a list into the source files that one run converts. ReadListBytes loads
 * the bytes; ReadSourceList cuts them into entries, makes each a full path with ResolveListEntry
 * and keeps those that fall in the run's share, exist and were not taken before. The share comes
 * from a hash of the path relative to the base folder, so runs that split one list must agree on
 * that folder and on the number of shares.
 */
#include "files/source_list.h"

#include <string>
#include <unordered_set>

#include "core/digest.h"
#include "files/file_ops.h"
#include "files/partial_name.h"
#include "files/path.h"
#include "files/path_text.h"
#include "platform/file.h"
#include "platform/file_status.h"

namespace {

// Appends what remains of file to bytes; false on a read error.
bool ReadToEnd(platform::FileHandle file, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    int64_t got = platform::ReadFileBytes(file, buffer, sizeof buffer);
    // What was read before the error stays in bytes, so a caller must look at the result before
    // using them.
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

String ResolveListEntry(const String& entry, const String& base) {
  String joined = IsAbsolutePath(entry) ? entry : JoinPathW(base, entry);
  std::u16string text(joined.TextW(), joined.CountW());
  const char16_t sep = SeparatorOf(kNativePathStyle);
  const std::u16string dot{sep, u'.', sep};
  // Erasing two units drops the first separator and the dot and leaves the second separator, so
  // "/m/././a.wav" becomes "/m/./a.wav" and then "/m/a.wav".
  for (size_t at; (at = text.find(dot)) != std::u16string::npos;) text.erase(at, 2);
  if (text.size() > 2 && text[text.size() - 1] == u'.' && text[text.size() - 2] == sep)
    text.resize(text.size() - 2);
  String path;
  path.AppendW(text.data(), static_cast<int32_t>(text.size()));
  NormalizeDots(path);
  return path;
}

bool ReadListBytes(const String& path, std::string& bytes) {
  bytes.clear();
  if (path.EqualsW(u"-")) return ReadToEnd(platform::StandardInput(), bytes);
  platform::FileHandle file = OpenSharedForReading(path);
  if (file == platform::kNoFile) return false;
  bool read = ReadToEnd(file, bytes);
  platform::CloseFile(file);
  return read;
}

int32_t ShareOf(const String& relativePath, int32_t shares) {
  // Also keeps a count of 0 away from the modulo below.
  if (shares <= 1) return 0;
  String bytes = PathUtf8(relativePath);
  Digest64 hash;
  hash.Add(bytes.data, static_cast<size_t>(bytes.length));
  return static_cast<int32_t>(hash.value() % static_cast<uint64_t>(shares));
}

String RelativeSourcePath(const String& source, const String& folder) {
  String below = PathBelow(source, folder);
  return below.IsEmpty() ? NameOf(source) : below;
}

bool InShare(const String& source, const String& folder, SourceShare share) {
  return share.shares <= 1 ||
         ShareOf(RelativeSourcePath(source, folder), share.shares) == share.share;
}

void ReadSourceList(const std::string& bytes, const String& baseFolder, SourceShare share,
                    FileNameList& files, String& problems,
                    std::vector<platform::FileStatus>* statuses, FoldersByName* outside) {
  files.Clear();
  if (statuses != nullptr) statuses->clear();
  if (outside != nullptr) outside->clear();
  // A single NUL anywhere switches the whole list, and line breaks are then part of the names.
  const char separator = bytes.find('\0') != std::string::npos ? '\0' : '\n';
  std::unordered_set<std::u16string> taken;
  int32_t entry = 0;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find(separator, start);
    if (end == std::string::npos) end = bytes.size();
    size_t length = end - start;
    if (separator == '\n' && length > 0 && bytes[end - 1] == '\r') --length;
    const char* text = bytes.data() + start;
    // Moved on before the checks below, so that an entry they skip cannot be read again.
    start = end + 1;
    ++entry;
    if (length == 0) continue;
    String path = ResolveListEntry(PathFromUtf8(text, static_cast<int32_t>(length)), baseFolder);
    // Done before the share test, since other runs' entries belong in outside as well.
    if (outside != nullptr && PathBelow(path, baseFolder).IsEmpty()) {
      const String name = NameOf(path);
      (*outside)[std::u16string(name.TextW(), name.CountW())].push_back(ParentFolder(path));
    }
    // The hidden files that runs write beside their MP3s are no one's sources (a list made by
    // find while another run works may name them).
    if (!InShare(path, baseFolder, share) || IsPartialOutputName(NameOf(path))) continue;
    String where;
    where.AppendFormatW(separator == '\n' ? u"on line %d " : u"in entry %d ", entry);
    // One status query per entry: a list of many sources is checked at the cost of a walk.
    platform::FileStatus status;
    // A missing file never enters taken, so naming it twice gives two "does not exist" lines.
    // Repeats are found by the resolved text alone: "./a.wav" repeats "a.wav", but two links to
    // one file are two sources.
    if (!platform::StatusOfPath(PathUtf8(path).TextA(), &status)) {
      problems.AppendListW(u"The file \"", path.TextW(), u"\" ", where.TextW(),
                           u"does not exist.\r\n");
    } else if (!taken.insert(std::u16string(path.TextW(), path.CountW())).second) {
      problems.AppendListW(u"The file \"", path.TextW(), u"\" ", where.TextW(),
                           u"occurs more than once.\r\n");
    } else {
      files.AddCopy(path);
      if (statuses != nullptr) statuses->push_back(status);
    }
  }
}
