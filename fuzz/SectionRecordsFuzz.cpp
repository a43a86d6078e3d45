// The section records read from any bytes: a long section (its string, then
// its profile), a set of cross-section profiles (the data-array block), or a
// line interpolation with its kind byte. The first byte picks which, the
// second the file version 1.0 to 1.27. Beyond the shared round-trip checks,
// every cross section of a set read must show the profile at its place.
#include <cstdint>
#include <memory>

#include "fuzz/FuzzRecordTable.h"
#include "surface/CrossSection.h"
#include "surface/LineInterpolate.h"
#include "surface/Section.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         TSection section;
         section.StreamData(rwRead, Version, In, nullptr);
         section.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
       },
       [](TStream& In, TFileVersion Version, TStream& Out) {
         TXSectionArray sections;
         sections.StreamData(rwRead, Version, In, nullptr);
         if (sections.XSectionCount() != sections.Count()) FuzzFailure("a profile without its cross section");
         for (int i = 0; i < sections.Count(); ++i)
           if (sections.GetXSection(i)->Section() != sections.GetDataArray(i)) FuzzFailure("a cross section shows another profile");
         sections.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
       },
       [](TStream& In, TFileVersion Version, TStream& Out) {
         std::unique_ptr<TLineInterpolate> object;
         TLineInterpolate::StreamObject(rwRead, Version, In, object);
         if (!object) FuzzFailure("read without an object");
         TLineInterpolate::StreamObject(rwWrite, CurrentFileVersion(), Out, object);
       }},
      "section_records.bin", Data, Size);
}
