// The boundary lists and their array: which row applies at a time (start
// times, valid windows, exact equality at their ends), the time sort, new
// lists by type, grid and clipboard text in the user's locale, the type
// dialog's answer, and the stored layouts with their version gates.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "flow/FDBoundary.h"
#include "tests/core/LocaleScope.h"
#include "tests/support/ScriptedPlatform.h"

namespace BoundaryListTest {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A list of the type with rows at the given start times; row i has the
// value i + 1 in column 1, so a row is known by it.
std::unique_ptr<TListFDBoundary> ListWithRows(int Type, const std::vector<float>& Times) {
  std::unique_ptr<TListFDBoundary> list = TFDArrayListBoundary().CreateList(Type);
  list->RemoveAll(nullptr);
  for (size_t i = 0; i < Times.size(); ++i) {
    auto* row = static_cast<TSWBoundary*>(list->Add());
    row->SetValue(0, Times[i]);
    row->SetValue(1, static_cast<double>(i + 1));
  }
  return list;
}

// The row Active answers, by its value in column 1 (0 for none).
int ActiveRow(const TListFDBoundary& List, float Time) {
  const TSWBoundary* row = List.Active(Time);
  return row ? static_cast<int>(row->GetValue(1)) : 0;
}

std::vector<double> Column(const TListFDBoundary& List, int Field) {
  std::vector<double> values;
  for (int i = 0; i < List.Count(); ++i) values.push_back(List.GetBoundary(i)->GetValue(Field));
  return values;
}

QByteArray Stored(const std::function<void(TStream&)>& Write) {
  TMemoryStream stream;
  Write(stream);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}

TEST(FDBoundaryList, ActiveRowFollowsStartTimesWithinTheWindows) {
  struct TCase {
    const char* Name;
    std::vector<float> Times;
    std::vector<TArrayDouble> Windows;
    float Time;
    int Row;  // by its number from 1; 0: none
  };
  const std::vector<float> three = {0, 100, 200};
  const TCase cases[] = {
      {"between the first two", three, {}, 50, 1},
      {"at the second's time", three, {}, 100, 2},
      {"between the last two", three, {}, 150, 2},
      {"at the last's time", three, {}, 200, 3},
      {"after the last", three, {}, 500, 3},
      {"the first applies before its own time", {100, 200}, {}, 0, 1},
      {"a single row before its time", {100}, {}, 50, 0},
      {"a single row at its time", {100}, {}, 100, 1},
      {"a single row after its time", {100}, {}, 1e6f, 1},
      {"no rows", {}, {}, 0, 0},
      {"window start", {0}, {{10, 20}}, 10, 1},
      {"inside the window", {0}, {{10, 20}}, 15, 1},
      {"window end", {0}, {{10, 20}}, 20, 1},
      {"just before the window", {0}, {{10, 20}}, 9.9f, 0},
      {"just after the window", {0}, {{10, 20}}, 20.1f, 0},
      {"between two windows", three, {{0, 5}, {150, 300}}, 100, 0},
      {"in the second window", three, {{0, 5}, {150, 300}}, 150, 2},
      {"a window with a bound that is no number", {0}, {{NaN, 20}}, 15, 0},
      {"a stored window of one value", {0}, {{10}}, 10, 0},
  };
  for (const TCase& c : cases) {
    for (int type : {swbHead, swbFlux, swbVelocity, swbSuperCritical}) {
      auto list = ListWithRows(type, c.Times);
      for (const TArrayDouble& window : c.Windows) list->TimeLimits.Add(window);
      EXPECT_EQ(ActiveRow(*list, c.Time), c.Row) << c.Name << ", type " << type;
    }
  }
}

TEST(FDBoundaryList, NoFlowAndOutfallApplyTheirRowAtAnyTime) {
  for (int type : {swbNoFlow, swbOutfall}) {
    auto list = TFDArrayListBoundary().CreateList(type);
    ASSERT_EQ(list->Count(), 1);
    // Their windows are not asked.
    list->TimeLimits.Add({10, 20});
    for (float t : {0.0f, 15.0f, 1e9f}) EXPECT_EQ(list->Active(t), list->GetBoundary(0)) << type << " " << t;
    // An empty list applies nothing, so a face carrying only it falls back
    // to the default boundary.
    list->RemoveAll(nullptr);
    EXPECT_EQ(list->Active(0), nullptr);
    EXPECT_EQ(list->GetBoundary(0), nullptr);
  }
}

TEST(FDBoundaryList, TimeSortOrdersTheRowsAndTheArraySortsEveryTimeSeries) {
  TFDArrayListBoundary array;
  array.Add(ListWithRows(swbHead, {200, 0, 100}));
  // Rows of equal time keep their order.
  array.Add(ListWithRows(swbFlux, {100, 50, 100, -5}));
  array.Add(TFDArrayListBoundary().CreateList(swbNoFlow));
  array.Initialise();
  EXPECT_EQ(Column(*array.GetDataArray(0), 0), (std::vector<double>{0, 100, 200}));
  EXPECT_EQ(Column(*array.GetDataArray(0), 1), (std::vector<double>{2, 3, 1}));
  EXPECT_EQ(Column(*array.GetDataArray(1), 0), (std::vector<double>{-5, 50, 100, 100}));
  EXPECT_EQ(Column(*array.GetDataArray(1), 1), (std::vector<double>{4, 2, 1, 3}));
  EXPECT_EQ(array.GetDataArray(2)->Count(), 1);
  EXPECT_EQ(ActiveRow(*array.GetDataArray(0), 150), 3);
}

TEST(FDBoundaryList, NewListsByType) {
  struct TCase {
    int Type;
    QString Descriptor;
    QStringList Headings;
  };
  const TCase cases[] = {
      {1, "Flow Boundary", {"Start Time", "Flux"}},
      {2, "Head Boundary", {"Start Time", "Head"}},
      {3, "Velocity Boundary", {"Start Time", "X Velocity", "Y Velocity"}},
      {4, "No Flow Boundary", {}},
      {5, "Outflow Boundary", {}},
      {6, "Super Critical Boundary", {"Start Time", "Head", "X Velocity", "Y Velocity", "Froude No."}},
  };
  TFDArrayListBoundary array;
  for (const TCase& c : cases) {
    auto list = array.CreateList(c.Type);
    ASSERT_NE(list, nullptr) << c.Type;
    EXPECT_EQ(list->BoundaryType(), c.Type);
    EXPECT_EQ(array.GetListType(list.get()), c.Type);
    EXPECT_EQ(list->Descriptor(), c.Descriptor);
    EXPECT_EQ(list->DataHeadings(), c.Headings) << c.Type;
    EXPECT_EQ(list->FieldCount(), c.Headings.size()) << c.Type;
    for (int i = 0; i < c.Headings.size(); ++i) EXPECT_EQ(list->GetDataHeading(i), c.Headings[i]);
    EXPECT_EQ(list->GetDataFormats() != nullptr, !c.Headings.isEmpty()) << c.Type;
    // One row at time 0 with all values 0, and no windows.
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetBoundary(0)->BoundaryType(), c.Type);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list->GetBoundary(0)->GetValue(i), 0);
    EXPECT_FALSE(list->TimeLimits.HasData());
    EXPECT_EQ(list->TimeLimits.Descriptor(), QStringLiteral("Start/End Times"));
    EXPECT_EQ(list->TimeLimits.DataHeadings(), (QStringList{"Start Time", "End Time"}));
    // A boundary is nowhere in the views.
    EXPECT_TRUE(std::isnan(list->ClosestDistance({0, 0, 0})));
    EXPECT_EQ(list->PaintOptions(), nullptr);
  }
  for (int type : {-1, 0, 7, 255}) EXPECT_EQ(array.CreateList(type), nullptr) << type;
  EXPECT_EQ(array.GetListType(nullptr), 0);
}

