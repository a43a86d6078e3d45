// Outside programs that tests check written files with (xmllint, ezdxf,
// PROJ, GDAL). A test skips, saying which program is missing, only when the
// program is not installed at all.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

struct TProgramResult {
  int ExitCode = -1;
  QString Output;
  QString Errors;
};

inline QString FindProgram(const QString& Name) { return QStandardPaths::findExecutable(Name); }

// Runs the program to its end (at most two minutes; a program silent for
// that long is stopped) with Input on its standard input. The child starts
// through a plain fork and exec rather than QProcess: Qt starts children in
// the parent's memory until they exec (clone with CLONE_VM | CLONE_VFORK),
// which ThreadSanitizer cannot follow (it then reports races that are none
// in whatever the test does next), while a forked child has memory of its
// own and the sanitizer knows fork. Everything the child needs is made
// before the fork; the child only redirects and execs.
inline TProgramResult RunProgram(const QString& Program, const QStringList& Arguments,
                                 const QByteArray& Input = QByteArray()) {
  TProgramResult result;
  const QString path = Program.startsWith(QLatin1Char('/')) ? Program : FindProgram(Program);
  if (path.isEmpty()) {
    result.Errors = QStringLiteral("%1 did not start").arg(Program);
    return result;
  }
  std::vector<std::string> strings{path.toStdString()};
  for (const QString& argument : Arguments) strings.push_back(argument.toStdString());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  // The input goes through a socket so that a child that stops reading it
  // ends the writing with an error (MSG_NOSIGNAL), not this program with
  // SIGPIPE.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  const auto closeAll = [&] {
    for (int* p : {in, out, err})
      for (int i = 0; i < 2; ++i)
        if (p[i] >= 0) close(p[i]), p[i] = -1;
  };
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    closeAll();
    result.Errors = QStringLiteral("%1 did not start").arg(Program);
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]), in[0] = -1;
  close(out[1]), out[1] = -1;
  close(err[1]), err[1] = -1;
  if (child < 0) {
    closeAll();
    result.Errors = QStringLiteral("%1 did not start").arg(Program);
    return result;
  }
  // The input is written and both outputs drained in one loop, so a child
  // writing much to either output never waits for its input to be taken.
  QByteArray output, errors;
  qsizetype written = 0;
  if (Input.isEmpty()) close(in[1]), in[1] = -1;
  bool stopped = false;
  for (;;) {
    pollfd fds[3] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    if (fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0) break;
    const int ready = poll(fds, 3, 120000);
    if (ready == 0) {
      kill(child, SIGKILL);
      stopped = true;
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      kill(child, SIGKILL);
      stopped = true;
      break;
    }
    if (fds[0].fd >= 0 && fds[0].revents != 0) {
      const ssize_t n = (fds[0].revents & POLLOUT) ? send(in[1], Input.constData() + written,
                                                          static_cast<size_t>(Input.size() - written), MSG_NOSIGNAL)
                                                     : -1;
      if (n > 0) written += n;
      if (n <= 0 || written == Input.size()) close(in[1]), in[1] = -1;
    }
    QByteArray* sinks[2] = {&output, &errors};
    int* ends[2] = {&out[0], &err[0]};
    for (int i = 0; i < 2; ++i) {
      if (fds[i + 1].fd < 0 || fds[i + 1].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(*ends[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<qsizetype>(n));
      } else if (n == 0 || errno != EINTR) {
        close(*ends[i]), *ends[i] = -1;
      }
    }
  }
  closeAll();
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.Output = QString::fromUtf8(output);
  result.Errors = QString::fromUtf8(errors);
  if (stopped) {
    result.Errors = QStringLiteral("%1 did not finish").arg(Program);
    return result;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && output.isEmpty() && errors.isEmpty()) {
    result.Errors = QStringLiteral("%1 did not start").arg(Program);
    return result;
  }
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A program started beside the test and left running (its output to
// /dev/null), through fork and exec as RunProgram starts one; killed
// (SIGKILL, as a crash ends it) and waited for when the object goes, or
// earlier by Kill.
class TRunningProgram {
 public:
  TRunningProgram(const QString& Program, const QStringList& Arguments) {
    std::vector<std::string> strings{Program.toStdString()};
    for (const QString& argument : Arguments) strings.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    FPid = fork();
    if (FPid == 0) {
      if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (null >= 0) close(null);
  }
  ~TRunningProgram() { Kill(); }
  TRunningProgram(const TRunningProgram&) = delete;
  TRunningProgram& operator=(const TRunningProgram&) = delete;

  pid_t Pid() const { return FPid; }
  // Still running (not ended, not yet waited for).
  bool Running() {
    if (FPid <= 0) return false;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) FPid = -1;
    return FPid > 0;
  }
  void Kill() {
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    int status = 0;
    while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    FPid = -1;
  }

 private:
  pid_t FPid = -1;
};

#define SKIP_WITHOUT_PROGRAM(Name)                                                                \
  if (FindProgram(QStringLiteral(Name)).isEmpty())                                                \
  GTEST_SKIP() << Name << " is not installed; scripts/install-deps.sh --test installs it"

// A Python interpreter that can import Module: the system's python3 (where
// Debian installs python3-* packages) before the first python3 on the path.
// Empty when there is none.
inline QString PythonWith(const char* Module) {
  QStringList candidates{QStringLiteral("/usr/bin/python3")};
  if (const QString onPath = FindProgram(QStringLiteral("python3")); !onPath.isEmpty()) candidates << onPath;
  for (const QString& python : candidates)
    if (RunProgram(python, {QStringLiteral("-c"), QStringLiteral("import %1").arg(QLatin1String(Module))}).ExitCode == 0)
      return python;
  return QString();
}
