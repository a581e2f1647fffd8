// Starting and stopping the tests' PostgreSQL server, and talking to it through libpq.
#include "tests/postgres_server.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace e2e {

namespace {

constexpr const char* kOwner = "nobody";

// Whether missing server binaries fail the tests instead of skipping them.
#ifdef GRF_POSTGRES_REQUIRED
constexpr bool kRequired = true;
#else
constexpr bool kRequired = false;
#endif

// The folder of Debian's PostgreSQL server binaries, the newest version's; empty if none.
std::string server_bin() {
  glob_t found;
  std::string bin;
  if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    bin = found.gl_pathv[found.gl_pathc - 1];
    // Drops the 7 characters of "/initdb", so "/usr/lib/postgresql/16/bin/initdb" becomes
    // "/usr/lib/postgresql/16/bin", to which start() and stop() append a program's name.
    bin.erase(bin.size() - std::string("/initdb").size());
  }
  globfree(&found);
  return bin;
}

}  // namespace

// Forks and executes args[0], which needs its full path because execv does not search PATH.
// Standard output and error are both appended to output, which is not cleared first. True only
// when the program exits with 0; death by a signal counts as failure.
bool PostgresServer::run_as_owner(const std::vector<std::string>& args, std::string& output) const {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  const passwd* owner = getuid() == 0 ? getpwnam(kOwner) : nullptr;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    int none = open("/dev/null", O_RDONLY);
    dup2(none, STDIN_FILENO);
    // Groups go first and the user last: once setuid has given up root, the process may no longer
    // change its groups.
    if (getuid() == 0 && (owner == nullptr || setgroups(0, nullptr) != 0 ||
                          setgid(owner->pw_gid) != 0 || setuid(owner->pw_uid) != 0)) {
      _exit(126);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent's copy of the write end must go, or the read loop would never see the end of the
  // output. Reading it all before waitpid keeps a talkative child from blocking on a full pipe.
  close(out[1]);
  char block[4096];
  ssize_t n;
  while ((n = read(out[0], block, sizeof block)) > 0) output.append(block, n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PostgresServer::start(std::string& reason) {
  bin_ = server_bin();
  if (bin_.empty()) {
    missing_ = true;
    reason =
        "PostgreSQL's server binaries (initdb, pg_ctl) are not installed under "
        "/usr/lib/postgresql: scripts/install-deps test installs them";
    return false;
  }
  char pattern[] = "/tmp/grf-pg-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    reason = "cannot make the server's folder";
    return false;
  }
  // Stored as soon as the folder exists, so that stop() removes it even when a later step fails.
  dir_ = pattern;
  if (getuid() == 0) {
    const passwd* owner = getpwnam(kOwner);
    if (owner == nullptr || chown(dir_.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
      reason = std::string("cannot give the server's folder to ") + kOwner;
      return false;
    }
  }
  std::string output;
  const std::string data = dir_ + "/data";
  if (!run_as_owner({bin_ + "/initdb", "-D", data, "-U", "grf", "-A", "trust", "-E", "UTF8",
                     "--locale=C", "--no-sync"},
                    output)) {
    reason = "initdb failed: " + output;
    return false;
  }
  {
    // The reader needs its password; everyone else is trusted on the socket.
    std::ofstream hba(data + "/pg_hba.conf", std::ios::trunc);
    // PostgreSQL uses the first line that matches, so the reader's line has to come before the one
    // for all users.
    hba << "local all reader scram-sha-256\nlocal all all trust\n";
  }
  if (getuid() == 0) {
    const passwd* owner = getpwnam(kOwner);
    if (chown((data + "/pg_hba.conf").c_str(), owner->pw_uid, owner->pw_gid) != 0) {
      reason = "cannot give pg_hba.conf to its owner";
      return false;
    }
  }
  output.clear();
  // With -l the server writes to the log file rather than the inherited pipe, which would
  // otherwise stay open and keep run_as_owner reading. With -w, pg_ctl returns once the server
  // accepts connections, or fails after 60 seconds.
  if (!run_as_owner({bin_ + "/pg_ctl", "-D", data, "-l", dir_ + "/log", "-w", "-t", "60", "-o",
                     "-k " + dir_ + " -c listen_addresses='' -c fsync=off", "start"},
                    output)) {
    std::ifstream log(dir_ + "/log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    reason = "pg_ctl start failed: " + output + text;
    return false;
  }
  // Set before the SQL steps, so that stop() shuts the server down even if one of them fails.
  running_ = true;
  // Connects to "postgres", which initdb makes, because "grf" does not exist yet; exec() below can
  // then use it.
  PGconn* conn = PQconnectdb(("host=" + dir_ + " dbname=postgres user=grf").c_str());
  PGresult* made = PQexec(conn, "CREATE DATABASE grf");
  bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
  if (!ok) reason = std::string("cannot create the database: ") + PQerrorMessage(conn);
  PQclear(made);
  PQfinish(conn);
  std::string error;
  // The default privileges cover tables that grf creates later in this database, so tests need no
  // GRANT for each table.
  if (ok && !exec("CREATE ROLE reader LOGIN PASSWORD 'reader-secret'; "
                  "ALTER DEFAULT PRIVILEGES GRANT SELECT ON TABLES TO reader",
                  error)) {
    reason = "cannot create the role: " + error;
    ok = false;
  }
  return ok;
}

void PostgresServer::stop() {
  if (running_) {
    std::string output;
    // An immediate stop skips the orderly shutdown, which costs nothing as the data is deleted
    // next; -w waits for the server to end before that.
    run_as_owner({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, output);
    running_ = false;
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }
}

std::string PostgresServer::url(const std::string& user) const {
  return "postgresql://" + user + "@/grf?host=" + dir_;
}

// Each call opens its own connection, so temporary tables and session settings do not last from
// one call to the next.
bool PostgresServer::exec(const std::string& sql, std::string& error) const {
  PGconn* conn = PQconnectdb(("host=" + dir_ + " dbname=grf user=grf").c_str());
  // The notices of DROP ... IF EXISTS and the like are not the tests' output.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  PGresult* result = PQexec(conn, sql.c_str());
  ExecStatusType status = PQresultStatus(result);
  bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok) error = PQerrorMessage(conn);
  PQclear(result);
  PQfinish(conn);
  return ok;
}

std::string PostgresServer::value(const std::string& sql) const {
  PGconn* conn = PQconnectdb(("host=" + dir_ + " dbname=grf user=grf").c_str());
  PGresult* result = PQexec(conn, sql.c_str());
  // A query without rows also gives the "<error: ...>" form, while an SQL NULL gives an empty
  // string. The text is copied here because PQclear frees the result's memory.
  std::string v = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
                      ? PQgetvalue(result, 0, 0)
                      : "<error: " + std::string(PQerrorMessage(conn)) + ">";
  PQclear(result);
  PQfinish(conn);
  return v;
}

PostgresServer* test_server = nullptr;
std::string test_server_problem;

namespace {

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The object is kept after a failed start, and its destructor in TearDown clears away whatever
    // start() had made.
    test_server = new PostgresServer;
    if (test_server->start(test_server_problem)) return;
    // Built to require the server, its missing binaries fail the run too.
    if (!test_server->missing() || kRequired) ADD_FAILURE() << test_server_problem;
  }
  void TearDown() override {
    delete test_server;
    test_server = nullptr;
  }
};

// Initialising this constant registers the environment before main runs; GoogleTest then owns the
// object and deletes it.
const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

}  // namespace e2e
