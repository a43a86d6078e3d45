// The stored records of the flow model read from any bytes: the first byte
// picks the record (flow state, time-stamped state, Manning law, Bingham
// law, a model's run settings with its result-file options and run
// control), the second the file version 1.0 to 1.27, the rest is the
// record. Checks: a memory stream and a file stream with a tiny buffer read
// the same; what was read, written and read again writes the same bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/FileData.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "flow/NumericalMethod.h"
#include "flow/Sf2D.h"
#include "flow/U2D.h"
#include "fuzz/FuzzRecordTable.h"

namespace {

class TFuzzFlowResult : public TFileResult {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("vskcfd"); }
  QString GetFilter() const override { return QStringLiteral("Vesk FD Result File|*.vskcfd|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Fluid Dynamics"); }
  void InitialiseInterval() override { Interval = TInterval::Create(15.0); }
  void WriteIndexData() override {}
  void ReadIndexData(const IUpdateUIPtr&) override {}
};

// A method with nothing to run: only its settings are read and written.
class TFuzzFlowMethod : public TNumericalMethodDynamic {
 public:
  using TNumericalMethodDynamic::TNumericalMethodDynamic;
  QString GetText() const override { return QString(); }
  bool GetBoundaryDelta() override { return false; }
  float GetDeltaMax() override { return 0; }
  bool GetLocationWet(const TCoOrd&) override { return false; }
  std::unique_ptr<TFileResult> CreateResultFile() override { return TFileResult::Create<TFuzzFlowResult>(); }
  float TimeStep() override { return 1; }
  bool RunComplete() override { return true; }
  void Step(double) override {}
};

// Reads with the checker at Version, writes at the current version.
class TFuzzVersionScope {
 public:
  explicit TFuzzVersionScope(TFileVersion Version) : FSaved(FileVerifier->Version) { FileVerifier->Version = Version; }
  ~TFuzzVersionScope() { FileVerifier->Version = FSaved; }

 private:
  TFileVersion FSaved;
};

const std::vector<TFuzzRecordRoundTrip>& FlowRecords() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TU2D state;
        {
          TFuzzVersionScope scope(Version);
          state.StreamData(rwRead, In);
        }
        TFuzzVersionScope scope(CurrentFileVersion());
        state.StreamData(rwWrite, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TTimeU2D stamped;
        {
          TFuzzVersionScope scope(Version);
          stamped.ReadData(In);
        }
        TFuzzVersionScope scope(CurrentFileVersion());
        stamped.WriteData(Out);
      },
      [](TStream& In, TFileVersion, TStream& Out) {
        TSf2DManning law;
        law.StreamData(rwRead, In);
        law.StreamData(rwWrite, Out);
      },
      [](TStream& In, TFileVersion, TStream& Out) {
        TSf2DBingham law;
        law.StreamData(rwRead, In);
        law.StreamData(rwWrite, Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TFileVerify readVerify(Version), writeVerify;
        auto method = TNumericalMethodDynamic::Create<TFuzzFlowMethod>(&readVerify);
        method->StreamData(rwRead, In, nullptr);
        method->FileVerify = &writeVerify;
        method->StreamData(rwWrite, Out, nullptr);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(FlowRecords(), "flow.bin", Data, Size);
}
