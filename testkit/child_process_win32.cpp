/*
 * Starts this same test executable again as a child with the given arguments. The parent feeds the
 * child's standard input and reads its standard output through two anonymous pipes, and the child
 * writes its standard error to the parent's. If any step of the constructor fails, every handle
 * stays null, which started() reports, and ReadSome, Write and CloseInput then do nothing. Wait,
 * which the destructor also runs, first closes the input pipe so a child reading to end of input
 * can finish, then collects the exit code and closes the remaining handles.
 */
#include <stdlib.h>
#include <windows.h>

#include "testkit/child_process.h"

#include "platform/command_line_win32.h"

namespace skelbo2::testkit {
namespace {

// UTF-8 (the tests' own texts) to UTF-16.
std::wstring Wide(const std::string& s) {
  // An empty text returns at once, because the API reports a zero-length conversion as a failure.
  if (s.empty()) return {};
  // With no buffer, this first call only measures and returns the UTF-16 length; the second call
  // fills a string of exactly that size.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

}  // namespace

std::string ThisExecutable() {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // When n equals MAX_PATH the path was cut off, so the result is an empty string, the same as on
  // failure.
  if (n == 0 || n >= MAX_PATH) return {};
  int len = ::WideCharToMultiByte(CP_UTF8, 0, self, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(len), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, self, static_cast<int>(n), out.data(), len, nullptr, nullptr);
  return out;
}

struct ChildProcess::Impl {
  HANDLE process = nullptr;
  HANDLE to_child = nullptr;
  HANDLE from_child = nullptr;
  // Stays -1 until Wait has collected the child's code; later calls to Wait return the stored
  // value.
  int exit_code = -1;
};

ChildProcess::ChildProcess(const std::vector<std::string>& args) : impl_(std::make_unique<Impl>()) {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write;
  if (!::CreatePipe(&in_read, &in_write, &inherit, 0)) return;
  if (!::CreatePipe(&out_read, &out_write, &inherit, 0)) {
    ::CloseHandle(in_read);
    ::CloseHandle(in_write);
    return;
  }
  // Our ends stay ours.
  ::SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  std::wstring cmd;
  platform::AppendQuotedArgument(cmd, self);
  for (const std::string& a : args) {
    cmd += L' ';
    platform::AppendQuotedArgument(cmd, Wide(a));
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_read;
  si.hStdOutput = out_write;
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  BOOL ok = ::CreateProcessW(self, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  ::CloseHandle(in_read);
  ::CloseHandle(out_write);
  if (!ok) {
    ::CloseHandle(in_write);
    ::CloseHandle(out_read);
    return;
  }
  ::CloseHandle(pi.hThread);
  impl_->process = pi.hProcess;
  impl_->to_child = in_write;
  impl_->from_child = out_read;
}

ChildProcess::~ChildProcess() { Wait(); }

bool ChildProcess::started() const { return impl_->process != nullptr; }

size_t ChildProcess::ReadSome(char* buffer, size_t size) {
  if (!impl_->from_child) return 0;
  DWORD got = 0;
  if (!::ReadFile(impl_->from_child, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return got;
}

bool ChildProcess::Write(const std::string& text) {
  if (!impl_->to_child) return false;
  DWORD put = 0;
  return ::WriteFile(impl_->to_child, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
         put == text.size();
}

void ChildProcess::CloseInput() {
  if (impl_->to_child) ::CloseHandle(impl_->to_child);
  impl_->to_child = nullptr;
}

int ChildProcess::Wait() {
  CloseInput();
  if (impl_->process) {
    ::WaitForSingleObject(impl_->process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(impl_->process, &code);
    impl_->exit_code = static_cast<int>(code);
    ::CloseHandle(impl_->process);
    impl_->process = nullptr;
  }
  if (impl_->from_child) ::CloseHandle(impl_->from_child);
  impl_->from_child = nullptr;
  return impl_->exit_code;
}

}  // namespace skelbo2::testkit