TEST(FDBoundaryList, GridTextInTheUsersLocale) {
  struct TCase {
    TLocaleCase Locale;
    QString TypedTime, TypedFlux;
    QString ShownTime, ShownFlux;
  };
  const TCase cases[] = {
      {kEnglish, "1,234.5", "-0.25", "1,234.500", "-0.250"},
      {kGerman, "1.234,5", "-0,25", "1.234,500", "-0,250"},
  };
  for (const TCase& c : cases) {
    TLocaleScope locale(c.Locale.Decimal, c.Locale.Thousand);
    auto list = TFDArrayListBoundary().CreateList(swbFlux);
    for (auto& format : static_cast<TFormatSWBoundary*>(list->GetDataFormats())->FormatFloat) format->SetDecimals(3);
    // Typing into the row under the last adds rows up to it.
    list->StringToData(3, 0, c.TypedTime);
    list->StringToData(3, 1, c.TypedFlux);
    ASSERT_EQ(list->Count(), 3) << c.Locale.Name;
    EXPECT_EQ(list->DataToString(3, 0), c.ShownTime) << c.Locale.Name;
    EXPECT_EQ(list->DataToString(3, 1), c.ShownFlux) << c.Locale.Name;
    EXPECT_EQ(list->DataToString(2, 1), QStringLiteral("0") + c.Locale.Decimal + QStringLiteral("000"));
    EXPECT_EQ(list->FieldToString(4, 0), QString());
    EXPECT_EQ(list->FieldToString(1, 2), QString());
    // A mistyped cell changes nothing, not even the row count.
    EXPECT_THROW(list->StringToField(5, 1, QStringLiteral("lots")), EConvertError);
    EXPECT_EQ(list->Count(), 3);
    list->StringToField(1, 7, QStringLiteral("9"));
    EXPECT_EQ(list->Count(), 3);
  }
  // The Froude number is shown, but typing into it changes nothing.
  auto list = TFDArrayListBoundary().CreateList(swbSuperCritical);
  list->StringToField(1, 1, QStringLiteral("1"));
  list->StringToField(1, 2, QStringLiteral("6.264"));
  const QString froude = list->FieldToString(1, 4);
  EXPECT_EQ(froude.left(4), QStringLiteral("2.00"));
  list->StringToField(1, 4, QStringLiteral("9"));
  EXPECT_EQ(list->FieldToString(1, 4), froude);
  // No Flow and Outfall lists have no columns.
  EXPECT_EQ(TFDArrayListBoundary().CreateList(swbNoFlow)->FieldToString(1, 0), QString());
}

