// Points the user's settings folder at a fresh temporary folder for a test.
#pragma once

#include <gtest/gtest.h>

#include <QFile>

#include "core/SpecialFolders.h"
#include "core/VeskIniFile.h"
#include "tests/support/TempDir.h"

class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedAppData = AppDataFolder;
    AppDataFolder = IncludeTrailingPathDelimiter(FHome.Path());
  }
  void TearDown() override { AppDataFolder = FSavedAppData; }

  // The full path of a settings file in the folder.
  QString IniPath(const QString& Name) const { return IniFolder() + Name; }
  QByteArray FileBytes(const QString& Name) const {
    QFile file(IniPath(Name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void WriteBytes(const QString& Name, const QByteArray& Bytes) const {
    ForceDirectories(IniFolder());
    QFile file(IniPath(Name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
  }

  TTempDir FHome;

 private:
  QString FSavedAppData;
};
