// The pond/dam data file read from any bytes (header, plane, curve), and the
// same bytes as the pond collection's record of a project file and the
// active ponds' record of a result file. Checks: a memory stream and a file
// stream with a tiny buffer read the same; a read plane stands at its
// generation elevation with every triangle in its nodes' lists; what was
// read, written and read again writes the same bytes.
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace {

const std::vector<TColor> PondColours{0xFFFF00, 0x800000};

void CheckPlane(const ISurfacePlaneVol& Plane) {
  const TListElementPlane& elements = *Plane.GetPlaneElementList();
  for (int t = 0; t < elements.Count(); ++t) {
    const TElementPlane* element = elements.PlaneElement(t);
    const double level = element->ElevationPlane, generated = Plane.GetElevationPlaneMax();
    if (!(level == generated || (std::isnan(level) && std::isnan(generated))))
      FuzzFailure("a triangle off the plane's elevation");
    for (int k = 0; k < 3; ++k) {
      const TNode3D* node = element->GetNode(k);
      if (!node || std::count(node->Elements.begin(), node->Elements.end(), element) < 1)
        FuzzFailure("a plane triangle missing from its node's list");
    }
  }
}

QByteArray ReadAndWriteBackPondDam(TStream& Stream) {
  const ISurfacePlaneVolPtr plane = TArraySurfacePlaneVol::ReadPondDam(PondColours, Stream, nullptr);
  if (!plane) return QByteArray("not a pond/dam file");
  CheckPlane(*plane);
  (void)plane->MaxVolume();
  (void)plane->GetBoundary();
  TMemoryStream out;
  TArraySurfacePlaneVol::WritePondDam(TFileVersion::Create(), plane, out, nullptr);
  out.WriteValue(Stream.Position());
  return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
}

// The collection's and the result list's records from the same bytes.
void ReadRecords(const std::vector<uint8_t>& Bytes) {
  (void)FuzzOutcome([&] {
    TMemoryStream stream(Bytes);
    TArraySurfacePlaneVol ponds(PondColours);
    ponds.StreamData(rwRead, TFileVersion::Create(), stream, nullptr);
    for (int i = 0; i < ponds.PlaneCount(); ++i) {
      CheckPlane(*ponds.GetPlane(i));
      if (ponds.GetDataArray(i) != ponds.GetPlane(i)->GetVolumeElevation()) FuzzFailure("a curve off its plane");
    }
    return QByteArray();
  });
  (void)FuzzOutcome([&] {
    TMemoryStream stream(Bytes);
    TListSurfacePlaneVol ponds(PondColours);
    ponds.StreamData(rwRead, TFileVersion::Create(1, 20), stream);
    (void)ponds.MaxVol();
    return QByteArray();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFileStream::SyncOnClose = false;
  const std::vector<uint8_t> bytes(Data, Data + Size);
  const TFuzzOutcome memory = FuzzOutcome([&] {
    TMemoryStream stream(bytes);
    return ReadAndWriteBackPondDam(stream);
  });
  const QString fileName = FuzzWriteFile("pond.pnd", bytes.data(), bytes.size());
  const TFuzzOutcome file = FuzzOutcome([&] {
    TFileStream stream(fileName, TFileMode::fmOpenRead, 3);
    return ReadAndWriteBackPondDam(stream);
  });
  FuzzExpectSame("memory and small-buffer file streams", memory, file);

  if (memory.Read && memory.Bytes.size() > 8) {
    const QByteArray written = memory.Bytes.left(memory.Bytes.size() - 8);
    const TFuzzOutcome again = FuzzOutcome([&] {
      TMemoryStream stream(std::vector<uint8_t>(written.begin(), written.end()));
      return ReadAndWriteBackPondDam(stream);
    });
    if (!again.Read || again.Bytes.left(again.Bytes.size() - 8) != written) FuzzFailure("read, write, read again", again.Text());
  }
  ReadRecords(bytes);
  return 0;
}
