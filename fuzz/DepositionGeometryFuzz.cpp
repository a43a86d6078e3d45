// The stored records of the deposition geometry read from any bytes: the
// first byte picks the record (a vector fill result as the result file
// holds it, a deposition node, a deposition vector, a line's vector
// generation settings, the run mode record, the vector grids' formats, a
// slope or corner vector, a line's slope list and its edge list, the
// vector sequence, a plain vector list), the
// second the file version 1.0 to 1.27, the rest is the record. A vector
// fill and a vector resolve their material against an array of two
// materials, a vector its raise record against a table of two records. Checks: a memory stream and a file stream with a
// tiny buffer read the same; what was read, written and read again writes
// the same bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "deposition/geometry/DepositionNode.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/ListDepositionVectorSlope.h"
#include "deposition/geometry/ListEdgeDeposition.h"
#include "deposition/geometry/RunData.h"
#include "deposition/geometry/VectorDataFormats.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "fuzz/FuzzRecordTable.h"

namespace {

struct TMaterials {
  TMaterials() {
    Materials.AddNew(0);
    Materials.AddNew(0);
  }
  TArrayBeachProfile Profiles;
  TArrayMaterial Materials{&Profiles};
};

// Two raise records.
struct TRaises {
  TRaises() {
    Table.Add();
    Table.Add();
  }
  TListRaiseElev Table;
};

// A vector that climbs straight up where it stands.
class TFuzzVector : public TDepositionVector {
 public:
  std::vector<float> glGetCoOrds() const override { return {}; }
  TCoOrd CoOrdElevation(double Elevation) const override { return TCoOrd(NodeCoOrd.x, NodeCoOrd.y, Elevation); }
  void SetNodeCoOrd() override { NodeCoOrd = CoOrdElevation(RaiseElevation()); }
};

// A closed line of three nodes with its edge list, for the references of
// slope vectors and lists.
struct TLine {
  TLine() {
    for (int k = 0; k < 3; ++k) {
      auto node = std::make_unique<TDepositionNodeLine>();
      node->CoOrd = TCoOrd(k * 10.0, k == 1 ? 0.0 : 10.0, 0);
      Nodes.Add(std::move(node));
    }
    for (int k = 0; k < 3; ++k) Edges.AddEdge(Nodes.GetNode(k), Nodes.GetNode((k + 1) % 3));
  }
  TListNode3D Nodes;
  TDepositionVectorData Gen;
  TListEdgeDeposition Edges{true, eoNone, dtUpstream, &Gen, &Nodes, nullptr, nullptr};
};

// A list whose vectors are plain slope vectors in the base list's form.
class TFuzzVectorList : public TListDepositionVector {
 public:
  std::unique_ptr<TData> NewData() override { return std::make_unique<TDepositionVectorSlope>(); }
};

const std::vector<TFuzzRecordRoundTrip>& Records() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TMaterials model;
        TVectorFill fill;
        fill.ReadData(Version, In, &model.Materials);
        fill.WriteData(CurrentFileVersion(), Out, &model.Materials);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TDepositionNode node(nullptr);
        node.StreamData(rwRead, Version, In);
        node.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TMaterials model;
        TRaises raises;
        TFuzzVector vector;
        vector.StreamData(rwRead, Version, In, &raises.Table, &model.Materials, nullptr);
        vector.StreamData(rwWrite, CurrentFileVersion(), Out, &raises.Table, &model.Materials, nullptr);
      },
      [](TStream& In, TFileVersion, TStream& Out) {
        TDepositionVectorData data;
        data.StreamData(rwRead, In);
        data.StreamData(rwWrite, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TRunData run;
        run.StreamData(rwRead, Version, &In);
        run.StreamData(rwWrite, CurrentFileVersion(), &Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TVectorDataFormats formats;
        formats.StreamData(rwRead, Version, In);
        formats.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TMaterials model;
        TRaises raises;
        TLine line;
        TVectorDepositionSlopeCorner vector;
        vector.StreamData(rwRead, Version, In, &raises.Table, nullptr, &model.Materials, &line.Edges);
        vector.StreamData(rwWrite, CurrentFileVersion(), Out, &raises.Table, nullptr, &model.Materials, &line.Edges);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TMaterials model;
        TRaises raises;
        TLine line;
        TListDepositionVectorSlope list(vtVectorBoundary, &raises.Table);
        list.EdgeList = &line.Edges;
        list.StreamData(false, rwRead, Version, In, &raises.Table, nullptr, &model.Materials);
        list.StreamData(false, rwWrite, CurrentFileVersion(), Out, &raises.Table, nullptr, &model.Materials);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TLine line;
        TListEdgeDeposition edges(false, eoNone, dtNone, &line.Gen, &line.Nodes, nullptr, nullptr);
        edges.StreamData(rwRead, Version, In, &line.Nodes, nullptr);
        edges.StreamData(rwWrite, CurrentFileVersion(), Out, &line.Nodes, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListDepositionVectorSlope a(vtVectorBoundary, nullptr), b(vtVectorPoint, nullptr);
        for (int k = 0; k < 2; ++k) {
          a.AddVectorOfKind(0);
          b.AddVectorOfKind(k);
        }
        const std::vector<TListDepositionVector*> lists = {&a, nullptr, &b};
        TDepositionVectorsList sequence;
        sequence.StreamData(lists, rwRead, Version, In);
        sequence.StreamData(lists, rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TMaterials model;
        TRaises raises;
        TFuzzVectorList list;
        list.StreamData(rwRead, Version, In, &raises.Table, &model.Materials, nullptr);
        list.StreamData(rwWrite, CurrentFileVersion(), Out, &raises.Table, &model.Materials, nullptr);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(Records(), "geometry.bin", Data, Size);
}
