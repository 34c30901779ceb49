// The bytes of a file as the analysis reads them: through one bounded window that is refilled
// where the reader needs it, so that a file of any size is read in a fixed amount of memory.
// The bytes come from an open file or from memory. A file larger than the window is mapped in
// views of up to mapBytes where the system allows it (no copy of the bytes; the pages of one
// view at a time are resident), otherwise read into the window; one thread reads a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/string.h"
#include "files/disk_file.h"
#include "platform/file_mapping.h"

class FileWindow {
 public:
  // Window bytes unless a single request asks for more.
  static constexpr int32_t kDefaultWindow = 1 << 20;
  // Bytes of one mapped view unless a single request asks for more.
  static constexpr int32_t kDefaultView = 8 << 20;

  // Results beyond the FileError codes (files/file_error.h).
  static constexpr int32_t kNotRegular = 100;  // a folder, FIFO, socket or device
  static constexpr int32_t kChanged = 101;     // the file changed while it was read
  static constexpr int32_t kReadFailed = 102;  // the system failed a read
  // The message of a FileError code or of one of the codes above.
  static const char* Message(int32_t result);

  // A mapBytes of 0 reads every file into the window.
  explicit FileWindow(int32_t windowBytes = kDefaultWindow, int32_t mapBytes = kDefaultView);
  ~FileWindow();
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  // Opens the file at path for reading; a FileError code, or kNotRegular: anything that is
  // not a regular file is refused without being read (a FIFO would block, a device never end).
  int32_t open(const String& path);
  // Reads size bytes at data instead of a file; they must outlive the window.
  void openMemory(const char* data, int64_t size);

  int64_t size() const { return size_; }
  // The n bytes at offset, valid until the next call; null when they are not all inside the
  // file, or when the file could not be read there (failed() then tells).
  const uint8_t* bytesAt(int64_t offset, int32_t n);
  // Copies n bytes at offset to out; false, out untouched, as bytesAt.
  bool readAt(void* out, int32_t n, int64_t offset);
  // The bytes the window holds from offset on, without reading any: how many (0 when it holds
  // none there, or reading failed) and, in bytes, where they are; valid until the next call.
  int64_t held(int64_t offset, const uint8_t*& bytes) const {
    if (offset < start_ || offset - start_ >= filled_ || failed()) return 0;
    bytes = data_ + (offset - start_);
    return start_ + filled_ - offset;
  }
  // The offset of the first byte value at or after from; -1 when there is none.
  int64_t find(uint8_t value, int64_t from);

  // True once a read failed or came up short of the size the file had at open, and once the
  // file's size or modification time differ from those at open (checked by unchanged()).
  // A read of a mapped page past the end of a file shortened meanwhile counts the same.
  bool failed() const { return result() != 0; }
  // 0, or why reading failed: kChanged, kReadFailed.
  int32_t result() const;
  // Asks the system again whether the file is as it was at open; false marks the read failed.
  bool unchanged();

  // Work over the bytes of [from, to) of a mapped file beside its reader: `threads` helper
  // threads read the range in pieces of pieceBytes (numbered from 0) a few pieces ahead of the
  // reader and call work over each piece, several pieces at once (empty work: they read a
  // byte of every cache line), which maps the pages the reader's reads then find mapped.
  // False, nothing started, when the file is not read through mapped views (bytes in memory,
  // a small file, a system without them) or the range is empty.
  using PieceWork = std::function<void(int64_t piece, const uint8_t* bytes, int64_t n)>;
  // The readers' choice for a large file: a read-ahead for at least kReadAheadBytes, in pieces
  // of kReadAheadPiece.
  static constexpr int64_t kReadAheadBytes = 8 << 20;
  static constexpr int64_t kReadAheadPiece = 2 << 20;
  bool startReadAhead(int64_t from, int64_t to, int64_t pieceBytes, int32_t threads,
                      PieceWork work);
  // Ends the read-ahead once work has run over every piece and the helpers have ended (the
  // reader need not have come to them). True when work ran over every piece, on bytes that
  // read as the file's; false marks the file changed.
  bool finishReadAhead();

 private:
  // Makes the window hold [offset, offset + n); false on a short or failed read.
  bool load(int64_t offset, int32_t n);
  // load() through a mapped view; false when the system cannot map it.
  bool loadView(int64_t offset, int32_t n);

  class ReadAhead;
  // Makes the read-ahead's view that holds [offset, offset + n) the window's.
  bool loadAhead(int64_t offset, int32_t n);

  std::unique_ptr<ReadAhead> ahead_;
  DiskFile file_;
  const char* memory_ = nullptr;
  int64_t size_ = 0;
  int64_t modifiedNanos_ = 0;
  int32_t result_ = 0;
  int32_t capacity_;
  int32_t mapBytes_;
  bool mapFile_ = false;  // views of the file instead of reads
  platform::FileMapping mapping_;
  const uint8_t* data_ = nullptr;  // the window's bytes: in buffer_ or in the mapped view
  uint8_t* buffer_ = nullptr;
  int32_t allocated_ = 0;
  int64_t start_ = 0;   // file offset of data_[0]
  int32_t filled_ = 0;  // bytes of the window that hold file bytes
};
