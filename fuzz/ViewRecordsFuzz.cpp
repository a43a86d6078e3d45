// The stored records of a view read from any bytes: the first byte picks the
// record (perspective camera, model z scale, legend box, legend title,
// value-bar part, value bar, the terrain view's settings block, the 3D view
// block), the second the file version 1.0 to 1.27, the rest is the record.
// Checks: a memory stream and a file stream with a tiny buffer read the same;
// what was read, written and read again writes the same bytes, except for
// the camera and the 3D view block, which store positions they derive from
// angles and spheres, so a second write may differ in the last bits.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/AxisData.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "fuzz/FuzzRecordTable.h"
#include "render/Axis.h"
#include "render/GLGrid.h"
#include "render/GLRenderSphere.h"
#include "render/GLTextList.h"
#include "render/GLUniformLighting.h"
#include "render/Legend.h"
#include "render/LegendText.h"
#include "render/ShadeValueBar.h"
#include "render/Sphere.h"
#include "render/UniformModel.h"
#include "render/UniformView.h"
#include "render/ViewControl.h"

namespace {

class TFuzzViewOwner : public IViewControl {
 public:
  int Width() const override { return 800; }
  int Height() const override { return 600; }
};

TFuzzViewOwner& FuzzOwner() {
  static TFuzzViewOwner owner;
  return owner;
}

// The terrain view as the surface editor makes it, as far as its stored
// blocks need: the spheres, a model uniform of z scale 5, the lighting and a
// grid of two axes with their value texts.
struct TFuzzTerrainView {
  TFuzzTerrainView() {
    SphereView->SetRadius(100);
    SphereData->SetRadius(100);
    auto x = std::make_shared<TXAxis>(std::make_unique<TAxisData>(adPos, 0, 100));
    auto y = std::make_shared<TYAxis>(std::make_unique<TYAxisData>(adPos, 0, 100));
    x->SetNormalAxis(y.get());
    y->SetNormalAxis(x.get());
    x->SetAxisValues(std::make_shared<TGLXAxisText>(clBlack, 0.0f, 10, nullptr));
    y->SetAxisValues(std::make_shared<TGLYAxisText>(clBlack, 0.0f, 10, nullptr));
    Host = std::make_shared<TGLRenderDTM>(clGray, SpherePrevious, SphereData, SphereView);
    Host->SetGLModelUniform(Model);
    Host->SetGLLighting(Lighting);
    Host->SetGrid(std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{x, y}));
    Host->SetOwner(&FuzzOwner());
    Host->SetWindowSize(800, 600);
  }

  std::shared_ptr<TSphere> SphereView = std::make_shared<TSphere>();
  std::shared_ptr<TSphere> SphereData = std::make_shared<TSphere>();
  std::shared_ptr<TSphere> SpherePrevious = std::make_shared<TSphere>();
  std::shared_ptr<TGLUniformModel> Model =
      std::make_shared<TGLUniformModel>(5.0f, [view = SphereView.get()] { return view->GetCentroid(); });
  std::shared_ptr<TGLUniformLighting> Lighting = std::make_shared<TGLUniformLighting>();
  std::shared_ptr<TGLRenderDTM> Host;
};

struct TViewRecord {
  TFuzzRecordRoundTrip RoundTrip;
  bool Stable;  // a second round trip writes the same bytes
};

const std::vector<TViewRecord>& ViewRecords() {
  static const std::vector<TViewRecord> records = {
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         auto view = std::make_shared<TSphere>(), data = std::make_shared<TSphere>();
         view->SetRadius(100);
         data->SetRadius(100);
         TGLUniformViewPerspective camera(view, data);
         camera.StreamData(rwRead, Version, In);
         camera.StreamData(rwWrite, CurrentFileVersion(), Out);
       },
       false},
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         TGLUniformModel model(5.0f, [] { return TCoOrd(); });
         model.StreamData(rwRead, Version, In);
         model.StreamData(rwWrite, CurrentFileVersion(), Out);
       },
       true},
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         TLegend legend(&FuzzOwner());
         legend.StreamData(rwRead, Version, In);
         legend.StreamData(rwWrite, CurrentFileVersion(), Out);
       },
       true},
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         TLegendTitle title(&FuzzOwner(), TTextAlign::Create(ahCentre, avTop), QStringLiteral("LEGEND"));
         title.StreamData(rwRead, Version, In);
         title.StreamData(rwWrite, CurrentFileVersion(), Out);
       },
       true},
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         TShadeValueBar bar(&FuzzOwner());
         TLegendValueBar part(&FuzzOwner(), &bar);
         part.StreamData(rwRead, Version, In);
         part.StreamData(rwWrite, CurrentFileVersion(), Out);
       },
       true},
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         TShadeValueBar bar(&FuzzOwner());
         bar.StreamData(rwRead, Version, In);
         bar.StreamData(rwWrite, CurrentFileVersion(), Out);
       },
       true},
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         TFuzzTerrainView view;
         view.Host->StreamData(rwRead, Version, In);
         view.Host->StreamData(rwWrite, CurrentFileVersion(), Out);
       },
       true},
      {[](TStream& In, TFileVersion Version, TStream& Out) {
         TFuzzTerrainView view;
         view.Host->StreamVer1_4(rwRead, Version, In);
         view.Host->StreamVer1_4(rwWrite, CurrentFileVersion(), Out);
       },
       false},
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::vector<TViewRecord>& records = ViewRecords();
  if (Size < 2) return 0;
  const TViewRecord& record = records[Data[0] % records.size()];
  const TFileVersion version = TFileVersion::Create(1, Data[1] % 28);
  const std::vector<uint8_t> bytes(Data + 2, Data + Size);

  TMemoryStream memory(bytes);
  const TFuzzOutcome fromMemory = FuzzRecordRoundTrip(record.RoundTrip, memory, version);
  const QString fileName = FuzzWriteFile("view.bin", bytes.data(), bytes.size());
  TFileStream file(fileName, TFileMode::fmOpenRead, 3);
  FuzzExpectSame("memory and small-buffer file streams", fromMemory, FuzzRecordRoundTrip(record.RoundTrip, file, version));

  if (fromMemory.Read) {
    // The written record without the position word behind it.
    const QByteArray written = fromMemory.Bytes.left(fromMemory.Bytes.size() - 8);
    TMemoryStream again(std::vector<uint8_t>(written.begin(), written.end()));
    const TFuzzOutcome second = FuzzRecordRoundTrip(record.RoundTrip, again, CurrentFileVersion());
    if (!second.Read) FuzzFailure("what was written reads again", second.Text());
    if (record.Stable && second.Bytes.left(second.Bytes.size() - 8) != written)
      FuzzFailure("read, write, read again", second.Text());
    // What was written is read to its end.
    int64_t position = -1;
    std::memcpy(&position, second.Bytes.constData() + second.Bytes.size() - 8, sizeof position);
    if (position != written.size()) FuzzFailure("what was written is read to its end", second.Text());
  }
  return 0;
}