TEST(FDBoundaryList, ClipboardRoundTripInTheUsersLocale) {
  for (const TLocaleCase& locale : {kEnglish, kGerman}) {
    Scripted().Reset();
    TLocaleScope scope(locale.Decimal, locale.Thousand);
    auto list = TFDArrayListBoundary().CreateList(swbSuperCritical);
    for (auto& format : static_cast<TFormatSWBoundary*>(list->GetDataFormats())->FormatFloat) format->SetDecimals(2);
    auto* row = list->GetBoundary(0);
    for (int i = 0; i < 4; ++i) row->SetValue(i, std::vector<double>{1500, 1, 6.264, -0.5}[static_cast<size_t>(i)]);
    list->ClipboardCopy();
    const QString d = locale.Decimal, k = locale.Thousand;
    EXPECT_EQ(Scripted().ClipboardText(),
              "Start Time\tHead\tX Velocity\tY Velocity\tFroude No.\r\n"
              "1" + k + "500" + d + "00\t1" + d + "00\t6" + d + "26\t-0" + d + "50\t2" + d + "01\r\n")
        << locale.Name;
    // Pasted into an empty list the row comes back; the Froude number is
    // computed, not taken.
    auto pasted = TFDArrayListBoundary().CreateList(swbSuperCritical);
    pasted->RemoveAll(nullptr);
    ASSERT_NE(pasted->ClipboardPaste(0, Scripted().ClipboardText(), nullptr), nullptr);
    ASSERT_EQ(pasted->Count(), 1) << locale.Name;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(pasted->GetBoundary(0)->GetValue(i), std::round(row->GetValue(i) * 100) / 100, 1e-4) << i;
    EXPECT_TRUE(Scripted().AllAnswered());
  }
}

