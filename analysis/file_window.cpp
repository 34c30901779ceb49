#include "analysis/file_window.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/fatal.h"
#include "files/file_error.h"
#include "files/path_text.h"
#include "platform/file_status.h"

FileWindow::FileWindow(int32_t windowBytes, int32_t mapBytes)
    : capacity_(windowBytes > 16 ? windowBytes : 16), mapBytes_(mapBytes > 0 ? mapBytes : 0) {}

// A read-ahead maps its whole range once (to a margin past its end, so that a read beginning
// near the end of a piece stays inside the piece's view). Piece k is [from + k * pieceBytes,
// ...); the helpers take the pieces in turn, at most kSlots ahead of the piece the reader is
// in, and read them for the work, which maps their pages; the reader's view is the piece it
// reads in (with the margin), and it reads on without waiting: a page not mapped yet is mapped
// by whoever reads it first. The pages of a piece both have passed are dropped again, so that
// few are held at a time, whatever the size of the range.
namespace {

// Reads a byte of every cache line of the bytes: their pages get mapped, and the lines come
// near the reader that reads them next.
void ReadEveryLine(const uint8_t* bytes, int64_t n) {
  uint8_t sum = 0;
  for (int64_t i = 0; i < n; i += 64) sum ^= bytes[i];
  const volatile uint8_t kept = sum;
  (void)kept;
}

}  // namespace

class FileWindow::ReadAhead {
 public:
  ReadAhead(platform::FileHandle file, int64_t size, int64_t from, int64_t to, int64_t pieceBytes,
            int32_t threads, PieceWork work)
      : from_(from), to_(to), piece_(pieceBytes), work_(std::move(work)),
        pieces_((to - from + pieceBytes - 1) / pieceBytes),
        done_(static_cast<size_t>(pieces_), 0) {
    const int64_t granule = platform::FileMapping::Granularity();
    base_ = from / granule * granule;
    end_ = std::min(size, to + kMargin);
    view_ = mapping_.map(file, base_, end_ - base_);
    if (view_ == nullptr) return;
    threads = static_cast<int32_t>(std::min<int64_t>(threads, pieces_));
    for (int32_t i = 0; i < threads; ++i) helpers_.emplace_back([this] { help(); });
  }
  ~ReadAhead() { finish(); }

  bool mapped() const { return view_ != nullptr; }

  // The view of the piece holding [offset, offset + n); false when none holds it (a read
  // behind the reader, outside the range or across the end of a piece's view).
  bool take(int64_t offset, int32_t n, const uint8_t*& data, int64_t& start, int32_t& filled) {
    if (view_ == nullptr || offset < from_ || offset >= to_) return false;
    const int64_t piece = (offset - from_) / piece_;
    const int64_t begin = pieceStart(piece);
    const int64_t end = std::min(end_, begin + piece_ + kMargin);
    if (piece < reading_ || offset + n > end) return false;
    if (piece != reading_) {
      std::lock_guard<std::mutex> lock(mutex_);
      reading_ = piece;
      changed_.notify_all();
    }
    data = view_ + (begin - base_);
    start = begin;
    filled = static_cast<int32_t>(end - begin);
    return true;
  }

