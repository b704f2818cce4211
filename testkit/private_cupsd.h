// A private CUPS server for tests that print real jobs.
//
//   testkit::PrivateCupsd cups;                 // started; CUPS_SERVER points at it
//   ASSERT_TRUE(cups.ok()) << cups.error();
//   ASSERT_TRUE(cups.AddQueue("HP", /*make_default=*/true));
//   ... print ...
//   auto jobs = cups.WaitForJobs(1);            // what the queue's device received
//   EXPECT_EQ(jobs[0].data, "...");
//
// Everything lives in a temporary folder of its own: configuration, spool,
// logs, the Unix socket the server listens on (no network port), and the
// server's backend folder with one backend, "rec", which records each job it
// is given as two files that the test reads (the bytes, and the queue, format
// and title). Queues are raw queues of that backend, so a job reaches it
// exactly as it was submitted. The system's cupsd is never touched.
//
// The server is started as a child of the test (cupsd -f), and stopped by its
// pid when the object goes away; the folder is removed and CUPS_SERVER (and
// LPDEST, PRINTER, which would override the default printer) are put back.
// A server that does not come up within a few seconds is stopped and ok()
// is false, with the reason and the server's error log in error().
//
// The backend runs as root when the tests do (its file is mode 0700, which
// CUPS takes as "run as root"), so it may write into the test's folder.
#pragma once

#include <string>
#include <vector>

namespace skelbo2::testkit {

class PrivateCupsd {
 public:
  PrivateCupsd();
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The server's socket: what CUPS_SERVER holds while the object lives.
  const std::string& socket_path() const { return socket_; }
  // The private folder (configuration, spool, jobs).
  const std::string& dir() const { return dir_; }

  // --- Queues (through the CUPS command-line tools, against this server) --------
  // A raw queue recording its jobs; enabled and accepting.
  bool AddQueue(const std::string& name, bool make_default = false);
  bool SetDefault(const std::string& name);
  bool RemoveQueue(const std::string& name);
  // Stops the queue (it keeps accepting jobs but prints none).
  bool StopQueue(const std::string& name);
  // Makes the queue refuse new jobs.
  bool RejectJobs(const std::string& name);

  // --- Jobs that reached a queue's device ------------------------------------------
  struct Job {
    int id = 0;
    std::string queue;
    std::string format;  // the document format, "application/vnd.cups-raw"
    std::string title;
    std::string data;
  };
  // The jobs recorded so far, in the order of their ids.
  std::vector<Job> Jobs() const;
  // Waits (up to seconds) until at least n jobs are recorded and the server
  // has no job left to process; returns what was recorded.
  std::vector<Job> WaitForJobs(size_t n, double seconds = 20) const;
  // Waits until the server has no job left to process; false on time-out.
  bool WaitIdle(double seconds = 20) const;

 private:
  bool Run(const std::vector<std::string>& args, std::string* output = nullptr) const;
  std::string ErrorLog() const;
  void Stop();

  std::string dir_;
  std::string socket_;
  std::string jobs_dir_;
  int pid_ = -1;
  std::string error_;
  struct SavedVar {
    std::string name;
    bool was_set = false;
    std::string value;
  };
  std::vector<SavedVar> saved_;
};

}  // namespace skelbo2::testkit
