// The base data item: position, links, marking and the plan-geometry helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Data.h"
#include "core/FileData.h"

namespace {

// DataIndex counts from 0 and DataPos from 1, so position 1 is index 0. Both use -1 for an item in
// no list, which is why setting the position to -1 doesn't give index -2.
TEST(DataTest, PositionOfAnItemInNoList) {
  TData item;
  EXPECT_EQ(item.DataIndex(), -1);
  EXPECT_EQ(item.DataPos(), -1);
  item.SetDataPos(1);
  EXPECT_EQ(item.DataIndex(), 0);
  EXPECT_EQ(item.DataPos(), 1);
  item.SetDataPos(-1);
  EXPECT_EQ(item.DataIndex(), -1);
  EXPECT_EQ(item.BaseData(), &item);
  EXPECT_EQ(item.FinalData(), &item);
  EXPECT_TRUE(std::isnan(item.GetDataValue(0)));
  EXPECT_EQ(item.Descriptor(), QStringLiteral("Data"));
}

TEST(DataTest, ChainEndsAndLinks) {
  TData a, b, c;
  // The chain is linked by hand in both directions. BaseData and FinalData are then asked from the
  // far end and from the middle.
  a.SetNext(&b);
  b.SetPrevious(&a);
  b.SetNext(&c);
  c.SetPrevious(&b);
  EXPECT_EQ(c.BaseData(), &a);
  EXPECT_EQ(a.FinalData(), &c);
  EXPECT_EQ(b.FinalData(), &c);
  EXPECT_EQ(b.Next(), &c);
  EXPECT_EQ(b.Previous(), &a);

  // A second implementation of IData that isn't a TData. It shows what TData does with a neighbour
  // it can't treat as its own kind.
  struct TForeign : IData {
    QString ASCIIText() const override { return {}; }
    void AssignTo(IData*) override {}
    QString CSVText() const override { return {}; }
    IData* GetNext() const override { return nullptr; }
    IData* GetPrevious() const override { return nullptr; }
    QString GetText() const override { return {}; }
    QStringList PrintText() const override { return {}; }
    void SetNext(IData*) override {}
    void SetPrevious(IData*) override {}
    void StreamData(TModeRW, TFileVersion, TStream&) override {}
  } foreign;
  b.SetPrevious(&foreign);
  EXPECT_EQ(b.GetPrevious(), nullptr) << "an item that is not a TData is stored as nothing";
  a.Marked = true;
  a.AssignTo(&foreign);  // does nothing
  a.AssignTo(&c);
  EXPECT_TRUE(c.Marked);
}

TEST(DataTest, MarkedConditions) {
  TData item;
  item.Marked = true;
  EXPECT_TRUE(item.HasMarkedCondition(mcMarked));
  EXPECT_FALSE(item.HasMarkedCondition(mcNotMarked));
  EXPECT_TRUE(item.HasMarkedCondition(mcDontCare));
  // A value outside the enumeration matches nothing and gives false, even for a marked item.
  EXPECT_FALSE(item.HasMarkedCondition(static_cast<TMarkedCondition>(7)));
}

// The limit itself is outside: 0.00001 apart isn't coincident, 0.000009 is. Height is ignored, as
// the pair with z 5 apart shows.
TEST(DataTest, CoincidenceIsStrictlyWithinTheToleranceInPlan) {
  struct TCase {
    TCoOrd Other;
    bool Coincident;
  };
  for (const TCase& c : {TCase{{0.00001, 0, 5}, false}, TCase{{0.000009, 0, 5}, true},
                         TCase{{0, -0.000009, -5}, true}, TCase{{0, 0.00002, 0}, false}}) {
    EXPECT_EQ(TData::CoIncident({0, 0, 0}, c.Other), c.Coincident) << c.Other.x << " " << c.Other.y;
  }
}

// The line runs from (0,0) to (1,0), so positive y is left. The point at x = 5 lies past the end
// and is still on the line, so the line isn't cut at its end points. A NaN coordinate gives
// wsRight, not an error.
TEST(DataTest, SideOfTheDirectedLine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    TCoOrd Point;
    TWhichSide Side;
  };
  for (const TCase& c : {TCase{{0, 1, 0}, wsLeft}, TCase{{0, -1, 0}, wsRight}, TCase{{5, 0.000001, 0}, wsOn},
                         TCase{{nan, 1, 0}, wsRight}}) {
    EXPECT_EQ(TData::WhichSide(c.Point, {0, 0, 0}, {1, 0, 0}), c.Side) << c.Point.x << " " << c.Point.y;
  }
}

TEST(DataTest, StreamValueAnswersWhetherAllBytesMoved) {
  TMemoryStream stream;
  stream.WriteValue(int32_t(5));
  stream.SetPosition(0);
  TData item;
  double value = 0;
  // The stream holds 4 bytes and 8 are asked for. The shortage comes back as false, not as an
  // exception, so a caller has to look at the result.
  EXPECT_FALSE(item.StreamValue(rwRead, stream, &value, 8));
  stream.SetPosition(0);
  int32_t small = 0;
  EXPECT_TRUE(item.StreamValue(rwRead, stream, &small, 4));
  EXPECT_EQ(small, 5);
  EXPECT_TRUE(item.StreamValue(rwWrite, stream, &value, 8));
  // The value 2 is neither reading nor writing, and the call answers false.
  EXPECT_FALSE(item.StreamValue(static_cast<TModeRW>(2), stream, &value, 8));
}

TEST(DataTest, PasteMarksTheModelChanged) {
  // The flag is global. It is cleared first so that the paste alone can set it, and cleared again
  // at the end so that later tests start clean. The base item sets it even though its paste
  // returns null.
  ModelDataChanged = false;
  TData item;
  QString line = QStringLiteral("1\t2");
  EXPECT_EQ(item.ClipboardPaste(false, line, nullptr), nullptr);
  EXPECT_TRUE(ModelDataChanged);
  ModelDataChanged = false;
}

}  // namespace
