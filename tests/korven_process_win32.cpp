/*
 * Starts the program with CreateProcessW on three pipes and gathers its output in result_. Pump
 * asks each pipe what is ready and sleeps between rounds, because a plain read would block without
 * a time limit; WaitForOutput and Finish loop around it. A null handle means closed or never
 * opened. Terminal modes and signals are refused: the constructor and the signal calls record a
 * test failure, and the terminal queries answer false.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/wide_text_win32.h"
#include "tests/korven_process.h"

namespace {

HANDLE Native(void* handle) {
  return static_cast<HANDLE>(handle);
}

// Setting the handle to null makes a second close do nothing, so the destructor can follow Finish
// or CloseInput.
void CloseNative(void*& handle) {
  if (handle != nullptr) CloseHandle(Native(handle));
  handle = nullptr;
}

// One argument as the C runtime's parser reads it back: in double quotes when it is empty or
// holds a space, a tab or a quote, with backslashes doubled before a quote.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring text = L"\"";
  size_t slashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special only before a quote: two of them and a quote become five backslashes
    // and the quote, while two before a letter stay two.
    text.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    text.push_back(c);
  }
  text.append(2 * slashes, L'\\');
  text.push_back(L'"');
  return text;
}

// A pipe whose one end the child inherits.
bool ChildPipe(HANDLE* parentEnd, HANDLE* childEnd, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return false;
  *parentEnd = childReads ? write : read;
  *childEnd = childReads ? read : write;
  // Both ends are created inheritable, so the parent's end is taken out again. A child that
  // inherited the write end of its own input would never see that input end.
  SetHandleInformation(*parentEnd, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace

KorvenProcess::KorvenProcess(const std::vector<std::string>& args, Mode mode,
                             const std::filesystem::path& cwd, const std::string& program)
    : mode_(mode) {
  if (mode != Mode::kPipes) {
    // This records a failure without leaving the test; process_ stays null, so Finish returns at
    // once with exit code -1.
    ADD_FAILURE() << "no terminal for korven on Windows";
    return;
  }
  std::wstring command =
      Quoted(platform::WideText(program.empty() ? KORVEN_BIN_DIR "/korven.exe" : program.c_str()));
  for (const std::string& a : args) command += L" " + Quoted(platform::WideText(a.c_str()));
  HANDLE in[2], out[2], err[2];  // parent's end, child's end
  if (!ChildPipe(&in[0], &in[1], true) || !ChildPipe(&out[0], &out[1], false) ||
      !ChildPipe(&err[0], &err[1], false))
    return;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in[1];
  startup.hStdOutput = out[1];
  startup.hStdError = err[1];
  PROCESS_INFORMATION info{};
  const std::wstring folder = cwd.wstring();
  // With no application name given, the program is the first word of the command line. The buffer
  // must be writable because CreateProcessW may change it, and TRUE lets the child inherit its
  // pipe ends.
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     cwd.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
  // These are closed whether or not the start succeeded. If the parent kept the write ends, the
  // pipes would never report the end of the output.
  for (HANDLE child : {in[1], out[1], err[1]}) CloseHandle(child);
  in_ = in[0];
  out_ = out[0];
  err_ = err[0];
}

KorvenProcess::~KorvenProcess() {
  // Gives an unfinished program about a millisecond before Finish ends it.
  if (process_ != nullptr && result_.exitCode == -1) Finish(1);
  CloseNative(in_);
  CloseNative(out_);
  CloseNative(err_);
  CloseNative(process_);
}

void KorvenProcess::Write(const std::string& bytes) {
  size_t done = 0;
  while (in_ != nullptr && done < bytes.size()) {
    DWORD put = 0;
    // A write may take only part of the bytes, so the loop goes on from what was put; a failure or
    // zero bytes ends it.
    if (!WriteFile(Native(in_), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put,
                   nullptr) ||
        put == 0)
      break;
    done += put;
  }
}

void KorvenProcess::CloseInput() {
  CloseNative(in_);
}

void KorvenProcess::CloseOutput() {
  CloseNative(out_);
}

void KorvenProcess::Signal(int) {
  ADD_FAILURE() << "no signals on Windows";
}

void KorvenProcess::SignalForeground(int) {
  ADD_FAILURE() << "no signals on Windows";
}

bool KorvenProcess::WaitStopped(int) {
  return false;
}

bool KorvenProcess::LineMode() const {
  return false;
}

bool KorvenProcess::Pump(int timeoutMs) {
  // A negative timeout counts as zero; cast to unsigned it would become an enormous wait.
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
  for (;;) {
    bool got = false;
    // Pointers to the members, so that closing a pipe also sets the member itself to null.
    for (void** pipe : {&out_, &err_}) {
      if (*pipe == nullptr) continue;
      DWORD ready = 0;
      if (!PeekNamedPipe(Native(*pipe), nullptr, 0, nullptr, &ready, nullptr)) {
        CloseNative(*pipe);  // the writer has gone: the end of the output
        got = true;
        continue;
      }
      if (ready == 0) continue;
      char buffer[4096];
      DWORD read = 0;
      // Asking for no more than is ready keeps this read from blocking.
      if (!ReadFile(Native(*pipe), buffer, std::min<DWORD>(ready, sizeof buffer), &read, nullptr) ||
          read == 0) {
        CloseNative(*pipe);
      } else {
        (pipe == &out_ ? result_.out : result_.err).append(buffer, read);
      }
      got = true;
    }
    if (out_ == nullptr && err_ == nullptr) return false;
    // Returns as soon as a round brought something, even if time is left, so that callers can
    // check the new text. A timeout also gives true, because an output is still open.
    if (got || GetTickCount64() >= end) return true;
    Sleep(5);
  }
}

bool KorvenProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (result_.out.find(text) == std::string::npos) {
    const ULONGLONG now = GetTickCount64();
    // The deadline is compared first because the unsigned difference would wrap once now is past
    // end.
    if (now >= end || !Pump(static_cast<int>(end - now)))
      return result_.out.find(text) != std::string::npos;
  }
  return true;
}

KorvenResult KorvenProcess::Finish(int timeoutMs) {
  if (process_ == nullptr) return result_;
  CloseInput();
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  bool killed = false;
  for (;;) {
    if (!killed && GetTickCount64() >= end) {
      TerminateProcess(Native(process_), 1);
      killed = true;
    }
    // Reading goes on while waiting, since a program blocked on a full pipe could not exit.
    const bool open = Pump(200);
    if (WaitForSingleObject(Native(process_), 0) == WAIT_OBJECT_0) {
      // Collect what is still buffered, then stop.
      while (Pump(50)) {
      }
      break;
    }
    if (!open && killed) {
      // The program has been terminated and its outputs are closed, so only its exit is left to
      // wait for.
      WaitForSingleObject(Native(process_), INFINITE);
      break;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(Native(process_), &code);
  // As a shell sees it: the low byte (a return of -2 gives 254).
  result_.exitCode = killed ? -1 : static_cast<int>(code & 0xFF);
  // The exit code has to be read before this close. The null handle then makes a later Finish
  // return the stored result.
  CloseNative(process_);
  return result_;
}
