// The stored flow models of a project and the records of a flow result
// file, read from any bytes: the first byte picks the record (the model
// list of a project, one result record of a model), the second the file
// version 1.0 to 1.27, the rest is the record. The models stand on a
// document of two small surfaces. Checks: a memory stream and a file
// stream with a tiny buffer read the same; what was read, written and read
// again writes the same bytes; what was read runs ten iterations (a run
// may stop with an error, but leaves every node a state a model can
// hold).
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/FileData.h"
#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "flow/ListFVSW.h"
#include "fuzz/FuzzRecordTable.h"
#include "surface/ArraySurface.h"

namespace {

// Reads with the checkers at Version, writes at the current version.
class TFuzzVersionScope {
 public:
  TFuzzVersionScope(TFileVerify& Verify, TFileVersion Version)
      : FVerify(Verify), FSaved(FileVerifier->Version), FSavedOwn(Verify.Version) {
    FileVerifier->Version = Version;
    Verify.Version = Version;
  }
  ~TFuzzVersionScope() {
    FileVerifier->Version = FSaved;
    FVerify.Version = FSavedOwn;
  }

 private:
  TFileVerify& FVerify;
  TFileVersion FSaved, FSavedOwn;
};

// Two surfaces of 3 x 2 and 2 x 2 squares, the first carrying a value.
TArraySurface& Surfaces() {
  static TArraySurface* surfaces = [] {
    auto* made = new TArraySurface;
    for (int s = 0; s < 2; ++s) {
      ISurfacePtr surface = made->Add();
      const int columns = 3 - s;
      TListNodeSurface* nodes = surface->GetNodesSurface();
      for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= columns; ++i) nodes->AddData({double(i), double(j), 0.1 * i});
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < columns; ++i) {
          const auto at = [&](int a, int b) { return nodes->GetNode(b * (columns + 1) + a); };
          surface->GetElements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
          surface->GetElements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
      surface->SetDataIndex();
    }
    made->GetSurface(0)->GetNodesSurface()->ElevationsToValues(QStringLiteral("base"));
    return made;
  }();
  return *surfaces;
}

TFileVerify& Verify() {
  static TFileVerify verify;
  return verify;
}

// Whether the next record read runs: once per input, from the first read.
bool RunAfterReading = false;

// Ten iterations of the model from the state it holds.
void RunTenIterations(TFVSW& Model) {
  auto control = std::make_shared<TNMRunControlIterationMax>(&Model);
  control->IterationMax = 9;  // complete when the tenth iteration is done
  Model.SetRunControl(control);
  try {
    Model.Run();
  } catch (const EVesk&) {
  }
  const TListUSWNodeFV& nodes = Model.ModelData->UNode;
  for (int k = 0; k < nodes.Count(); ++k)
    if (!TUSW::Storable(nodes.Items(k)->U())) FuzzFailure("a run left a node a state no model can hold");
}

const std::vector<TFuzzRecordRoundTrip>& Records() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TListFVSW list(nullptr, &Verify(), &Surfaces(), nullptr);
        {
          TFuzzVersionScope scope(Verify(), Version);
          list.StreamData(rwRead, Verify(), In, nullptr);
        }
        list.StreamData(rwWrite, Verify(), Out, nullptr);
        if (!std::exchange(RunAfterReading, false)) return;
        for (int i = 0; i < list.Count() && i < 4; ++i) RunTenIterations(*list.Items(i));
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        auto model = TNumericalMethodDynamic::Create<TFVSW>(&Verify(), &Surfaces(), nullptr);
        {
          TFuzzVersionScope scope(Verify(), Version);
          model->StreamResults(rwRead, In);
        }
        model->StreamResults(rwWrite, Out);
        if (std::exchange(RunAfterReading, false)) RunTenIterations(*model);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  RunAfterReading = true;
  FuzzRecordTable(Records(), "flow-model.bin", Data, Size);
  RunAfterReading = false;
  return 0;
}
