/*
 * Starts the child with fork and execv on the path read from /proc/self/exe and joins two pipes to
 * its standard input and output. The parent's pipe ends and the pid are kept in Impl, where -1
 * marks a part that is absent or already released. Write, ReadSome, CloseInput and Wait each do
 * nothing for a part that is already gone, so the destructor can call Wait again safely.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "testkit/child_process.h"

namespace skelbo2::testkit {

struct ChildProcess::Impl {
  pid_t pid = -1;
  int to_child = -1;
  int from_child = -1;
  int exit_code = -1;
};

std::string ThisExecutable() {
  char self[PATH_MAX];
  // readlink writes no terminator, so the string is built from the length it returns; a failed or
  // empty read leaves the child unstarted.
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
}

ChildProcess::ChildProcess(const std::vector<std::string>& args) : impl_(std::make_unique<Impl>()) {
  std::string program = ThisExecutable();
  if (program.empty()) return;
  char* self = program.data();
  // Close-on-exec: a station started later must not inherit this one's pipe
  // ends, or this one would never see the end of its input.
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  // execv needs non-const char pointers, so the arguments are copied; the copy and program live
  // until after the fork, and so does every pointer in argv.
  std::vector<std::string> copy = args;
  std::vector<char*> argv{self};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  // In the child the pipe ends are copied onto standard input and output and the originals closed;
  // _exit(127) runs only when execv fails.
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    ::execv(self, argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // The child's ends were closed just above in both cases; a failed fork also closes the parent's
  // ends and leaves pid at -1, so started() is false.
  if (pid < 0) {
    ::close(in[1]);
    ::close(out[0]);
    return;
  }
  impl_->pid = pid;
  impl_->to_child = in[1];
  impl_->from_child = out[0];
}

ChildProcess::~ChildProcess() { Wait(); }

bool ChildProcess::started() const { return impl_->pid > 0; }

size_t ChildProcess::ReadSome(char* buffer, size_t size) {
  if (impl_->from_child < 0) return 0;
  const ssize_t n = ::read(impl_->from_child, buffer, size);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

bool ChildProcess::Write(const std::string& text) {
  size_t done = 0;
  while (done < text.size() && impl_->to_child >= 0) {
    ssize_t n = ::write(impl_->to_child, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return done == text.size();
}

void ChildProcess::CloseInput() {
  if (impl_->to_child >= 0) ::close(impl_->to_child);
  impl_->to_child = -1;
}

int ChildProcess::Wait() {
  CloseInput();
  if (impl_->pid > 0) {
    int status = 0;
    while (::waitpid(impl_->pid, &status, 0) < 0) {
    }
    // A child ended by a signal reports 128 plus the signal number, e.g. 137 for signal 9.
    impl_->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    impl_->pid = -1;
  }
  if (impl_->from_child >= 0) ::close(impl_->from_child);
  impl_->from_child = -1;
  return impl_->exit_code;
}

}  // namespace skelbo2::testkit
