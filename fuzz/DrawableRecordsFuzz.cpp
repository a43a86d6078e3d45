// The stored records of the drawing side read from any bytes: the first
// byte picks the record (a set of drawable lists with their visible flags,
// an axis title, the lines of a value bar, an axes grid, an axis, an axis'
// value texts), the second the
// file version 1.0 to 1.27, the rest is the record.
// Checks: a memory stream and a file stream with a tiny buffer read the same;
// what was read, written and read again writes the same bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "core/StreamData.h"
#include "fuzz/FuzzRecordTable.h"
#include "core/AxisData.h"
#include "core/HelperVCL.h"
#include "render/ArrayListData.h"
#include "render/Axis.h"
#include "render/GLAxisLabel.h"
#include "render/GLGrid.h"
#include "render/GLTextList.h"
#include "render/ListDataVisual.h"
#include "render/ValueBar.h"

namespace {

class TFuzzDrawableItem final : public TDataVisual {
 public:
  TCoOrd GetCoOrd() const override { return CoOrd; }
  void StreamData(TModeRW Action, TFileVersion, TStream& Stream) override {
    ::StreamValue(Action, Stream, CoOrd.x);
    ::StreamValue(Action, Stream, CoOrd.y);
    ::StreamValue(Action, Stream, CoOrd.z);
  }
  TCoOrd CoOrd;
};

class TFuzzDrawableList final : public TListDataVisualEdit {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TFuzzDrawableList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TFuzzDrawableItem>(); }
  int64_t MinStoredItemSize() const override { return 3 * sizeof(double); }
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override { return TRenderOptionsNode::Create(psBox, 5); }
  QStringList FieldHeadings() const override { return {}; }
  void glSetData() override { TListDataVisualEdit::glSetData(); }
  QString FieldToString(int, int) override { return QString(); }
  void StringToField(int, int, const QString&) override {}
};

const std::vector<TFuzzRecordRoundTrip>& DrawableRecords() {
  static const std::vector<TFuzzRecordRoundTrip> records = {
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TArrayListData<TFuzzDrawableList> lists;
        lists.StreamData(rwRead, Version, In, nullptr);
        lists.StreamData(rwWrite, CurrentFileVersion(), Out, nullptr);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TGLAxisLabelX title(nullptr, nullptr);
        title.StreamData(rwRead, Version, In);
        title.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TValueBarLines lines;
        lines.StreamData(rwRead, Version, In);
        lines.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TGLGrid grid(slProportional);
        grid.StreamData(rwRead, Version, In);
        grid.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TXAxis axis(std::make_unique<TAxisData>(adPos, 0, 1));
        axis.StreamData(rwRead, Version, In);
        axis.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
      [](TStream& In, TFileVersion Version, TStream& Out) {
        TGLXAxisText texts(clBlack, 0, 10, nullptr);
        texts.StreamData(rwRead, Version, In);
        texts.StreamData(rwWrite, CurrentFileVersion(), Out);
      },
  };
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzRecordTable(DrawableRecords(), "drawable.bin", Data, Size);
}
