// Deposition points: single discharge positions, each a node of a
// deposition line with an angle (radians, counter-clockwise from +x; shown
// in degrees) from which one slope vector runs.
//
// The point list creates its vector list and hands it to the model's vector
// array (TakeVectors), which owns it from then on. A point's Vector is a
// reference into that list. Removing points takes their own vectors out of
// the sequence and frees them; generation always puts the list back into
// the sequence and clears the changed flag only when it succeeded.
//
// Stored form of a point: the line node's, ConfineType (byte), Angle
// (Double). Of the list: the node list, VectorType (byte), the vector list.
#pragma once

#include "deposition/geometry/DepositionLine.h"

class TDepositionNodePoint : public TDepositionNodeLine {
 public:
  using TDepositionNodeLine::TDepositionNodeLine;

  bool LineDeposition() const override { return false; }
  void SetEnabled(bool Value) override;
  // The line node's text, TAB, the angle in degrees (CSV: without angle).
  QString ASCIIText() const override;
  // The line node's paste, then the angle in degrees when one follows.
  TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  void SetProperties(TValueListStrings& Editor) override;
  void GetProperties(TValueListStrings& Editor) override;
  IUndoPtr GetUndo(int Action, const TOnUndo& AOnUndo) override;
  TUndoPtr GetUndoPaste(const TOnUndo& OnUndo) override;

  TDepositionVector* Vector() const { return FVector; }
  void SetVector(TDepositionVector* Value) { FVector = Value; }
  TDepositionNodePoint* Next() const { return dynamic_cast<TDepositionNodePoint*>(TData::Next()); }

  double Angle = 0;
  TConfinementType ConfineType = ctAll;

 private:
  TDepositionVector* FVector = nullptr;
};

class TListDepositionNodePoint : public TListDepositionNodeLine {
 public:
  TListDepositionNodePoint(TArrayDepositionVector* ADepositionVectorArray, TVecParams* AVecParams);

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  QString Descriptor() const override { return QStringLiteral("Deposition Node"); }
  void InitialiseDataFormats() override;
  QString GetColHeading(int Col) const override;
  QStringList FieldHeadings() const override;
  QString FieldToString(int Record, int Field) override;
  // A point typed, pasted over or put back by an undo (its place, angle,
  // order or references) leaves its vector out of date: the list is marked
  // changed.
  void StringToField(int Record, int Field, const QString& Text) override;
  TUndoPtr ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) override;
  void OnUndo() override;
  int64_t GetStreamDataCount() override { return Count() + Vectors->Count(); }
  std::unique_ptr<TDataGenerate> GetDataGenerate() override { return std::make_unique<TDataGenerate>(); }
  // Each removed point's own vector leaves the sequence and is freed, then
  // the points go.
  void RemoveAll(const TIndexValid& Valid) override;
  using TListDepositionNodeLine::RemoveAll;
  void DeleteIndexAndFree(int Index) override;
  // A point taken out for an undo item, or freed by a deletion of many,
  // takes its vector along the same way (a deletion of many takes the
  // vectors in one pass, then the points one by one).
  void Delete(int64_t Index) override;
  TUndoPtr GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) override;
  void DisposeChecked(const TArrayBoolean& DataChecked) override;
  void DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) override;
  bool TakesOutInBulk() const override { return false; }
  // A point put back (an undo) has no vector: the list is marked changed.
  void Insert(int Index, IData* Data) override;
  using TListDepositionNodeLine::Insert;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // Writes the points as StreamData does, with an empty vector list, leaving
  // the vectors as they are.
  void WriteWithoutVectors(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
  void GetProperties(TValueListStrings& Editor) override;
  void SetProperties(TValueListStrings& Editor) override;
  void Render(const TGLUniforms& Uniforms) override;

  void GenerateDepositionVectors(TListElementSurface* Elements);
  void DisposeAllVectors();
  bool HasVectors() const { return Vectors && Vectors->BaseData(); }
  // Whether a project writes the vectors with the points. The file keeps no
  // changed flag of the points, and a reader takes the vectors as made for
  // the points when there are as many: the project writes vectors out of
  // date (points edited, their slope or raise table changed) as none
  // (WriteWithoutVectors), so that they are made again before the next run
  // in the file opened as in this document. The document keeps them
  // meanwhile.
  bool VectorsStored() const { return !HasVectors() || !VectorDataChanged(); }
  void InitialiseVectors(const std::shared_ptr<TElevationPond>& Pond);
  TVectorType VectorType() const { return FVectorType; }
  void SetVectorType(TVectorType Value);
  TWhichSide DepositionDirection() const { return wsNone; }
  TWhichSide VectorDirection() const { return wsNone; }
  TDepositionNodePoint* Point(int Index) const { return static_cast<TDepositionNodePoint*>(Items(Index)); }
  TDepositionNodePoint* BaseData() const { return static_cast<TDepositionNodePoint*>(TListData::BaseData()); }
  // The point at a 1-based position.
  TDepositionNodePoint* Get(int Position) const { return static_cast<TDepositionNodePoint*>(TListData::Get(Position)); }

 private:
  // Takes the vectors of the points Valid accepts out of the sequence and
  // frees them.
  void RemovePointVectors(const TIndexValid& Valid);
  // StreamData, the vectors written only when WithVectors.
  void StreamPoints(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI,
                    bool WithVectors);

  TArrayDepositionVector* DepositionVectorArray;
  TVectorType FVectorType = vtVectorPoint;
};
