// A small drawable node list for the tests of the drawable list base: items
// at (x, y, z) that count their live instances, three own columns with
// number formats, node paint options, and GL buffers that draw each node
// with the list's pen and node shape (sizes in GL units, which the tests'
// pixel projection makes pixels). Its GL side is DrawableTestListGL.cpp.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

#include "core/DataFormat.h"
#include "core/FormatData.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"
#include "render/GLBO.h"
#include "render/ListDataVisual.h"

class TTestNode : public TDataVisual {
 public:
  TTestNode() { ++Live; }
  TTestNode(double AX, double AY, double AZ) : X(AX), Y(AY), Z(AZ) { ++Live; }
  ~TTestNode() override { --Live; }

  TCoOrd GetCoOrd() const override { return {X, Y, Z}; }
  void SetCoOrd(const TCoOrd& Value) override {
    X = Value.x;
    Y = Value.y;
    Z = Value.z;
  }
  double GetDataValue(int ValueType) const override { return ValueType == 0 ? X : ValueType == 1 ? Y : Z; }
  void SetDataValue(int ValueType, double Value) override { (ValueType == 0 ? X : ValueType == 1 ? Y : Z) = Value; }
  QString GetText() const override { return FloatToStr(X) + '\t' + FloatToStr(Y) + '\t' + FloatToStr(Z); }
  void AssignTo(IData* Data) override {
    TData::AssignTo(Data);
    if (auto* node = dynamic_cast<TTestNode*>(Data)) node->SetCoOrd(GetCoOrd());
  }
  void ExportDXF(TDXF& DXF) override;
  void StreamData(TModeRW Action, TFileVersion, TStream& Stream) override {
    ::StreamValue(Action, Stream, X);
    ::StreamValue(Action, Stream, Y);
    ::StreamValue(Action, Stream, Z);
  }

  double X = 0, Y = 0, Z = 0;
  // Nodes are made and dropped on several threads at once by some tests.
  static inline std::atomic<int> Live = 0;
};

class TTestNodeFormats final : public TFieldFormatData {
 public:
  TTestNodeFormats() {
    AddField(std::make_unique<TXCoOrdFormat>(true));
    AddField(std::make_unique<TYCoOrdFormat>(true));
    AddField(std::make_unique<TZCoOrdFormat>(true));
  }
  void Edit() override {}
};

class TTestNodeList : public TListDataVisualEdit {
 public:
  TTestNodeList() = default;
  ~TTestNodeList() override;

  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TTestNodeList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TTestNode>(); }
  int64_t MinStoredItemSize() const override { return 3 * sizeof(double); }
  QString Descriptor() const override { return QStringLiteral("Node"); }
  void InitialiseDataFormats() override { SetDataFormats(std::make_unique<TTestNodeFormats>()); }
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override {
    ++PaintOptionsMade;
    return TRenderOptionsNode::Create(psBox, 9);
  }
  QStringList FieldHeadings() const override { return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}; }
  QString GetColHeading(int Col) const override {
    const QStringList headings = FieldHeadings();
    return Col >= 0 && Col < headings.size() ? headings[Col] : QString();
  }
  QString FieldToString(int Record, int Field) override {
    const TData* item = Get(Record);
    return item ? FloatToStr(item->GetDataValue(Field)) : QString();
  }
  void StringToField(int Record, int Field, const QString& Text) override {
    GetAdd(Record)->SetDataValue(Field, StrToFloat(Text));
  }

  // GL side: one buffer of the nodes' shapes.
  void glBuffersCreate() override;
  void glBuffersDestroy() override;
  void glSetData() override;
  void Render(const TGLUniforms& Uniforms) override;

  TTestNode* At(int Index) const { return static_cast<TTestNode*>(Items(Index)); }
  TTestNode* AddNode(double X, double Y, double Z = 0) {
    auto* node = static_cast<TTestNode*>(Add());
    node->SetCoOrd({X, Y, Z});
    return node;
  }
  TRenderOptionsNode& NodeOptions() { return static_cast<TRenderOptionsNode&>(*PaintOptions()); }

  int PaintOptionsMade = 0;
  int SetDataCalls = 0;
  std::unique_ptr<TGLBO> NodeBuffer;
};