// The type dialog answers the code of the chosen type; a cancelled dialog,
// or one closed with nothing chosen, makes no list and changes nothing.
TEST(FDBoundaryList, TheTypeDialogsAnswerAddsAListOrNothing) {
  struct TDialogScope {
    explicit TDialogScope(TBoundaryTypeDialog Dialog) { SetBoundaryTypeDialog(std::move(Dialog)); }
    ~TDialogScope() { SetBoundaryTypeDialog(nullptr); }
  };
  struct TCase {
    const char* Name;
    bool Accepted;
    int Choice;  // index on the dialog; -1: nothing chosen
    int Type;    // 0: no list
  };
  const TCase cases[] = {
      {"Flux, selected when the dialog opens", true, 0, swbFlux},
      {"Supercritical, fourth on the dialog", true, 3, swbSuperCritical},
      {"a double click on Outfall", true, 5, swbOutfall},
      {"cancelled", false, 2, 0},
      {"nothing chosen", true, -1, 0},
  };
  for (const TCase& c : cases) {
    TDialogScope dialog([&] { return SWBoundaryTypeOfChoice(c.Accepted, c.Choice); });
    TFDArrayListBoundary array;
    array.SetDataChanged(false);
    const int type = array.DetermineNewDataType();
    EXPECT_EQ(type, c.Type) << c.Name;
    IListDataEdit* added = array.AddNew(type);
    EXPECT_EQ(added != nullptr, c.Type != 0) << c.Name;
    EXPECT_EQ(array.GetListCount(), c.Type != 0 ? 1 : 0) << c.Name;
    EXPECT_EQ(array.DataChanged(), c.Type != 0) << c.Name;
    if (added) {
      EXPECT_EQ(array.GetDataArray(0)->BoundaryType(), c.Type) << c.Name;
    }
  }
  EXPECT_EQ(TFDArrayListBoundary().DetermineNewDataType(), 0);
  QStringList captions;
  for (const TSWBoundaryTypeChoice& choice : SWBoundaryTypeChoices()) captions << choice.Caption;
  EXPECT_EQ(captions, (QStringList{"Flux Boundary", "Head Boundary", "Velocity Boundary", "Supercritical Boundary",
                                   "No Flow Boundary", "Outfall Boundary"}));
}

