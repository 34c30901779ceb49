// DiskFile: a handle on one disk file, readable and writable as a byte stream. Failures are
// reported as FileError codes (open) or false, with a short text kept in errorText().
#pragma once

#include <cstdint>

#include "core/string.h"
#include "files/streams.h"
#include "platform/file.h"

// Attribute and flag words handed to the system when a file is opened or created.
constexpr uint32_t kFileAttributeReadOnly = 0x1;
constexpr uint32_t kFileAttributeFolder = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kFileFlagSequentialScan = 0x08000000;

class DiskFile : public InputStream, public OutputStream {
 public:
  // Open option bits. Bits 0-1 are the creation mode.
  static constexpr uint32_t OpenAlways = 0;    // open, or create when missing
  static constexpr uint32_t OpenExisting = 1;  // fail when missing
  static constexpr uint32_t CreateNew = 2;     // fail when it exists
  static constexpr uint32_t CreateAlways = 3;  // create or empty
  static constexpr uint32_t NoRead = 0x8;
  static constexpr uint32_t NoWrite = 0x10;
  static constexpr uint32_t FatalOnFailure = 0x20;  // a failed open ends the program
  static constexpr uint32_t RetryOnce = 0x40;       // the first failure is retried after 150 ms
  static constexpr uint32_t ShareRead = 0x100;      // others may read meanwhile
  static constexpr uint32_t ShareWrite = 0x200;     // others may write meanwhile
  static constexpr uint32_t SeekToEnd = 0x400;
  static constexpr uint32_t CloseAfterOpen = 0x800;  // existence and access probes
  static constexpr uint32_t NoSharingRetry = 0x1000;
  static constexpr uint32_t WidePath = 0x2000;  // the path is 16-bit text

  // Bytes handed to the system per write call.
  static constexpr int32_t kWritePiece = 1048576;

  DiskFile() = default;
  ~DiskFile() override { close(); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // Opens path and returns a FileError code (0: success). path is 8-bit text ("|" first marks
  // UTF-8) unless flags hold WidePath, when it is 16-bit text. A file held by another opener is
  // tried again five times 100 ms apart unless NoSharingRetry is given.
  int32_t open(const char* path, uint32_t flags, uint32_t attributes = kFileAttributeNormal);
  int32_t open(const char16_t* path, uint32_t flags, uint32_t attributes = kFileAttributeNormal) {
    return openW(path, flags, attributes);
  }
  int32_t openW(const char16_t* path, uint32_t flags, uint32_t attributes = kFileAttributeNormal);
  // Closes the file; the paths and errorText stay. Closing a closed file does nothing.
  void close();

  bool isOpen() const { return handle_ != platform::kNoFile; }
  // The system's handle, for what the stream operations do not cover (mapping the file).
  platform::FileHandle handle() const { return handle_; }
  bool canRead() const { return canRead_; }
  bool canWrite() const { return canWrite_; }
  // The path as 8-bit text ("|" and UTF-8 when it is not plain ASCII) and as 16-bit text.
  const String& pathA() const { return pathA_; }
  const String& pathW() const { return pathW_; }
  // The text of the latest failure; successful operations leave it alone.
  const String& errorText() const { return errorText_; }

  bool read(void* buffer, int32_t n) override;
  int32_t readSome(void* buffer, int32_t n) override;
  bool skip(int32_t delta) override;
  int32_t tell() override;
  bool seek(int32_t offset) override;
  bool seekFromEnd(int32_t offset) override;
  bool hasMore() override;
  // Writes in pieces of at most kWritePiece bytes; a failed piece ends the write.
  bool write(const void* buffer, int32_t n) override;

  // The size in bytes; -1 without a file or when it does not fit 32 bits. The position stays.
  int32_t size();
  // The size in bytes as 64 bits; -1 without a file or on failure.
  int64_t size64();
  // Makes the file end at the position; needs write access.
  bool truncate();
  // Has the system write its buffers for the file to the disk.
  bool flush();
  // The whole file into out (emptied for an empty file).
  bool readAll(String& out);

 private:
  int32_t openPath(uint32_t flags, uint32_t attributes);
  int32_t failOpen(int32_t code, uint32_t flags);
  bool fail(const char* text);
  bool failWithSystemError();
  bool seekTo(int64_t offset, platform::SeekFrom from);

  platform::FileHandle handle_ = platform::kNoFile;
  String pathA_;
  String pathW_;
  String errorText_;
  bool canRead_ = false;
  bool canWrite_ = false;
};
