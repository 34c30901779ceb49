#include "analyze/file_repair.h"

#include <memory>

#include "analysis/audit.h"
#include "analysis/file_window.h"
#include "analysis/mp3_repair.h"
#include "encoder/temporary_target.h"
#include "files/disk_file.h"
#include "files/file_error.h"
#include "files/file_ops.h"
#include "files/path_text.h"

namespace {

// The repaired copy is held in memory: files larger than this are not repaired.
constexpr int64_t kMaxRepairBytes = int64_t{1} << 31;

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// The repaired copy: the plan's pieces of file, in order; false when a read fails.
bool RepairedBytes(const RepairPlan& plan, FileWindow& file, std::string& bytes) {
  constexpr int32_t kPiece = 1 << 20;
  for (const FileBlock& piece : plan.pieces) {
    if (piece.offset == plan.patchOffset) {
      bytes += plan.patch;
      continue;
    }
    for (int64_t done = 0; done < piece.size;) {
      const int32_t n = piece.size - done < kPiece ? static_cast<int32_t>(piece.size - done) : kPiece;
      const uint8_t* read = file.bytesAt(piece.offset + done, n);
      if (read == nullptr) return false;
      bytes.append(reinterpret_cast<const char*>(read), static_cast<size_t>(n));
      done += n;
    }
  }
  return file.unchanged();
}

bool WriteAll(DiskFile& out, const std::string& bytes) {
  constexpr size_t kPiece = 1 << 20;
  for (size_t done = 0; done < bytes.size(); done += kPiece) {
    const size_t n = bytes.size() - done < kPiece ? bytes.size() - done : kPiece;
    if (!out.write(bytes.data() + done, static_cast<int32_t>(n))) return false;
  }
  return true;
}

}  // namespace

RepairOutcome RepairFile(const std::string& pathBytes, bool dry) {
  RepairOutcome outcome;
  const std::string path = CheckPath(pathBytes);
  const String name = PathFromUtf8(pathBytes.c_str());
  auto window = std::make_unique<FileWindow>();
  FileWindow& file = *window;
  Mp3Audit audit;
  const int32_t opened = file.open(name);
  if (opened != FileError::kSuccess || !audit.auditWindow(file)) {
    outcome.kind = RepairOutcome::kFailed;
    outcome.line = path + ": -: cannot be read: " +
                   FileWindow::Message(opened != FileError::kSuccess ? opened : audit.readResult);
    return outcome;
  }
  RepairPlan plan = PlanRepair(audit, file);
  switch (plan.outcome) {
    case RepairPlan::kNothingToDo:
      outcome.line = path + ": nothing to do";
      return outcome;
    case RepairPlan::kRefused:
      outcome.kind = RepairOutcome::kRefused;
      outcome.line = path + ": not repaired: " + Joined(plan.actions);
      return outcome;
    case RepairPlan::kRepair:
      break;
  }
  if (dry) {
    outcome.kind = RepairOutcome::kRepaired;
    outcome.line = path + ": would repair: " + Joined(plan.actions);
    return outcome;
  }
  outcome.kind = RepairOutcome::kFailed;
  // The copy is made in memory while the file is open for reading: the temporary target
  // then holds the file against other writers until the copy replaces it.
  std::string bytes;
  if (file.size() > kMaxRepairBytes) {
    outcome.line = path + ": not repaired: the file is too large to repair";
    return outcome;
  }
  if (!RepairedBytes(plan, file, bytes)) {
    outcome.line = path + ": not repaired: the file could not be read again";
    return outcome;
  }
  const int64_t audited = file.size();
  window.reset();  // closed: the temporary target holds the file alone
  TemporaryTarget target;
  DiskFile out;
  if (FileSizeOf(name) != audited || !target.Create(name, out)) {
    outcome.line = path + ": not repaired: the repaired copy could not be created";
    return outcome;
  }
  const bool written = WriteAll(out, bytes);
  out.close();
  // The copy must be what the repair meant before it replaces the file.
  Mp3Audit again;
  if (!written || !again.auditFile(target.path())) {
    target.Discard();
    outcome.line = path + ": not repaired: the repaired copy could not be written";
    return outcome;
  }
  if (again.verdict() != AuditVerdict::kClean) {
    // Frames that only junk kept apart may not make a stream when joined: left as it was.
    target.Discard();
    outcome.kind = RepairOutcome::kRefused;
    outcome.line = path + ": not repaired: the repaired copy would still have problems";
    return outcome;
  }
  if (!target.Commit()) {
    outcome.line = path + ": not repaired: the repaired copy could not replace the file";
    return outcome;
  }
  outcome.kind = RepairOutcome::kRepaired;
  outcome.line = path + ": repaired: " + Joined(plan.actions);
  return outcome;
}