// The stored list: the description, the formats, the rows, the visible and
// graphic-active flags, then the windows, each part from its file version.
TEST(FDBoundaryList, StoredLayoutOfAListAtEachVersionGate) {
  const auto version = [](int Minor) { return TFileVersion::Create(1, Minor); };
  const auto hex = [&](int Minor) {
    QByteArray bytes;
    if (Minor >= 7)
      bytes += "01000000" "41";  // "A" in one byte
    else if (Minor >= 1)
      bytes += "01000000" "4100";  // in UTF-16
    if (Minor >= 27)
      bytes += "0003000000" "0003000000";  // two formats: kind, Int32 decimals
    else if (Minor >= 8)
      bytes += "000300000000000000" "000300000000000000";  // Int64 decimals
    bytes += "01000000" "0000c03f" "00000040";           // one row: time 1.5, head 2
    if (Minor >= 2) bytes += "01" "00";                  // visible, not graphic-active
    bytes += "01000000" "02000000" "0000000000002440" "0000000000003440";  // window (10, 20)
    return bytes;
  };
  for (int minor : {0, 1, 2, 6, 7, 8, 26, 27}) {
    auto list = ListWithRows(swbHead, {1.5f});
    list->GetBoundary(0)->SetValue(1, 2);
    list->SetDescription(QStringLiteral("A"));
    list->TimeLimits.Add({10, 20});
    for (auto& format : static_cast<TFormatSWBoundary*>(list->GetDataFormats())->FormatFloat) format->SetDecimals(3);
    const QByteArray bytes = Stored([&](TStream& s) { list->StreamData(rwWrite, version(minor), s, nullptr); });
    EXPECT_EQ(bytes.toHex(), hex(minor)) << "1." << minor;

    // Read into a new list, which holds a row of its own: the stored row
    // replaces it.
    auto back = TFDArrayListBoundary().CreateList(swbHead);
    back->TimeLimits.Add({1, 2});
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    back->StreamData(rwRead, version(minor), stream, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size()) << "1." << minor;
    EXPECT_EQ(Column(*back, 0), (std::vector<double>{1.5})) << "1." << minor;
    EXPECT_EQ(Column(*back, 1), (std::vector<double>{2})) << "1." << minor;
    EXPECT_EQ(back->TimeLimits.ToVector(), (std::vector<TArrayDouble>{{10, 20}})) << "1." << minor;
    EXPECT_EQ(back->GetDescription(), minor >= 1 ? QStringLiteral("A") : QString()) << "1." << minor;
  }
  // A No Flow list: no formats, a row that stores nothing.
  auto noFlow = TFDArrayListBoundary().CreateList(swbNoFlow);
  EXPECT_EQ(Stored([&](TStream& s) { noFlow->StreamData(rwWrite, version(27), s, nullptr); }).toHex(),
            QByteArray("00000000" "01000000" "0100" "00000000"));
}

// The stored array: the list count, the changed flag from 1.16, then per
// list its type code and its stored form.
TEST(FDBoundaryList, StoredLayoutOfTheArrayAndItsVersionGate) {
  const QByteArray velocityList = "00000000"                                   // no description
                                  "000300000000000000" "000300000000000000"   // three formats,
                                  "000300000000000000"                         // Int64 decimals
                                  "02000000"                                   // two rows
                                  "00000000" "00000040" "00004040"             // at 0: (2, 3)
                                  "0000c842" "000080bf" "00000000"             // at 100: (-1, 0)
                                  "0100"                                       // visible
                                  "00000000";                                  // no windows
  const QByteArray outfallList = "00000000" "01000000" "0100" "00000000";
  struct TCase {
    int Minor;
    QByteArray Hex;
  };
  const TCase cases[] = {
      {15, "02000000" "03" + velocityList + "05" + outfallList},
      {16, "02000000" "01" "03" + velocityList + "05" + outfallList},
  };
  for (const TCase& c : cases) {
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    TFDArrayListBoundary array;
    auto velocity = ListWithRows(swbVelocity, {0, 100});
    velocity->GetBoundary(0)->SetValue(1, 2);
    velocity->GetBoundary(0)->SetValue(2, 3);
    velocity->GetBoundary(1)->SetValue(1, -1);
    velocity->GetBoundary(1)->SetValue(2, 0);
    for (auto& format : static_cast<TFormatSWBoundary*>(velocity->GetDataFormats())->FormatFloat)
      format->SetDecimals(3);
    array.Add(std::move(velocity));
    array.Add(array.CreateList(swbOutfall));
    array.SetActiveIndex(1);
    array.SetDataChanged(true);
    const QByteArray bytes = Stored([&](TStream& s) { array.StreamData(rwWrite, version, s, nullptr); });
    EXPECT_EQ(bytes.toHex(), c.Hex) << "1." << c.Minor;

    TFDArrayListBoundary back;
    back.Add(back.CreateList(swbHead));
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    back.StreamData(rwRead, version, stream, nullptr);
    ASSERT_EQ(back.GetListCount(), 2);
    EXPECT_EQ(back.ActiveIndex(), 0);
    EXPECT_EQ(back.GetDataArray(0)->BoundaryType(), swbVelocity);
    EXPECT_EQ(back.GetDataArray(0)->GetParent(), &back);
    EXPECT_EQ(Column(*back.GetDataArray(0), 0), (std::vector<double>{0, 100}));
    EXPECT_EQ(Column(*back.GetDataArray(0), 1), (std::vector<double>{2, -1}));
    EXPECT_EQ(Column(*back.GetDataArray(0), 2), (std::vector<double>{3, 0}));
    EXPECT_FALSE(back.GetDataArray(0)->TimeLimits.HasData());
    EXPECT_EQ(back.GetDataArray(1)->BoundaryType(), swbOutfall);
    EXPECT_EQ(back.GetDataArray(1)->Count(), 1);
  }
}

