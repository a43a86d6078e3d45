/*
 * Answers the version of a program file from numbers compiled into this build, without reading the
 * file. The constructor fills the packed version words only when the file turns out to be the
 * running program; the text methods unpack them, or answer a fixed text when they were not filled.
 */
#include "core/VersionData.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifndef VESK_VERSION_MAJOR
#error "The build defines the program version (VESK_VERSION_*)"
#endif

namespace {

QString RunningProgram() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

}  // namespace

TVersionData::TVersionData(const QString& FileName) {
  const QString running = RunningProgram();
  const QFileInfo info(FileName);
  // Both sides are canonical, so a symbolic link to the program matches too. A missing file has an
  // empty canonical path, hence the separate test that it exists.
  if (running.isEmpty() || !info.exists() || info.canonicalFilePath() != QFileInfo(running).canonicalFilePath())
    return;
  FHasInfo = true;
  // Two numbers share each word, the first in the high 16 bits: 2 and 5 give 0x00020005.
  FixedFileInfo.FileVersionMS = (VESK_VERSION_MAJOR << 16) | VESK_VERSION_MINOR;
  FixedFileInfo.FileVersionLS = (VESK_VERSION_PATCH << 16) | VESK_VERSION_TWEAK;
  FixedFileInfo.ProductVersionMS = FixedFileInfo.FileVersionMS;
  FixedFileInfo.ProductVersionLS = FixedFileInfo.FileVersionLS;
}

TVersionData TVersionData::Running() { return TVersionData(RunningProgram()); }

QString TVersionData::VersionText(uint32_t MS, uint32_t LS) {
  return QStringLiteral("%1.%2.%3.%4").arg(MS >> 16).arg(MS & 0xFFFFu).arg(LS >> 16).arg(LS & 0xFFFFu);
}

QString TVersionData::FileVersion() const {
  if (!FHasInfo) return QStringLiteral("1.2.3.142");
  return VersionText(FixedFileInfo.FileVersionMS, FixedFileInfo.FileVersionLS);
}

QString TVersionData::ProductVersion() const {
  if (!FHasInfo) return QStringLiteral("1.2.3.142");
  return VersionText(FixedFileInfo.ProductVersionMS, FixedFileInfo.ProductVersionLS);
}

QString TVersionData::Query(TVersionQuery Query) const {
  return Query == vqProductVersion ? ProductVersion() : FileVersion();
}
