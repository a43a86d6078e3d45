// A small editable list of points (x, y, z) for the tests of the list
// editing, undo, clipboard, export, print and import paths. Items count their
// live instances, so tests see what was freed; the sanitizer build catches
// anything freed twice or used after it was freed.
#pragma once

#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "core/ListDataEdit.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"
#include "core/Undo.h"

class TPointItem : public TData {
 public:
  TPointItem() { ++Live; }
  TPointItem(double AX, double AY, double AZ) : X(AX), Y(AY), Z(AZ) { ++Live; }
  ~TPointItem() override { --Live; }

  QString GetText() const override { return Join(QStringLiteral("\t")); }
  QString ASCIIText() const override { return Join(QStringLiteral(" ")); }
  QString CSVText() const override { return Join(QStringLiteral(",")); }
  QStringList PrintText() const override { return {FloatToStr(X), FloatToStr(Y), FloatToStr(Z)}; }
  double GetDataValue(int ValueType) const override { return ValueType == 0 ? X : ValueType == 1 ? Y : Z; }
  void SetDataValue(int ValueType, double Value) override { (ValueType == 0 ? X : ValueType == 1 ? Y : Z) = Value; }
  // Takes the numbers off the front of the line; a field without a number
  // keeps its value.
  TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) override {
    TUndoPtr undo = TData::ClipboardPaste(GetUndo, Text, OnUndo);
    for (double* field : {&X, &Y, &Z}) {
      const double value = ExtractFloat(Text);
      if (!std::isnan(value)) *field = value;
    }
    return undo;
  }
  TUndoPtr GetUndoPaste(const TOnUndo& OnUndo) override;
  void StreamData(TModeRW Action, TFileVersion, TStream& Stream) override {
    ::StreamValue(Action, Stream, X);
    ::StreamValue(Action, Stream, Y);
    ::StreamValue(Action, Stream, Z);
  }

  std::vector<double> Values() const { return {X, Y, Z}; }

  double X = 0, Y = 0, Z = 0;
  static inline int Live = 0;

 private:
  QString Join(const QString& Separator) const {
    return FloatToStr(X) + Separator + FloatToStr(Y) + Separator + FloatToStr(Z);
  }
};

// Restores a point's values; its inverse restores the values it replaced.
class TUndoPointValues : public TUndo {
 public:
  explicit TUndoPointValues(TPointItem* APoint) : Point(APoint), Values(APoint->Values()) {}
  bool Dependent(const TObject* Item) override { return Item == Point; }
  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override {
    auto inverse = std::make_shared<TUndoPointValues>(Point);
    Point->X = Values[0];
    Point->Y = Values[1];
    Point->Z = Values[2];
    return inverse;
  }
  TPointItem* Point;
  std::vector<double> Values;
};

inline TUndoPtr TPointItem::GetUndoPaste(const TOnUndo&) { return std::make_shared<TUndoPointValues>(this); }

class TPointList : public TListDataEdit {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TPointList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TPointItem>(); }
  int64_t MinStoredItemSize() const override { return 3 * sizeof(double); }
  QStringList DataHeadings() const override { return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}; }
  int FieldCount() const override { return 3; }
  QString FieldToString(int RecordNumber, int DataIndex) override {
    const TData* item = Get(RecordNumber);
    return item ? FloatToStr(item->GetDataValue(DataIndex)) : QString();
  }
  // Record Count + 1 appends a point; a value of -1 is refused, as a list
  // refuses a value out of range.
  void StringToField(int RecordNumber, int DataIndex, const QString& Text) override {
    const double value = StrToFloat(Text);
    if (value == -1) throw EConvertError(QStringLiteral("-1 is out of range"));
    GetAdd(RecordNumber)->SetDataValue(DataIndex, value);
  }

  TPointItem* At(int Index) const { return static_cast<TPointItem*>(Items(Index)); }
  TPointItem* AddPoint(double X, double Y, double Z) {
    auto* point = static_cast<TPointItem*>(Add());
    point->X = X;
    point->Y = Y;
    point->Z = Z;
    return point;
  }
  // The points' values, row by row.
  std::vector<std::vector<double>> Rows() const {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < Count(); ++i) rows.push_back(At(i)->Values());
    return rows;
  }
  // The X values.
  std::vector<double> Xs() const {
    std::vector<double> xs;
    for (int i = 0; i < Count(); ++i) xs.push_back(At(i)->X);
    return xs;
  }
};

using TRows = std::vector<std::vector<double>>;