TEST(FDBoundaryList, DamagedArraysAreRefusedWithTheirCause) {
  struct TCase {
    const char* Name;
    QByteArray Hex;
    const char* Message;
  };
  const QByteArray outfall = "00000000" "01000000" "0100" "00000000";
  const TCase cases[] = {
      {"type 0", "01000000" "00" "00" + outfall,
       "The file holds a boundary of an unknown type (0); boundary types run from 1 to 6."},
      {"type 7 after a good list", "02000000" "00" "05" + outfall + "07" + outfall,
       "The file holds a boundary of an unknown type (7); boundary types run from 1 to 6."},
      {"type 255", "01000000" "00" "ff" + outfall,
       "The file holds a boundary of an unknown type (255); boundary types run from 1 to 6."},
      {"more lists than bytes", "05000000" "00" "05",
       "The data is corrupt or truncated: 5 list cannot fit in the rest of the data."},
      {"more rows than bytes", "01000000" "00" "02" "00000000" "00030000000003000000" "09000000",
       "The data is corrupt or truncated: 9 Head Boundary item cannot fit in the rest of the data."},
      // Rows of a No Flow list store nothing, so the bytes left do not bound
      // their count.
      {"a No Flow list of more rows than any file holds", "01000000" "00" "04" "00000000" "01000100",
       "The data is corrupt: a No Flow Boundary list cannot hold 65537 rows."},
      {"a window of a negative value count", "01000000" "00" "04" "00000000" "01000000" "0100" "01000000" "ffffffff",
       "The data is corrupt: the table value count is negative (-1)."},
  };
  for (const TCase& c : cases) {
    const QByteArray bytes = QByteArray::fromHex(c.Hex);
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    TFDArrayListBoundary array;
    try {
      array.StreamData(rwRead, TFileVersion::Create(1, 27), stream, nullptr);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Name;
    }
  }
  // The most rows a list without values may hold.
  const QByteArray most = QByteArray::fromHex("01000000" "00" "05" "00000000" "00000100" "0100" "00000000");
  TMemoryStream stream(std::vector<uint8_t>(most.begin(), most.end()));
  TFDArrayListBoundary array;
  array.StreamData(rwRead, TFileVersion::Create(1, 27), stream, nullptr);
  EXPECT_EQ(array.GetDataArray(0)->Count(), TListFDBoundary::MaxRowsWithoutValues);
}

TEST(FDBoundaryList, ACopyKeepsRowsAndWindows) {
  auto list = ListWithRows(swbVelocity, {0, 50});
  list->GetBoundary(1)->SetValue(2, -3);
  list->TimeLimits.Add({5, 60});
  std::unique_ptr<TListData> copy = list->Clone();
  auto* boundaries = dynamic_cast<TFDListBoundaryVelocity*>(copy.get());
  ASSERT_NE(boundaries, nullptr);
  EXPECT_EQ(Column(*boundaries, 0), (std::vector<double>{0, 50}));
  EXPECT_EQ(Column(*boundaries, 2), (std::vector<double>{0, -3}));
  EXPECT_EQ(boundaries->TimeLimits.ToVector(), (std::vector<TArrayDouble>{{5, 60}}));
}

}  // namespace BoundaryListTest
