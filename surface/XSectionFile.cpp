/*
 * Writes and reads a cross-section file in one fixed order: header, alignment, sections. Verify
 * must come before Read, since it takes the header off the stream and answers the version Read
 * needs.
 */
#include "surface/XSectionFile.h"

#include "core/FileVerify.h"
#include "core/Stream.h"
#include "surface/CrossSection.h"

const QString TXSectionFile::VerifyText = QStringLiteral("Vesk Cross Section");

void TXSectionFile::Write(TStream& Stream, TXSectionArray& Sections, TFileVersion Version,
                          const IUpdateUIPtr& UpdateUI) {
  // The header carries the same Version that shapes the two parts after it, so a reader can decode
  // them.
  TFileVerify::Stream(VerifyText, Version, &Stream);
  Sections.Alignment()->StreamData(rwWrite, Version, Stream, UpdateUI);
  Sections.StreamData(rwWrite, Version, Stream, UpdateUI);
}

bool TXSectionFile::Verify(TStream& Stream, TFileVersion& Version) {
  TFileVerify verify;
  if (!verify.Verify(VerifyText, &Stream)) return false;
  Version = verify.Version;
  return true;
}

void TXSectionFile::Read(TStream& Stream, TFileVersion Version, TXSectionArray& Sections,
                         const IUpdateUIPtr& UpdateUI) {
  Sections.RemoveAll();
  Sections.Alignment()->StreamData(rwRead, Version, Stream, UpdateUI);
  Sections.StreamData(rwRead, Version, Stream, UpdateUI);
}
