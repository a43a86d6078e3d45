// The cut/fill window: the cut and the fill volume-elevation curves of an
// incremental volume run between two surfaces, drawn together in a flat
// graph (fill green, cut red), one of them in the grid ("Fill" or "Cut").
// It saves and opens both as a cut/fill file ("vskcfv": the header "Vesk
// DTM VolCutFill", the cut curve, the fill curve); any other name saves or
// reads the curve shown in the grid as text.
//
// Opened by the surface editor's TIN volume command (a run at several
// elevations) and by its open command for a cut/fill file. Modeless; frees
// itself and its curves when closed. Make one with TFrmData::Create<T>().
#pragma once

#include <memory>

#include "views/Frm2DGraph.h"

class QToolBar;
class TVolElevCurve;

class TFrmCutFill : public TFrm2DGraph {
  friend class TFrmData;

 public:
  ~TFrmCutFill() override;

  static const QString VerifyText;

  // Takes the two curves (empty ones when null): fill in the grid, both
  // drawn, the view fitted to them.
  void SetCurves(std::unique_ptr<TVolElevCurve> ACut, std::unique_ptr<TVolElevCurve> AFill);

  // The grid shows the fill (cut) curve; the view keeps both.
  void actFillExecute();
  void actCutExecute();

  QString GetDefaultExt() override { return QStringLiteral("vskcfv"); }
  QString GetOpenFilter() override;
  QString GetCaptionTitle() override { return QStringLiteral("Cut/Fill"); }
  // A cut/fill file replaces both curves; another file is read as text into
  // the curve in the grid.
  bool FileOpen(const QString& FileName) override;
  // "vskcfv" in any letter case writes the cut/fill file, other names the
  // curve in the grid as text.
  bool FileSave(TFileVersion Version, const QString& FileName) override;
  void DisposeObjects() override;

  // The file's body after its header: the cut curve, then the fill curve.
  void ReadCutFill(const QString& FileName, TFileVersion Version, TStream& Stream);
  // The whole file: header, cut curve, fill curve.
  void WriteCutFill(TFileVersion Version, TStream& Stream, const QString& FileName = QString());

  TVolElevCurve* Cut() const { return FCut.get(); }
  TVolElevCurve* Fill() const { return FFill.get(); }

  QToolBar* tbCutFill = nullptr;
  QAction* actFill = nullptr;
  QAction* actCut = nullptr;

 protected:
  explicit TFrmCutFill(QWidget* AOwner = nullptr);
  void Construct() override;

 private:
  // Pens, the graph's data and the fitted view after the curves changed.
  void ShowCurves();

  std::unique_ptr<TVolElevCurve> FCut;
  std::unique_ptr<TVolElevCurve> FFill;
};
