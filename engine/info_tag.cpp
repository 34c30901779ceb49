// Writing the final Info/Xing frame with its LAME tag into a finished MP3 file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/engine_stream.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Opens the MP3 file for reading and writing. On Windows the 8-bit path is UTF-8 (or, when it
// is no valid UTF-8, the ANSI code page) and the file is opened by its 16-bit name, which
// reaches every file whatever the code page.
FILE* OpenForUpdate(const char* mp3Path) {
#if defined(_WIN32)
  for (UINT codePage : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int count = MultiByteToWideChar(codePage, flags, mp3Path, -1, nullptr, 0);
    if (count <= 0) continue;
    auto* wide = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * static_cast<size_t>(count)));
    if (wide == nullptr) return nullptr;
    FILE* file = MultiByteToWideChar(codePage, flags, mp3Path, -1, wide, count) == count
                     ? _wfopen(wide, L"r+b")
                     : nullptr;
    std::free(wide);
    return file;
  }
  return nullptr;
#else
  return std::fopen(mp3Path, "r+b");
#endif
}

constexpr size_t kId3v2HeaderBytes = 10;

// The length of an ID3v2 tag at the start of header (10 bytes read), or 0 when none leads.
long Id3v2Length(const unsigned char* header) {
  if (std::memcmp(header, "ID3", 3) != 0) return 0;
  long size = 0;
  for (int i = 6; i < 10; ++i) {
    if (header[i] & 0x80) return 0;  // sizes are synchsafe: seven bits per byte
    size = (size << 7) | header[i];
  }
  const bool hasFooter = (header[5] & 0x10) != 0;
  return static_cast<long>(kId3v2HeaderBytes) + size + (hasFooter ? 10 : 0);
}

// The offset of the placeholder frame: after a leading ID3v2 tag, else 0; -1 when unreadable.
long PlaceholderOffset(FILE* file) {
  unsigned char header[kId3v2HeaderBytes];
  if (std::fread(header, 1, sizeof header, file) != sizeof header) return -1;
  return Id3v2Length(header);
}

// True when the file holds a frame sync at offset, followed by at least frameBytes bytes. It
// reads the placeholder rather than measuring the file, so no offset past the placeholder is
// ever needed (a long, 32 bits on some systems, cannot hold every file size).
bool HoldsFrameAt(FILE* file, long offset, size_t frameBytes) {
  unsigned char placeholder[kMaxInfoFrameBytes];
  if (frameBytes < 2 || frameBytes > sizeof placeholder) return false;
  if (std::fseek(file, offset, SEEK_SET) != 0) return false;
  if (std::fread(placeholder, 1, frameBytes, file) != frameBytes) return false;
  return placeholder[0] == 0xFF && (placeholder[1] & 0xE0) == 0xE0;
}

BE_ERR OverwriteFrame(FILE* file, const unsigned char* frame, size_t frameBytes) {
  const long offset = PlaceholderOffset(file);
  if (offset < 0 || !HoldsFrameAt(file, offset, frameBytes)) return BE_ERR_INVALID_FORMAT;
  if (std::fseek(file, offset, SEEK_SET) != 0) return BE_ERR_INVALID_FORMAT;
  if (std::fwrite(frame, 1, frameBytes, file) != frameBytes) return BE_ERR_INVALID_FORMAT;
  return BE_ERR_SUCCESSFUL;
}

}  // namespace

void FinishEncoder(EngineStream& stream) {
  if (stream.lame == nullptr) return;
  stream.infoFrameBytes =
      stream.flushed ? lame_get_lametag_frame(stream.lame, stream.infoFrame, kMaxInfoFrameBytes)
                     : 0;
  lame_close(stream.lame);
  stream.lame = nullptr;
}

BE_ERR WriteInfoFrame(EngineStream& stream, const char* mp3Path) {
  if (!stream.flushed || mp3Path == nullptr) return BE_ERR_INVALID_HANDLE;
  // A stream not closed yet still has its encoder, whose frame is final once flushed.
  if (stream.lame != nullptr) {
    stream.infoFrameBytes =
        lame_get_lametag_frame(stream.lame, stream.infoFrame, kMaxInfoFrameBytes);
  }
  const size_t frameBytes = stream.infoFrameBytes;
  // No frame when the header was not asked for, or when LAME left it out because it does not
  // fit a frame of the stream's bit rate (CBR below 64 kbps): the file then starts with audio
  // and there is nothing to write.
  if (frameBytes == 0) return BE_ERR_SUCCESSFUL;
  if (frameBytes > kMaxInfoFrameBytes) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  FILE* file = OpenForUpdate(mp3Path);
  if (file == nullptr) return BE_ERR_INVALID_FORMAT;
  BE_ERR result = OverwriteFrame(file, stream.infoFrame, frameBytes);
  if (std::fclose(file) != 0 && result == BE_ERR_SUCCESSFUL) result = BE_ERR_INVALID_FORMAT;
  return result;
}
