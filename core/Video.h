// Videos of runs: the parameters of a video (how long each frame shows, how
// often the video loops) and the base of the video writers, which also
// renders a range of frames into a writer with progress and cancel.
//
// Frame lengths are milliseconds, as the user types them; a writer converts
// them to the unit of its file format (GIF: hundredths of a second).
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/IUpdateUI.h"
#include "core/IVideo.h"
#include "core/StreamData.h"
#include "core/Vars.h"

class TStream;

enum TVideoMode : uint8_t { vmFixed, vmVariable };

class TVideoParams {
 public:
  virtual ~TVideoParams() = default;

  // Copies every field.
  void AssignFrom(const TVideoParams& Data);
  // The stored block, 9 bytes in every file version: the mode (1 byte),
  // Value (UInt16), ValueFinal twice (UInt16 each) and two zero bytes. The
  // loop count is not stored. Reading takes ValueFinal from its second copy
  // and refuses a mode beyond vmVariable (EReadError), changing nothing.
  void DataRead(TFileVersion Version, TStream& Stream);
  void DataWrite(TFileVersion Version, TStream& Stream) const;

  // How often the video plays; 0 for ever.
  int32_t Loops = 0;
  TVideoMode Mode = vmFixed;
  // Milliseconds an ordinary frame shows (fixed mode), or milliseconds per
  // day the frame stands for (variable mode).
  uint16_t Value = 50;
  // Milliseconds the final frame shows.
  uint16_t ValueFinal = 500;
};

// The parameters with the inclusive range of frames to render.
class TVideoParamsIndex : public TVideoParams {
 public:
  TStartEndIndex Index;
};

// The dialog that asks for the parameters and the frame range: Strings holds
// one line per frame that can be rendered. True when the user confirmed.
using TVideoParamsDialog = std::function<bool(const QStringList& Strings, TVideoParamsIndex& Params)>;
// Installs the dialog (the widget library does at start-up); nullptr
// uninstalls it, and the parameters are then never asked for. Answers the
// dialog it replaces.
TVideoParamsDialog SetVideoParamsDialog(TVideoParamsDialog Dialog);

// Renders frame Index of a video; a null image stops the video with an
// error.
using TGetVideoImage = std::function<QImage(int Index)>;

class TVideo : public IVideo {
 public:
  // Keeps Data (not owned); the next frame is not the final one.
  explicit TVideo(TVideoParams* AData);

  // The final frame's length when IsFinalFrame is set or Days is infinite;
  // Value for a duration within 1e-4 days of 0 or in fixed mode; otherwise
  // Days x Value rounded (ties to even), at most 65500.
  uint16_t FrameLength(float Days) const override;

  // Asks for the parameters of a video over the frames of Strings (one line
  // each) with the installed dialog: the defaults with the chosen line
  // numbers (from 0) as Index, nullptr when the user cancelled or no dialog
  // is installed.
  static std::unique_ptr<TVideoParamsIndex> GetVideoParams(const QStringList& Strings);
  // Adds frames Index.StartIndex to Index.EndIndex (nothing when the range
  // is empty), each rendered by GetImage, with the progress as a percentage
  // and the Escape key's question bound to the cancel record; the last
  // frame is the final frame. A cancel keeps the frames added so far. Every
  // frame counts as 50 days.
  void Generate(TStartEndIndex Index, const TGetVideoImage& GetImage, const IUpdateUIPtr& UpdateUI);
  // The save dialog over the writer's filter (no overwrite question); empty
  // when cancelled.
  QString GetFileName();

  bool IsFinalFrame() const { return FIsFinalFrame; }
  void SetIsFinalFrame(bool Value) { FIsFinalFrame = Value; }
  TVideoMode Mode() const { return Data->Mode; }
  uint16_t Value() const { return Data->Value; }
  uint16_t ValueFinal() const { return Data->ValueFinal; }
  TVideoParams* Params() const { return Data; }

  static constexpr float GenerateDuration = 50.0f;

 protected:
  bool FIsFinalFrame = false;
  TVideoParams* Data;
};
