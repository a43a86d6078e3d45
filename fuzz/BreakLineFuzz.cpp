// Break lines read from any bytes over a node list of six surface nodes: one
// line's record, or a list's block of lines. The first byte picks which, the
// second the file version 1.0 to 1.27. Beyond the shared round-trip checks,
// every node's break-line count must equal the entries that hold it, and
// freeing the lines must bring every count back to 0.
#include <cstdint>
#include <map>

#include "fuzz/FuzzRecordTable.h"
#include "surface/BreakLineList.h"

namespace {

struct TBreakLineFuzzNodes {
  TBreakLineFuzzNodes() {
    for (int i = 0; i < 6; ++i) Nodes.AddData(TCoOrd{double(i % 3), double(i / 3), double(i)});
  }
  void CheckCounts(const std::vector<const TBreakLine*>& Lines) const {
    std::map<const TNodeSurface*, int> held;
    for (const TBreakLine* line : Lines)
      for (const TNodeSurface* node : *line) ++held[node];
    for (int i = 0; i < Nodes.Count(); ++i)
      if (Nodes.GetNodeSurface(i)->BreakNodeCount != held[Nodes.GetNodeSurface(i)]) FuzzFailure("a break-line count is not true");
  }
  void CheckReleased() const {
    for (int i = 0; i < Nodes.Count(); ++i)
      if (Nodes.GetNodeSurface(i)->BreakNodeCount != 0) FuzzFailure("a freed line left a count behind");
  }
  TListNodeSurface Nodes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         TBreakLineFuzzNodes f;
         {
           TBreakLine line(bltGeneral, false, &f.Nodes, nullptr);
           line.StreamData(rwRead, Version, &f.Nodes, In);
           f.CheckCounts({&line});
           line.StreamData(rwWrite, CurrentFileVersion(), &f.Nodes, Out);
         }
         f.CheckReleased();
       },
       [](TStream& In, TFileVersion Version, TStream& Out) {
         TBreakLineFuzzNodes f;
         {
           TBreakLines lines(&f.Nodes, nullptr);
           try {
             lines.StreamData(rwRead, Version, &f.Nodes, In);
           } catch (...) {
             lines.RemoveAll();
             f.CheckReleased();
             throw;
           }
           f.CheckCounts(std::vector<const TBreakLine*>(lines.begin(), lines.end()));
           lines.StreamData(rwWrite, CurrentFileVersion(), &f.Nodes, Out);
         }
         f.CheckReleased();
       }},
      "break_lines.bin", Data, Size);
}
