/*
 * Feeds rendered frames to a video writer, works out how long each frame shows, and stores and
 * loads the parameters behind that. Generate marks the last frame before passing it to AddImage,
 * and FrameLength reads that mark, so the order matters. The parameters are shared by pointer and
 * have to outlive the TVideo.
 */
#include "core/Video.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "core/CancelOp.h"
#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "core/SysUtils.h"

namespace {

TVideoParamsDialog& ParamsDialog() {
  // Created on first use, so a dialog can be installed even while other static objects are being
  // initialised.
  static TVideoParamsDialog dialog;
  return dialog;
}

}  // namespace

TVideoParamsDialog SetVideoParamsDialog(TVideoParamsDialog Dialog) { return std::exchange(ParamsDialog(), std::move(Dialog)); }

void TVideoParams::AssignFrom(const TVideoParams& Data) {
  Loops = Data.Loops;
  Mode = Data.Mode;
  Value = Data.Value;
  ValueFinal = Data.ValueFinal;
}

void TVideoParams::DataWrite(TFileVersion, TStream& Stream) const {
  Stream.WriteValue(static_cast<uint8_t>(Mode));
  Stream.WriteValue(Value);
  Stream.WriteValue(ValueFinal);
  Stream.WriteValue(ValueFinal);
  Stream.WriteValue(static_cast<uint16_t>(0));
}

void TVideoParams::DataRead(TFileVersion, TStream& Stream) {
  // Byte 0 is the mode, 1 and 2 Value, 3 to 6 the two copies of ValueFinal, low byte first, and 7
  // and 8 the filler. Reading all nine leaves the stream behind the block.
  uint8_t block[9];
  Stream.ReadBuffer(block, sizeof block);
  // Tested before any field is assigned, so a refused block leaves the parameters as they were.
  if (block[0] > vmVariable)
    throw EReadError(QStringLiteral("The video parameters hold an unknown frame mode (%1).").arg(block[0]));
  Mode = static_cast<TVideoMode>(block[0]);
  Value = static_cast<uint16_t>(block[1] | block[2] << 8);
  // The first copy of the final frame's length is not read.
  ValueFinal = static_cast<uint16_t>(block[5] | block[6] << 8);
}

TVideo::TVideo(TVideoParams* AData) : Data(AData) {}

uint16_t TVideo::FrameLength(float Days) const {
  if (FIsFinalFrame || std::isinf(Days)) return Data->ValueFinal;
  if (std::fabs(Days) <= 1.0E-4 || Data->Mode != vmVariable) return Data->Value;
  // A length of 0 per day (only a stored block can hold it) gives frames
  // of no length rather than a division by zero.
  if (Data->Value == 0) return 0;
  // Limits the days before multiplying, so the product fits 16 bits. With Value 50 the cap is 1310
  // days: 2.5 days give 125, 2000 days give 65500. Negative days end at 0 through the clamp, and a
  // NaN takes the cap.
  const double cap = 65500.0 / Data->Value;
  const double days = cap > Days ? Days : cap;
  return static_cast<uint16_t>(std::clamp<int64_t>(Round(days * Data->Value), 0, 65500));
}

std::unique_ptr<TVideoParamsIndex> TVideo::GetVideoParams(const QStringList& Strings) {
  auto params = std::make_unique<TVideoParamsIndex>();
  if (!ParamsDialog() || !ParamsDialog()(Strings, *params)) return nullptr;
  return params;
}

void TVideo::Generate(TStartEndIndex Index, const TGetVideoImage& GetImage, const IUpdateUIPtr& UpdateUI) {
  if (Index.EndIndex < Index.StartIndex) return;
  if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Generating Video..."), 0, 100);
  std::atomic<bool> cancel{false};
  // Its destructor ends the cancel question and the progress on every way out: finished, cancelled
  // or thrown. Declared after cancel, it is destroyed first, while the flag it points to still
  // exists.
  struct TFinalise {
    const IUpdateUIPtr& UpdateUI;
    const std::atomic<bool>* Cancel;
    ~TFinalise() {
      CancelOp.Finalise(Cancel);
      if (UpdateUI) UpdateUI->Finalise();
    }
  } finalise{UpdateUI, &cancel};
  CancelOp.Initialise(&cancel, QStringLiteral("Do you want to CancelVideo video generation?"),
                      QStringLiteral("The video generation had already finished."));
  for (int32_t i = Index.StartIndex; i <= Index.EndIndex; ++i) {
    const QImage image = GetImage(i);
    if (image.isNull()) throw EVesk(QStringLiteral("Frame %1 of the video could not be drawn.").arg(i));
    if (UpdateUI) UpdateUI->SetProgress(Index.Percent(i));
    FIsFinalFrame = i == Index.EndIndex;
    AddImage(image, GenerateDuration);
    // The Escape key reaches the cancel question between frames.
    Platform().ProcessMessages();
    if (cancel.load()) return;
  }
}

QString TVideo::GetFileName() {
  TFileDialogParams params;
  params.Filter = Filter();
  // Drops the first character of the extension, so ".gif" would become "gif".
  params.DefaultExt = Ext().mid(1);
  params.OverwritePrompt = false;
  QString fileName;
  if (!Platform().SaveDialog(params, fileName)) return QString();
  return fileName;
}
