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
#include "fuzz/FuzzSupport.h"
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

using TDrawableRoundTrip = std::function<void(TStream& In, TFileVersion Version, TStream& Out)>;

const std::vector<TDrawableRoundTrip>& DrawableRecords() {
  static const std::vector<TDrawableRoundTrip> records = {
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

TFuzzOutcome DrawableRoundTrip(const TDrawableRoundTrip& Record, TStream& In, TFileVersion Version) {
  return FuzzOutcome([&] {
    TMemoryStream out;
    Record(In, Version, out);
    // Where the reader stopped matters to whatever the file holds next.
    out.WriteValue(In.Position());
    return QByteArray(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<qsizetype>(out.Size()));
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const TDrawableRoundTrip& record = DrawableRecords()[Data[0] % DrawableRecords().size()];
  const TFileVersion version = TFileVersion::Create(1, Data[1] % 28);
  const std::vector<uint8_t> bytes(Data + 2, Data + Size);

  TMemoryStream memory(bytes);
  const TFuzzOutcome fromMemory = DrawableRoundTrip(record, memory, version);
  const QString fileName = FuzzWriteFile("drawable.bin", bytes.data(), bytes.size());
  TFileStream file(fileName, TFileMode::fmOpenRead, 3);
  FuzzExpectSame("memory and small-buffer file streams", fromMemory, DrawableRoundTrip(record, file, version));

  if (fromMemory.Read) {
    // The written record without the position word behind it.
    const QByteArray written = fromMemory.Bytes.left(fromMemory.Bytes.size() - 8);
    TMemoryStream again(std::vector<uint8_t>(written.begin(), written.end()));
    const TFuzzOutcome second = DrawableRoundTrip(record, again, CurrentFileVersion());
    if (!second.Read || second.Bytes.left(second.Bytes.size() - 8) != written)
      FuzzFailure("read, write, read again", second.Text());
  }
  return 0;
}
