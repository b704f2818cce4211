/*
 * Runs a private cupsd as a child process for tests. The constructor saves CUPS_SERVER, LPDEST and
 * PRINTER, then builds a temporary folder holding the configuration, spool, logs, socket and a
 * shell backend that records jobs. It spawns cupsd in the foreground, polls the socket until the
 * server answers, and then points CUPS_SERVER at it. Each failure sets error_ and ends the
 * constructor early, so ok() tells whether later calls can work. Queue changes run the CUPS
 * command-line tools through Run against the socket, and Jobs reads back the files the backend
 * wrote. The destructor stops the server, restores the saved variables and removes the folder, in
 * that order.
 */
#include "testkit/private_cupsd.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// posix_spawn below passes this environment to cupsd, so the server sees the test's variables as
// they were before CUPS_SERVER is set.
extern char** environ;

namespace skelbo2::testkit {
namespace {

// Fixed install locations: the constructor fails early when kCupsd is not executable, and the
// helper folders under kCupsLib are linked into the private bin folder.
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kCupsLib = "/usr/lib/cups";
// How long the constructor polls the socket before it stops the server and reports a time-out.
constexpr double kStartSeconds = 15;

// Truncates and rewrites the file, then sets its mode. The result is true only when the stream
// stayed good through close and chmod succeeded. Because the mode is set after writing, it applies
// even to a file that already existed with other permissions.
bool WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return out.good() && ::chmod(path.c_str(), mode) == 0;
}

// Returns the whole file as bytes, or an empty string when the file cannot be opened. ErrorLog and
// Jobs return or parse that empty string when a log or meta file is absent.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Removes a folder depth first: subfolders recurse, and anything else (files, the socket,
// symlinks) is unlinked before the folder itself goes. lstat does not follow links, so the bin
// links to the installed helpers are unlinked and their targets are left alone. Errors are ignored
// throughout.
void RemoveTree(const std::string& path) {
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      std::string p = path + "/" + n;
      struct stat st {};
      if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) RemoveTree(p);
      else ::unlink(p.c_str());
    }
    ::closedir(d);
  }
  ::rmdir(path.c_str());
}

// Returns true once something accepts on the path. Each try opens and closes its own socket, so
// polling leaves no descriptors behind. snprintf cuts the path to fit sun_path.
bool CanConnect(const std::string& socket_path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_path.c_str());
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// The backend: without arguments it names its device (CUPS asks at start);
// with a job it writes the job's bytes and a description of the job into the
// folder its device URI names, the data file last, so that a test that sees
// the data file finds the description complete.
constexpr const char* kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct rec "Unknown" "skelbo2 test recorder"'; exit 0; fi
dir=${DEVICE_URI#rec:}
if [ $# -ge 6 ]; then cat "$6" > "$dir/.job-$1.data"; else cat > "$dir/.job-$1.data"; fi
printf '%s\n%s\n%s\n' "$PRINTER" "$CONTENT_TYPE" "$3" > "$dir/.job-$1.meta"
mv "$dir/.job-$1.meta" "$dir/job-$1.meta"
mv "$dir/.job-$1.data" "$dir/job-$1.data"
exit 0
)";

}  // namespace

