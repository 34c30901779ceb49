#include "files/file_spec.h"

#include <deque>
#include <string_view>
#include <unordered_set>

#include "files/file_finder.h"
#include "files/file_ops.h"
#include "files/partial_name.h"
#include "files/path.h"
#include "platform/file.h"
#include "platform/stop_request.h"

namespace {

constexpr PathStyle kStyle = kNativePathStyle;
constexpr bool kWindows = kStyle == PathStyle::kWindows;
constexpr char16_t kSeparator = SeparatorOf(kStyle);

bool IsBlank(char16_t ch) {
  return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

bool HasNonBlank(const String& text) {
  const char16_t* p = text.TextW();
  for (int32_t i = 0; i < text.CountW(); i++) {
    if (!IsBlank(p[i])) return true;
  }
  return false;
}

bool HasWildcard(const String& text) {
  return text.ContainsCharW(u'*') || text.ContainsCharW(u'?');
}

// The position of the first ";" outside double quotes, or the end of the line.
int32_t ListEnd(const String& line) {
  bool quoted = false;
  for (int32_t i = 0; i < line.CountW(); i++) {
    char16_t ch = line.CharAtW(i);
    if (ch == u'"') quoted = !quoted;
    if (ch == u';' && !quoted) return i;
  }
  return line.CountW();
}

// True when the "/" at i begins a " /s" suffix that ends the name before end (only blanks
// follow): that "/" is the subfolder switch, not a separator.
bool IsSubfolderSwitch(const String& line, int32_t i, int32_t end) {
  if (kWindows || i < 1 || line.CharAtW(i - 1) != u' ') return false;
  if ((line.CharAtW(i + 1) | 0x20) != u's') return false;
  for (int32_t j = i + 2; j < end; j++) {
    if (!IsBlank(line.CharAtW(j))) return false;
  }
  return true;
}

// The position of the last separator before end; on Windows, else the first ":" before end.
int32_t FolderEnd(const String& line, int32_t end) {
  for (int32_t i = end - 1; i >= 0; i--) {
    if (line.CharAtW(i) == kSeparator && !IsSubfolderSwitch(line, i, end)) return i;
  }
  if (kWindows) {
    for (int32_t i = 0; i < end; i++) {
      if (line.CharAtW(i) == u':') return i;
    }
  }
  return -1;
}

// Cuts the folder part (everything up to the last separator before the first unquoted ";")
// off the front of line; empty when there is none.
String TakeFolderPart(String& line) {
  String folder;
  int32_t k = FolderEnd(line, ListEnd(line));
  if (k <= 0) return folder;
  line.ExtractW(folder, 0, k + 1);
  int32_t n = folder.CountW();
  if (n > 1 && folder.CharAtW(n - 1) == kSeparator && !(kWindows && folder.CharAtW(n - 2) == u':'))
    folder.DropTailW(1);
  // A first name written in quotes with its folder ("/m/a b.wav";c.wav): the opening quote
  // goes back to the name, so that the name is unquoted like the others.
  if (folder.CharAtW(0) == u'"' && folder.FindCharW(u'"', 1) < 0) {
    folder.DropHeadW(1);
    line.InsertCharW(u'"', 0);
  }
  return folder;
}

class Expansion {
 public:
  Expansion(FileNameList& files, String& problems, FileNameList* searchFolders,
            const FoundFileHook& found)
      : files_(files), problems_(problems), searchFolders_(searchFolders), found_(found) {}

  void ExpandLine(String line, const String& defaultFolder, int32_t number, bool lastLine);

 private:
  void ExpandPiece(String piece, const String& lineFolder, bool subfolders);
  // Returns the folder searched from.
  String Scan(String pattern, bool subfolders, FileNameList& results);
  void ScanFolder(const String& folder, const String& name, bool subfolders, FileNameList& results);
  void Take(FileNameList& results, const String& searchFolder);
  void AppendNote();

  FileNameList& files_;
  String& problems_;
  FileNameList* searchFolders_;
  const FoundFileHook& found_;
  String searchFolder_;  // of the piece being scanned
  // The paths taken so far, as views of the taken names themselves (which stay unchanged while
  // the expansion runs); in the Windows build, of lower-cased copies kept beside them.
  std::unordered_set<std::u16string_view> seen_;
  std::deque<String> loweredKeys_;
  int32_t line_ = 1;
  bool note_ = false;
};

void Expansion::AppendNote() {
  if (note_) problems_.AppendFormatW(u"on line %d ", line_);
}

void Expansion::ExpandLine(String line, const String& defaultFolder, int32_t number,
                           bool lastLine) {
  line_ = number;
  note_ = number > 1 || !lastLine;
  line.TrimLeftW();
  line.TrimRightW();
  bool subfolders = line.RemoveSuffixW(u" /s");
  ExpandEnvironment(line);
  String folderText = TakeFolderPart(line);
  String lineFolder = defaultFolder;
  if (HasNonBlank(folderText)) {
    lineFolder.MoveFrom(folderText);
    MakeAbsolute(lineFolder, defaultFolder);  // one that cannot be resolved stays as written
  }
  while (!line.IsEmpty() && !platform::StopRequested()) {
    String piece;
    line.SplitAtCharW(piece, u';');
    if (!piece.IsEmpty()) ExpandPiece(piece, lineFolder, subfolders);
  }
}

void Expansion::ExpandPiece(String piece, const String& lineFolder, bool subfolders) {
  piece.TrimUnquoteW();
  if (lineFolder.IsEmpty() && !IsAbsolutePath(piece)) {
    problems_.AppendListW(u"The file specification \"", piece.TextW(), u"\" ");
    AppendNote();
    problems_.AppendW(u"is not an absolute path.  Please include the drive and directory.\r\n");
    return;
  }
  MakeAbsolute(piece, lineFolder);
  FileNameList results;
  String searchFolder = Scan(piece, subfolders, results);
  if (platform::StopRequested()) return;  // a walk cut short proves nothing about the piece
  if (results.count > 0) {
    Take(results, searchFolder);
    return;
  }
  bool wildcard = HasWildcard(piece);
  problems_.AppendW(piece.EndsWithW(&kSeparator, 1) ? u"The folder" : u"The file");
  if (wildcard) problems_.AppendW(u" specification");
  problems_.AppendListW(u" \"", piece.TextW(), u"\" ");
  AppendNote();
  problems_.AppendW(wildcard ? u"does not match any files.\r\n" : u"does not exist.\r\n");
}

String Expansion::Scan(String pattern, bool subfolders, FileNameList& results) {
  if (pattern.RemoveSuffixNoCaseW(u" /s")) subfolders = true;
  pattern.RemoveLastCharW(kSeparator);
  NormalizeDots(pattern);
  String folder = FolderOf(pattern);
  searchFolder_ = folder;
  ScanFolder(folder, NameOf(pattern), subfolders, results);
  return folder;
}

// The files of folder matching name, then, depth-first, those of every subfolder. One listing
// of the folder gives both.
void Expansion::ScanFolder(const String& folder, const String& name, bool subfolders,
                           FileNameList& results) {
  FileFinder finder(/*utcTimes=*/true);
  finder.setNamesOnly(true);  // names and kinds are all the expansion needs
  finder.setWithFolders(subfolders);
  FileNameList children;
  FileInfoW entry;
  // A wildcard never finds the hidden files that runs write beside their MP3s (the partial MP3,
  // a FLAC source's intermediate file): they are no one's sources.
  const bool wildcard = HasWildcard(name);
  for (bool found = finder.findFirst(JoinPathW(folder, name), entry);
       found && !platform::StopRequested(); found = finder.findNext(entry)) {
    if (!entry.isFolder()) {
      if (wildcard && IsPartialOutputName(entry.name)) continue;
      String path = JoinPathW(folder, entry.name);
      if (found_) found_(path, searchFolder_);
      results.AddNew()->MoveFrom(path);
    } else if (subfolders && !(entry.attributes & platform::kAttributeLink)) {
      // Linked folders are not entered: a link back up the tree would never end the walk.
      children.AddCopy(entry.name);
    }
  }
  finder.close();
  if (!subfolders) return;
  for (const String& child : children) {
    if (platform::StopRequested()) return;
    ScanFolder(JoinPathW(folder, child), name, subfolders, results);
  }
}

// Appends the results to the list, reporting the ones already in it.
void Expansion::Take(FileNameList& results, const String& searchFolder) {
  while (String* path = results.DetachFirst()) {
    const String* keyText = path;
    if (kWindows) {
      loweredKeys_.push_back(*path);
      loweredKeys_.back().ToLowerW();
      keyText = &loweredKeys_.back();
    }
    if (!seen_.insert(std::u16string_view(keyText->TextW(), keyText->CountW())).second) {
      problems_.AppendListW(u"The file \"", path->TextW(), u"\" occurs more than once.\r\n");
      if (kWindows) loweredKeys_.pop_back();
      delete path;
      continue;
    }
    files_.AddOwned(path);
    if (searchFolders_ != nullptr) searchFolders_->AddCopy(searchFolder);
  }
}

}  // namespace

void ExpandFileSpec(const String& spec, FileNameList& files, String defaultFolder, String& problems,
                    FileNameList* searchFolders, const FoundFileHook& found) {
  if (!defaultFolder.IsEmpty() && !FolderExists(defaultFolder)) {
    problems.AppendListW(u"The default path \"", defaultFolder.TextW(), u"\" does not exist.\r\n");
  }
  files.Clear();
  if (searchFolders != nullptr) searchFolders->Clear();
  if (defaultFolder.IsEmpty()) {
    defaultFolder = CurrentFolder();
  } else {
    MakeAbsolute(defaultFolder, CurrentFolder());
  }
  Expansion expansion(files, problems, searchFolders, found);
  String rest = spec;
  String line;
  for (int32_t number = 1; !rest.IsEmpty() && !platform::StopRequested(); number++) {
    rest.TakeLineW(line);
    expansion.ExpandLine(line, defaultFolder, number, /*lastLine=*/!HasNonBlank(rest));
  }
}
