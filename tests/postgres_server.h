// A PostgreSQL server of the tests' own: a cluster made by initdb in a temporary folder and
// run by pg_ctl, listening only on a Unix socket in that folder, stopped and removed at the
// end. Run as root, the cluster belongs to the unprivileged user nobody (the server refuses
// to run as root). The superuser "grf" connects without a password; the role "reader"
// needs its password, "reader-secret".
#pragma once

#include <string>
#include <vector>

namespace e2e {

class PostgresServer {
 public:
  PostgresServer() = default;
  ~PostgresServer() { stop(); }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Starts the server. False with the reason: missing() tells whether the reason is that
  // Debian's postgresql binaries (initdb, pg_ctl) are not installed.
  bool start(std::string& reason);
  bool missing() const { return missing_; }
  // Stops the server and removes its folder; nothing when not started.
  void stop();

  // The folder holding the socket.
  const std::string& dir() const { return dir_; }
  // The URL of the database "grf" for user (no password in it).
  std::string url(const std::string& user = "grf") const;
  // Runs the statements as the superuser; false with the server's message in error.
  bool exec(const std::string& sql, std::string& error) const;
  // The first value of the first row sql gives, or "<error: ...>".
  std::string value(const std::string& sql) const;

 private:
  bool run_as_owner(const std::vector<std::string>& args, std::string& output) const;

  std::string bin_;
  std::string dir_;
  bool missing_ = false;
  bool running_ = false;
};

// The server of a test binary that links this file: started once before its tests and
// stopped after them. Only missing binaries leave it unstarted quietly (its tests then
// skip, with test_server_problem as the reason), and not when the binary is built with
// GRF_POSTGRES_REQUIRED; a server that does not start fails the run.
extern PostgresServer* test_server;
extern std::string test_server_problem;

}  // namespace e2e

// The first statement of a test that needs the server: skips it when there is none.
#define NEED_SERVER()                                                                \
  do {                                                                               \
    if (!e2e::test_server_problem.empty()) GTEST_SKIP() << e2e::test_server_problem; \
  } while (0)
