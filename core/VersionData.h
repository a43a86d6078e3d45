// The version text of a program file. Programs of this build carry their
// version (file and product version, four numbers each); other files have
// none, and their version reads as "1.2.3.142".
#pragma once

#include <QString>
#include <cstdint>

enum TVersionQuery : uint8_t { vqFileVersion, vqProductVersion };

class TVersionData {
 public:
  // FileName: the program file. Only the running program is known to carry
  // version information.
  explicit TVersionData(const QString& FileName);

  bool HasInfo() const { return FHasInfo; }
  // "major.minor.release.build".
  QString FileVersion() const;
  QString ProductVersion() const;
  QString Query(TVersionQuery Query) const;

  // The version built into this program.
  static TVersionData Running();

 private:
  struct TFixedFileInfo {
    uint32_t FileVersionMS = 0, FileVersionLS = 0;
    uint32_t ProductVersionMS = 0, ProductVersionLS = 0;
  };
  static QString VersionText(uint32_t MS, uint32_t LS);

  bool FHasInfo = false;
  TFixedFileInfo FixedFileInfo;
};
