// The surface file read from any bytes: header, node list, triangle list
// with its boundary edges, break lines. Checks: a memory stream and a file
// stream with a tiny buffer read the same; after a read every triangle is in
// its nodes' lists, every break line holds only nodes of the node list and
// every node's break-line count is the number of entries holding it; what
// was read, written and read again writes the same bytes; a node deleted
// from what was read, the surface triangulated again and another node
// deleted leave every link true.
#include <cstdint>
#include <map>
#include <vector>

#include "core/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SurfaceFuzzChecks.h"
#include "surface/Surface.h"

namespace {

void CheckSurfaceFileLinks(const TSurface& Surface) {
  const TListNodeSurface& nodes = *Surface.Nodes();
  for (int t = 0; t < Surface.Elements()->Count(); ++t)
    for (int k = 0; k < 3; ++k) {
      const TNode3D* node = Surface.Elements()->GetElement(t)->GetNode(k);
      if (!node || std::count(node->Elements.begin(), node->Elements.end(), Surface.Elements()->GetElement(t)) < 1)
        FuzzFailure("a triangle missing from its node's list");
    }
  std::map<const TNodeSurface*, int> held;
  for (const TBreakLine* line : *Surface.GetBreakLines())
    for (const TNodeSurface* node : *line) {
      if (nodes.IndexOf(node) < 0) FuzzFailure("a break line holds a node outside the surface");
      ++held[node];
    }
  for (int i = 0; i < nodes.Count(); ++i)
    if (nodes.GetNodeSurface(i)->BreakNodeCount != held[nodes.GetNodeSurface(i)]) FuzzFailure("a break-line count is not true");
}

QByteArray ReadAndWriteBackSurfaceFile(TStream& Stream, bool Edit = false) {
  TSurface surface;
  surface.StreamSurfaceFile(rwRead, nullptr, Stream);
  CheckSurfaceFileLinks(surface);
  // Stored triangles keep the turning they were stored with.
  SurfaceFuzzChecks::CheckTriangleLinks(*surface.Nodes(), *surface.Elements(), false);
  (void)surface.Elevation({0.5, 0.5, 0});
  TMemoryStream out;
  surface.StreamSurfaceFile(rwWrite, nullptr, out);
  out.WriteValue(Stream.Position());
  if (Edit) {
    SurfaceFuzzChecks::EditAfterRead(surface, false);
    CheckSurfaceFileLinks(surface);
  }
  return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::vector<uint8_t> bytes(Data, Data + Size);
  const TFuzzOutcome memory = FuzzOutcome([&] {
    TMemoryStream stream(bytes);
    return ReadAndWriteBackSurfaceFile(stream, true);
  });
  const QString fileName = FuzzWriteFile("surface.VDTM", bytes.data(), bytes.size());
  const TFuzzOutcome file = FuzzOutcome([&] {
    TFileStream stream(fileName, TFileMode::fmOpenRead, 3);
    return ReadAndWriteBackSurfaceFile(stream);
  });
  FuzzExpectSame("memory and small-buffer file streams", memory, file);

  if (memory.Read) {
    const QByteArray written = memory.Bytes.left(memory.Bytes.size() - 8);
    const TFuzzOutcome again = FuzzOutcome([&] {
      TMemoryStream stream(std::vector<uint8_t>(written.begin(), written.end()));
      return ReadAndWriteBackSurfaceFile(stream);
    });
    if (!again.Read || again.Bytes.left(again.Bytes.size() - 8) != written) FuzzFailure("read, write, read again", again.Text());
  }
  return 0;
}