  // Waits for the work on every piece and the helpers' end, and unmaps the range; true when
  // the work ran over every piece on bytes that read as the file's.
  bool finish() {
    if (view_ == nullptr) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reading_ = pieces_;
      changed_.notify_all();
    }
    for (std::thread& helper : helpers_) helper.join();
    helpers_.clear();
    faulted_ = faulted_ || mapping_.faulted();
    mapping_.unmap();
    view_ = nullptr;
    return !failed_;
  }

  // True once a read of the reader's met a page past the end of a shortened file.
  bool faulted() const { return faulted_ || mapping_.faulted(); }

 private:
  static constexpr int64_t kMargin = 1 << 16;
  // How many pieces the helpers run ahead of the reader at most.
  static constexpr int64_t kSlots = 4;

  int64_t pieceStart(int64_t piece) const { return from_ + piece * piece_; }
  int64_t pieceBytes(int64_t piece) const {
    return std::min(to_, pieceStart(piece) + piece_) - pieceStart(piece);
  }

  // A helper works the next piece, or drops the pages of the next one that both it and the
  // reader have passed, until every piece is worked and dropped.
  void help() {
    const platform::FileMapping::SharedRead guard(mapping_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (dropped_ < reading_ && dropped_ < pieces_ && done_[static_cast<size_t>(dropped_)]) {
        const int64_t piece = dropped_++;
        lock.unlock();
        mapping_.dropPages(pieceStart(piece) - base_, pieceBytes(piece));
        lock.lock();
        changed_.notify_all();  // the others may be waiting for the last piece to go
      } else if (next_ < pieces_ && next_ < reading_ + kSlots) {
        const int64_t piece = next_++;
        lock.unlock();
        const uint8_t* bytes = view_ + (pieceStart(piece) - base_);
        if (work_) {
          work_(piece, bytes, pieceBytes(piece));
        } else {
          ReadEveryLine(bytes, pieceBytes(piece));
        }
        const bool faulted = guard.faulted();
        lock.lock();
        done_[static_cast<size_t>(piece)] = 1;
        failed_ = failed_ || faulted;
        changed_.notify_all();
      } else if (next_ >= pieces_ && dropped_ >= pieces_) {
        return;
      } else {
        changed_.wait(lock);
      }
    }
  }

  const int64_t from_, to_, piece_;
  const PieceWork work_;
  const int64_t pieces_;
  platform::FileMapping mapping_;  // the range's view, mapped and unmapped by the reader
  const uint8_t* view_ = nullptr;
  int64_t base_ = 0;  // the file offsets of view_[0] and of its end
  int64_t end_ = 0;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> done_;  // by piece: worked
  int64_t next_ = 0;       // the next piece a helper takes
  int64_t reading_ = 0;    // the piece the reader is in (all of them once it has finished)
  int64_t dropped_ = 0;    // the pieces before it have their pages dropped
  bool failed_ = false;
  bool faulted_ = false;
};

FileWindow::~FileWindow() {
  ahead_.reset();
  std::free(buffer_);
}

int32_t FileWindow::result() const {
  if (result_ != 0) return result_;
  return mapping_.faulted() || (ahead_ != nullptr && ahead_->faulted()) ? kChanged : 0;
}

bool FileWindow::startReadAhead(int64_t from, int64_t to, int64_t pieceBytes, int32_t threads,
                                PieceWork work) {
  if (!mapFile_ || ahead_ != nullptr || threads < 1 || pieceBytes < 1 || from < 0 || to > size_ ||
      from >= to) {
    return false;
  }
  ahead_ = std::make_unique<ReadAhead>(file_.handle(), size_, from, to, pieceBytes, threads,
                                       std::move(work));
  if (!ahead_->mapped()) {
    ahead_.reset();
    return false;
  }
  // The next read in the range comes from the read-ahead's pieces, not from a view of the
  // window's own that would hold the reader back in it.
  filled_ = 0;
  mapping_.unmap();
  return true;
}

bool FileWindow::finishReadAhead() {
  if (ahead_ == nullptr) return false;
  // The window may show one of the pieces that go now.
  filled_ = 0;
  const bool worked = ahead_->finish();
  // A helper's read or the reader's met a page past the end of a file shortened meanwhile.
  if ((!worked || ahead_->faulted()) && result_ == 0) result_ = kChanged;
  ahead_.reset();
  return worked;
}

bool FileWindow::loadAhead(int64_t offset, int32_t n) {
  const uint8_t* data;
  int64_t start;
  int32_t filled;
  if (!ahead_->take(offset, n, data, start, filled)) return false;
  data_ = data;
  start_ = start;
  filled_ = filled;
  return true;
}

const char* FileWindow::Message(int32_t result) {
  switch (result) {
    case kNotRegular:
      return "Not a regular file.";
    case kChanged:
      return "The file changed while it was read.";
    case kReadFailed:
      return "A read from the file failed.";
    default:
      return FileError::Message(result);
  }
}

int32_t FileWindow::open(const String& path) {
  ahead_.reset();
  platform::FileStatus status;
  // A path the system cannot tell about is left to the open, which names the reason.
  if (platform::StatusOfPath(PathUtf8(path).TextA(), &status) && !status.regular) {
    return kNotRegular;
  }
  const int32_t code =
      file_.openW(path.TextW(), DiskFile::OpenExisting | DiskFile::NoWrite | DiskFile::ShareRead,
                  kFileFlagSequentialScan);
  if (code != FileError::kSuccess) return code;
  // The path may have been replaced between the two looks: the open file is what counts.
  if (!platform::StatusOfFile(file_.handle(), &status)) return FileError::kUnknown;
  if (!status.regular) return kNotRegular;
  size_ = status.size;
  modifiedNanos_ = status.modifiedNanos;
  result_ = 0;
  mapping_.unmap();
  mapping_.clearFault();
  filled_ = 0;
  // A file that fits the window takes one read; a larger one is mapped where it can be.
  mapFile_ = mapBytes_ > 0 && size_ > capacity_;
  return FileError::kSuccess;
}