// The variables are saved before any early return, so the destructor restores them even when the
// server never started.
PrivateCupsd::PrivateCupsd() {
  for (const char* var : {"CUPS_SERVER", "LPDEST", "PRINTER"}) {
    const char* v = std::getenv(var);
    saved_.push_back({var, v != nullptr, v ? v : ""});
  }
  if (::access(kCupsd, X_OK) != 0) {
    error_ = std::string("cannot start a private CUPS server: ") + kCupsd +
             " is missing (install the Debian package cups; scripts/deps.sh does)";
    return;
  }
  // mkdtemp replaces the XXXXXX in place, so the template must be a writable array. On failure
  // dir_ stays empty and the destructor removes nothing.
  char tmpl[] = "/tmp/skelbo2-cupsd-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    error_ = "cannot make a temporary folder for the private CUPS server";
    return;
  }
  dir_ = tmpl;
  // The server's children run as another user: they must be able to enter.
  ::chmod(dir_.c_str(), 0755);
  // These folders match the paths written into cups-files.conf below. mkdir results are ignored,
  // so a missing folder only shows up later as a write or start failure.
  for (const char* sub : {"/etc", "/etc/ppd", "/bin", "/bin/backend", "/spool", "/spool/tmp", "/cache",
                          "/state", "/log", "/jobs"}) {
    ::mkdir((dir_ + sub).c_str(), 0755);
  }
  ::chmod((dir_ + "/jobs").c_str(), 0777);
  // The socket lives inside the private folder: no network port is used, and RemoveTree deletes
  // the socket with everything else.
  socket_ = dir_ + "/cups.sock";
  jobs_dir_ = dir_ + "/jobs";
  // The server's own helpers come from the installed CUPS; its backends are ours only.
  for (const char* sub : {"daemon", "filter", "cgi-bin", "notifier", "monitor"}) {
    (void)::symlink((std::string(kCupsLib) + "/" + sub).c_str(), (dir_ + "/bin/" + sub).c_str());
  }
  // As root, the server is told to run its children as lp, and the backend gets mode 0700.
  // Otherwise the backend is 0755, so the server's children can read and run it.
  bool root = ::geteuid() == 0;
  // The && chain stops at the first file that fails to write. cupsd.conf listens only on the
  // socket and turns off browsing, the web interface and job history. cups-files.conf points every
  // server folder into dir_ and turns off file device URIs.
  bool written =
      WriteFile(dir_ + "/bin/backend/rec", kBackend, root ? 0700 : 0755) &&
      WriteFile(dir_ + "/etc/cupsd.conf",
                "LogLevel warn\n"
                "Listen " + socket_ + "\n"
                "Browsing No\n"
                "WebInterface No\n"
                "DefaultAuthType None\n"
                "MaxJobs 0\n"
                "PreserveJobHistory No\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n") &&
      WriteFile(dir_ + "/etc/cups-files.conf",
                "ServerRoot " + dir_ + "/etc\n"
                "ServerBin " + dir_ + "/bin\n"
                "DataDir /usr/share/cups\n"
                "RequestRoot " + dir_ + "/spool\n"
                "TempDir " + dir_ + "/spool/tmp\n"
                "CacheDir " + dir_ + "/cache\n"
                "StateDir " + dir_ + "/state\n"
                "ErrorLog " + dir_ + "/log/error_log\n"
                "AccessLog " + dir_ + "/log/access_log\n"
                "PageLog " + dir_ + "/log/page_log\n"
                "FileDevice No\n" +
                (root ? "User lp\nGroup lp\nSystemGroup root\n" : ""));
  // Reached only when one of the three files could not be written.
  if (!written) {
    error_ = "cannot write the private CUPS server's configuration in " + dir_;
    return;
  }

  // argv holds pointers into the strings in args, so args must outlive the spawn call. -f keeps
  // cupsd in the foreground, so it stays the direct child whose pid Stop signals.
  std::string conf = dir_ + "/etc/cupsd.conf", files = dir_ + "/etc/cups-files.conf";
  std::vector<std::string> args = {kCupsd, "-f", "-c", conf, "-s", files};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns an error number, so anything but zero means no child was started and pid_
  // stays -1.
  if (::posix_spawn(&pid, kCupsd, nullptr, nullptr, argv.data(), environ) != 0) {
    error_ = "cannot start cupsd";
    return;
  }
  pid_ = pid;
  // The deadline is measured on a steady clock, so changes to the wall clock do not shorten or
  // stretch the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
  // Polls every 10 ms. A child that has already exited is reaped by the WNOHANG wait, and pid_ is
  // cleared so that Stop leaves it alone.
  while (!CanConnect(socket_)) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "the private cupsd ended at start; its log:\n" + ErrorLog();
      return;
    }
    // On a time-out the still-running server is stopped before the error is set, so the failed
    // constructor leaves no process behind.
    if (std::chrono::steady_clock::now() > deadline) {
      Stop();
      error_ = "the private cupsd did not answer on " + socket_ + "; its log:\n" + ErrorLog();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::setenv("CUPS_SERVER", socket_.c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
}

// The server is stopped before its folder is removed. The variables are restored in every case,
// because saved_ is filled before anything can fail.
PrivateCupsd::~PrivateCupsd() {
  Stop();
  for (const SavedVar& v : saved_) {
    if (v.was_set) ::setenv(v.name.c_str(), v.value.c_str(), 1);
    else ::unsetenv(v.name.c_str());
  }
  if (!dir_.empty()) RemoveTree(dir_);
}

// Sends SIGTERM, then polls up to 500 times 10 ms apart (about five seconds) before SIGKILL and a
// blocking wait. Every path reaps the child and sets pid_ to -1, so a second call returns at once.
void PrivateCupsd::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Returns an empty string when the server never wrote its log.
std::string PrivateCupsd::ErrorLog() const { return ReadFile(dir_ + "/log/error_log"); }

// Returns false at once when the constructor failed. Otherwise it returns true only for a normal
// exit with status 0, and it stores the merged output in *output whenever the pipe opened, even on
// failure.
bool PrivateCupsd::Run(const std::vector<std::string>& args, std::string* output) const {
  if (!ok()) return false;
  std::string command;
  // Each argument is wrapped in single quotes. For example, {"/usr/sbin/lpadmin", "-d", "HP"}
  // becomes '/usr/sbin/lpadmin' '-d' 'HP' -h '<dir>/cups.sock' 2>&1.
  for (const std::string& a : args) command += "'" + a + "' ";
  command += "-h '" + socket_ + "' 2>&1";
  // The tools take the server from -h; the command's own CUPS_SERVER agrees.
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return false;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = ::pclose(p);
  if (output) *output = out;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// -E enables the queue and makes it accept jobs. The device URI rec:<jobs folder> selects the
// recording backend, which strips the scheme to find its folder. The queue is made the default
// only after it exists.
bool PrivateCupsd::AddQueue(const std::string& name, bool make_default) {
  if (!Run({"/usr/sbin/lpadmin", "-p", name, "-E", "-v", "rec:" + jobs_dir_})) return false;
  return !make_default || SetDefault(name);
}
bool PrivateCupsd::SetDefault(const std::string& name) { return Run({"/usr/sbin/lpadmin", "-d", name}); }
bool PrivateCupsd::RemoveQueue(const std::string& name) { return Run({"/usr/sbin/lpadmin", "-x", name}); }
bool PrivateCupsd::StopQueue(const std::string& name) { return Run({"/usr/sbin/cupsdisable", name}); }
bool PrivateCupsd::RejectJobs(const std::string& name) { return Run({"/usr/sbin/cupsreject", name}); }

// Only job-<id>.data files are listed, so a job whose data the backend has not renamed yet is
// skipped. The id is atoi of the text after "job-": job-12.data gives 12, because atoi stops at
// the dot. The meta file supplies queue, type and title, one per line; a missing meta file leaves
// them empty. readdir order is arbitrary, hence the sort.
std::vector<PrivateCupsd::Job> PrivateCupsd::Jobs() const {
  std::vector<Job> jobs;
  DIR* d = ::opendir(jobs_dir_.c_str());
  if (!d) return jobs;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (!n.starts_with("job-") || !n.ends_with(".data")) continue;
    Job j;
    j.id = std::atoi(n.c_str() + 4);
    j.data = ReadFile(jobs_dir_ + "/" + n);
    std::istringstream meta(ReadFile(jobs_dir_ + "/job-" + std::to_string(j.id) + ".meta"));
    std::getline(meta, j.queue);
    std::getline(meta, j.format);
    std::getline(meta, j.title);
    jobs.push_back(std::move(j));
  }
  ::closedir(d);
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
  return jobs;
}

// Polls lpstat -o every 20 ms, and a failed lpstat counts as not idle. The deadline is checked
// after each try, so even zero seconds allows one try.
bool PrivateCupsd::WaitIdle(double seconds) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    std::string out;
    // Jobs not yet completed, of every queue; none listed when all are done.
    if (Run({"/usr/bin/lpstat", "-o"}, &out) && out.empty()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// First waits for n data files, then waits for idle with the time left, but never less than half a
// second. For example, with 20 seconds and the jobs seen after 3, WaitIdle gets about 17 seconds;
// once past the deadline it gets 0.5. The result may hold fewer than n jobs, or more.
std::vector<PrivateCupsd::Job> PrivateCupsd::WaitForJobs(size_t n, double seconds) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Jobs().size() < n && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  (void)WaitIdle(std::max(0.5, std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count()));
  return Jobs();
}

}  // namespace skelbo2::testkit
