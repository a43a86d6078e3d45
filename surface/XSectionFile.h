// The cross-section file (".xsc"): the header "Vesk Cross Section" with the
// version, the alignment as a node string (its node list, then one byte, the
// closed flag), then the section set (an Int32 count, from 1.16 the changed
// flag byte, then per section a kind byte and the section's profile).
// Section sets read back hold their profiles; their crossing points and
// chainages are not stored.
#pragma once

#include <QString>
#include <memory>

#include "core/FileData.h"
#include "core/IUpdateUI.h"
#include "core/StreamData.h"

class TStream;
class TXSectionArray;

class TXSectionFile {
 public:
  static const QString VerifyText;

  // The header, the alignment and the sections at Version.
  static void Write(TStream& Stream, TXSectionArray& Sections, TFileVersion Version, const IUpdateUIPtr& UpdateUI);
  // Whether the stream begins a cross-section file this program reads;
  // Version then holds its version. A newer or unreadable version was
  // refused with its own message; any other file says nothing.
  static bool Verify(TStream& Stream, TFileVersion& Version);
  // After the header: the alignment, then the sections, into Sections
  // (emptied first); the first section is active. Damaged data raise
  // EReadError (Sections then holds what was read).
  static void Read(TStream& Stream, TFileVersion Version, TXSectionArray& Sections, const IUpdateUIPtr& UpdateUI);
};