void FileWindow::openMemory(const char* data, int64_t size) {
  memory_ = data;
  size_ = size > 0 ? size : 0;
  result_ = 0;
}

bool FileWindow::loadView(int64_t offset, int32_t n) {
  // The view starts at the granule holding the request and reaches a view's size forward, or
  // further for a single request that asks for it.
  const int64_t granule = platform::FileMapping::Granularity();
  const int64_t base = offset / granule * granule;
  int64_t bytes = offset - base + n;
  if (bytes < mapBytes_) bytes = mapBytes_;
  if (bytes > size_ - base) bytes = size_ - base;
  if (bytes > INT32_MAX) return false;
  const uint8_t* view = mapping_.map(file_.handle(), base, bytes);
  if (view == nullptr) return false;
  data_ = view;
  start_ = base;
  filled_ = static_cast<int32_t>(bytes);
  return true;
}

bool FileWindow::load(int64_t offset, int32_t n) {
  if (ahead_ != nullptr) {
    // A piece the read-ahead takes back may be the one shown.
    filled_ = 0;
    if (loadAhead(offset, n)) return true;
  }
  if (mapFile_) {
    if (loadView(offset, n)) return true;
    // The system would not map it: reads from here on.
    mapFile_ = false;
    mapping_.unmap();
  }
  // The window: the configured size, or the whole file when that is smaller, or more for a
  // single request that asks for it.
  int64_t wanted = size_ < capacity_ ? size_ : capacity_;
  if (wanted < n) wanted = n;
  if (wanted > allocated_) {
    buffer_ = static_cast<uint8_t*>(ReallocOrDie(buffer_, static_cast<size_t>(wanted)));
    allocated_ = static_cast<int32_t>(wanted);
  }
  data_ = buffer_;
  // The window starts at the request and reaches as far forward as it can: the walk reads on.
  int64_t want = size_ - offset;
  if (want > allocated_) want = allocated_;
  start_ = offset;
  filled_ = 0;
  if (memory_ != nullptr) {
    std::memcpy(buffer_, memory_ + offset, static_cast<size_t>(want));
    filled_ = static_cast<int32_t>(want);
    return true;
  }
  while (filled_ < want) {
    const int64_t got =
        platform::ReadFileAt(file_.handle(), buffer_ + filled_, want - filled_, offset + filled_);
    if (got <= 0) {
      // An error, or the file ends before the size it had at open: it was changed meanwhile.
      result_ = got < 0 ? kReadFailed : kChanged;
      filled_ = 0;
      return false;
    }
    filled_ += static_cast<int32_t>(got);
  }
  return true;
}

const uint8_t* FileWindow::bytesAt(int64_t offset, int32_t n) {
  if (offset < 0 || n < 0 || offset > size_ - n || failed()) return nullptr;
  if (offset < start_ || offset + n > start_ + filled_) {
    if (!load(offset, n)) return nullptr;
  }
  return data_ + (offset - start_);
}

bool FileWindow::readAt(void* out, int32_t n, int64_t offset) {
  if (n == 0) return offset >= 0 && offset <= size_;
  const uint8_t* bytes = bytesAt(offset, n);
  if (bytes == nullptr) return false;
  std::memcpy(out, bytes, static_cast<size_t>(n));
  return true;
}

int64_t FileWindow::find(uint8_t value, int64_t from) {
  if (from < 0) from = 0;
  while (from < size_ && !failed()) {
    int64_t left = start_ + filled_ - from;
    if (from < start_ || left <= 0) {
      if (!load(from, 1)) return -1;
      left = filled_;
    }
    const uint8_t* at = data_ + (from - start_);
    const void* hit = std::memchr(at, value, static_cast<size_t>(left));
    if (hit != nullptr) return from + (static_cast<const uint8_t*>(hit) - at);
    from += left;
  }
  return -1;
}

bool FileWindow::unchanged() {
  if (failed()) return false;
  if (memory_ != nullptr) return true;
  platform::FileStatus status;
  if (!platform::StatusOfFile(file_.handle(), &status)) {
    result_ = kReadFailed;
  } else if (status.size != size_ || status.modifiedNanos != modifiedNanos_) {
    result_ = kChanged;
  }
  return !failed();
}
