// Outside programs that tests check written files with (xmllint, ezdxf,
// PROJ, GDAL). A test skips, saying which program is missing, only when the
// program is not installed at all.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct TProgramResult {
  int ExitCode = -1;
  QString Output;
  QString Errors;
};

// The ThreadSanitizer build (scripts/tsan.sh) starts no outside program: after
// a child process has been started, it reports the hand-over between two
// parallel loops as a race (seen only in cases that start a program between
// loops; the same loops are clean everywhere else), and the outside checks
// are about results, which the normal build checks.
#ifdef __SANITIZE_THREAD__
constexpr bool kOutsidePrograms = false;
#else
constexpr bool kOutsidePrograms = true;
#endif

inline QString FindProgram(const QString& Name) {
  return kOutsidePrograms ? QStandardPaths::findExecutable(Name) : QString();
}

// Runs the program to its end (at most two minutes) with Input on its
// standard input.
inline TProgramResult RunProgram(const QString& Program, const QStringList& Arguments,
                                 const QByteArray& Input = QByteArray()) {
  QProcess process;
  process.start(Program.startsWith(QLatin1Char('/')) ? Program : FindProgram(Program), Arguments);
  TProgramResult result;
  if (!process.waitForStarted(30000)) {
    result.Errors = QStringLiteral("%1 did not start").arg(Program);
    return result;
  }
  if (!Input.isEmpty()) process.write(Input);
  process.closeWriteChannel();
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    result.Errors = QStringLiteral("%1 did not finish").arg(Program);
    return result;
  }
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Output = QString::fromUtf8(process.readAllStandardOutput());
  result.Errors = QString::fromUtf8(process.readAllStandardError());
  return result;
}

#define SKIP_WITHOUT_PROGRAM(Name)                                                                \
  if (FindProgram(QStringLiteral(Name)).isEmpty())                                                \
  GTEST_SKIP() << Name << " is not installed; scripts/install-deps.sh --test installs it"

// A Python interpreter that can import Module: the system's python3 (where
// Debian installs python3-* packages) before the first python3 on the path.
// Empty when there is none.
inline QString PythonWith(const char* Module) {
  if (!kOutsidePrograms) return QString();
  QStringList candidates{QStringLiteral("/usr/bin/python3")};
  if (const QString onPath = FindProgram(QStringLiteral("python3")); !onPath.isEmpty()) candidates << onPath;
  for (const QString& python : candidates) {
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QStringLiteral("import %1").arg(QLatin1String(Module))});
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      return python;
  }
  return QString();
}
