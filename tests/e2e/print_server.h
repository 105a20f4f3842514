#pragma once
// A print scheduler of the test's own: cupsd with its own configuration and spool in a
// temporary folder, listening on a socket there, with one raw queue as the default whose
// backend appends every job to a file. Needs root and the cups packages.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/fixtures.h"

class PrintServer {
 public:
  // `extra_configuration` is added to the scheduler's cupsd.conf.
  explicit PrintServer(std::string extra_configuration = {});
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  // Empty when the scheduler runs with its queue; otherwise why it could not.
  const std::string& unavailable() const { return unavailable_; }
  // What CUPS_SERVER must hold for a client to reach it.
  std::string socket() const { return (folder_ / "cups.sock").string(); }
  // Every byte the queue's jobs delivered so far.
  std::string captured() const;
  // Waits until the jobs delivered this many bytes (or the deadline passes); returns them.
  std::string wait_for_bytes(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(20));

  // cupsdisable, cupsenable and cupsreject on the queue.
  bool stop_queue();
  bool start_queue();
  bool reject_jobs();

 private:
  bool write_configuration();
  bool wait_until_running();
  int run(const std::vector<std::string>& argv) const;  // exit code of a CUPS client tool

  ScratchFolder folder_;
  std::string extra_configuration_;
  std::string unavailable_;
  pid_t pid_ = -1;
};
