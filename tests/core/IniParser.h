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

#include "tests/support/ExternalProgram.h"

struct TPythonRun {
  bool Finished = false;
  int ExitCode = -1;
  QByteArray Output, Errors;
};

// Runs Python with Arguments to its end (RunProgram: a plain fork and exec,
// which ThreadSanitizer follows).
inline TPythonRun RunPython(const QString& Python, const QStringList& Arguments) {
  const TProgramResult result = RunProgram(Python, Arguments);
  TPythonRun run;
  run.Finished = result.ExitCode >= 0;
  run.ExitCode = result.ExitCode;
  run.Output = result.Output.toUtf8();
  run.Errors = result.Errors.toUtf8();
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
