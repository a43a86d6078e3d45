// The long-section files read from any bytes: the header decides between a
// single section and a set of sections (or neither), then the section or
// the set is read at the header's version. Checks: a memory stream and a
// file stream with a tiny buffer read the same; what was read, written at
// the same version and read again writes the same bytes; a set read has its
// first section active and every section coloured by its position.
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzFileRoundTrip.h"
#include "fuzz/FuzzSupport.h"
#include "surface/ArraySection.h"

namespace {

QByteArray ReadAndWriteBackSectionFile(TStream& Stream) {
  TFileVersion version;
  const TSectionFile::TKind kind = TSectionFile::Kind(Stream, version);
  TMemoryStream out;
  out.WriteValue(static_cast<uint8_t>(kind));
  if (kind == TSectionFile::skSection) {
    std::unique_ptr<TSection> section = TSectionFile::ReadSection(Stream, version, nullptr);
    TSectionFile::WriteSection(out, *section, version, nullptr);
  } else if (kind == TSectionFile::skArray) {
    std::unique_ptr<TArraySection> sections = TSectionFile::ReadSectionArray(Stream, version, nullptr);
    if (sections->Count() > 0 && sections->ActiveIndex() != 0) FuzzFailure("a set read without its first section active");
    for (int k = 0; k < sections->Count(); ++k)
      if (sections->GetDataArray(k)->SectionColour() != TArraySection::SectionColour(k))
        FuzzFailure("a section read without its colour");
    TSectionFile::WriteSectionArray(out, *sections, version, nullptr);
  }
  return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzFileRoundTrip(Data, Size, "section.vskalsc", ReadAndWriteBackSectionFile);
}
