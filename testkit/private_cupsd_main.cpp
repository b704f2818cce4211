// The test kit's private CUPS server for shell scripts (the Windows stage
// runs Wine programs against it, and Wine has to find the server in
// CUPS_SERVER before it starts).
//
//   private_cupsd STATE_FILE QUEUE[:default][:reject][:stop]...
//
// Starts the server (testkit/private_cupsd.h), adds the queues (raw queues
// recording their jobs), makes the one marked ":default" the default, makes
// those marked ":reject" refuse new jobs and stops those marked ":stop".
// Then it writes STATE_FILE, shell assignments a script can source:
//
//   CUPS_SERVER='/tmp/skelbo2-cupsd-.../cups.sock'
//   SKELBO2_CUPS_JOBS='/tmp/skelbo2-cupsd-.../jobs'
//
// and waits until it gets SIGTERM, SIGINT or SIGHUP; then it stops the
// server and removes its folder. Each job the queues receive is recorded in
// the jobs folder as job-<id>.data (the bytes) and job-<id>.meta (queue,
// format, title, one a line); the data file appears last. On a failure it
// writes the reason to standard error, writes no state file and exits 1.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "testkit/private_cupsd.h"

namespace {

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s STATE_FILE QUEUE[:default][:reject][:stop]...\n", argv[0]);
    return 2;
  }
  // Blocked before the server starts, so that a stop request sent at any
  // moment is waited for below and the server never outlives this process.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGHUP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);

  skelbo2::testkit::PrivateCupsd cups;
  if (!cups.ok()) {
    std::fprintf(stderr, "%s\n", cups.error().c_str());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg.substr(0, arg.find(':'));
    std::string_view marks = std::string_view(arg).substr(name.size());
    bool ok = cups.AddQueue(name, marks.find(":default") != std::string_view::npos);
    if (ok && marks.find(":reject") != std::string_view::npos) ok = cups.RejectJobs(name);
    if (ok && marks.find(":stop") != std::string_view::npos) ok = cups.StopQueue(name);
    if (!ok) {
      std::fprintf(stderr, "cannot set up the queue %s\n", arg.c_str());
      return 1;
    }
  }
  const std::string state = argv[1];
  {
    std::ofstream out(state + ".new", std::ios::trunc);
    out << "CUPS_SERVER=" << Quoted(cups.socket_path()) << "\n"
        << "SKELBO2_CUPS_JOBS=" << Quoted(cups.dir() + "/jobs") << "\n";
    if (!out.good()) {
      std::fprintf(stderr, "cannot write %s\n", state.c_str());
      return 1;
    }
  }
  // Whole or not at all: the script waits for the name.
  if (std::rename((state + ".new").c_str(), state.c_str()) != 0) return 1;
  int sig = 0;
  sigwait(&stop, &sig);
  return 0;  // the server is stopped and its folder removed on the way out
}
