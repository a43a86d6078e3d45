// Reads a settings file with Python's configparser, an INI reader written
// independently of ours, and writes one with it.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

struct TPythonRun {
  bool Finished = false;
  int ExitCode = -1;
  QByteArray Output, Errors;
};

// Runs Python with Arguments to its end. Python starts through a plain fork
// and exec rather than QProcess: Qt starts children in the parent's memory
// until they exec, which ThreadSanitizer cannot follow (it then reports
// races that are none in whatever the test does next), while a forked child
// has memory of its own and the sanitizer knows fork. Everything the child
// needs is made before the fork; the child only redirects and execs.
inline TPythonRun RunPython(const QString& Python, const QStringList& Arguments) {
  TPythonRun run;
  std::vector<std::string> strings{Python.toStdString()};
  for (const QString& argument : Arguments) strings.push_back(argument.toStdString());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (pipe(out) != 0) return run;
  if (pipe(err) != 0) {
    close(out[0]), close(out[1]);
    return run;
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]), close(err[1]);
  if (child < 0) {
    close(out[0]), close(err[0]);
    return run;
  }
  // Both pipes are drained together, so a child writing much to either
  // never waits on the other; a child silent for 30 s is stopped.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  QByteArray* sinks[2] = {&run.Output, &run.Errors};
  int open = 2;
  bool stopped = false;
  while (open > 0) {
    const int ready = poll(fds, 2, 30000);
    if (ready == 0) {
      kill(child, SIGKILL);
      stopped = true;
      break;
    }
    if (ready < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<qsizetype>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  run.Finished = !stopped && WIFEXITED(status);
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Sections as JSON objects of key -> value (keys as written). Duplicate
// sections or keys fail the parse. Encoding: "cp1252" or "utf-8".
inline QJsonObject ParseIniIndependently(const QString& FileName, const QString& Encoding = QStringLiteral("cp1252")) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  EXPECT_FALSE(python.isEmpty()) << "python3 is needed to check settings files";
  if (python.isEmpty()) return {};
  const QString script = QStringLiteral(
      "import configparser, json, sys\n"
      "cp = configparser.RawConfigParser(strict=True, delimiters=('=',), comment_prefixes=(';',))\n"
      "cp.optionxform = str\n"
      "with open(sys.argv[1], encoding=sys.argv[2], newline=None) as f:\n"
      "    cp.read_file(f)\n"
      "print(json.dumps({s: dict(cp.items(s)) for s in cp.sections()}))\n");
  const TPythonRun run = RunPython(python, {QStringLiteral("-c"), script, FileName, Encoding});
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  return QJsonDocument::fromJson(run.Output).object();
}

// Writes Sections (section -> key -> value) the way configparser writes
// ("key = value", a blank line after each section).
inline void WriteIniIndependently(const QString& FileName, const QJsonObject& Sections) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  ASSERT_FALSE(python.isEmpty()) << "python3 is needed to check settings files";
  const QString script = QStringLiteral(
      "import configparser, json, sys\n"
      "cp = configparser.RawConfigParser()\n"
      "cp.optionxform = str\n"
      "cp.read_dict(json.loads(sys.argv[2]))\n"
      "with open(sys.argv[1], 'w', encoding='cp1252') as f:\n"
      "    cp.write(f)\n");
  const TPythonRun run = RunPython(python, {QStringLiteral("-c"), script, FileName,
                                            QString::fromUtf8(QJsonDocument(Sections).toJson(QJsonDocument::Compact))});
  ASSERT_TRUE(run.Finished);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
}
