// The pond collections and the pond/dam data file: the file's bytes, its
// version gates and refusals, and the two collections' bookkeeping.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/waterplanes/PlaneTestSupport.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

using namespace PlaneTest;

namespace {

// One triangle, nodes at 0, 1 and 2, flooded at 2 and sampled every 10: the
// curve has points at 0 and 2.
ISurfacePlaneVolPtr SmallPond() {
  // The terrain goes when the function returns; the callers go on using the plane and its curve
  // after that.
  TTerrain t;
  t.Triangle(t.Node(0, 0, 0), t.Node(10, 0, 1), t.Node(0, 10, 2));
  // The run marks have to be there before Generate, which floods from the seed triangle.
  t.Marks();
  auto plane = std::make_shared<TSurfacePlaneVol>(Colours);
  plane->Generate(2, t.Elements().GetElement(0), t.Surface.get());
  plane->PopulateVolumeElevation(10, nullptr);
  return plane;
}

// Runs a writer on an empty memory stream and hands back its bytes. Expected parts made this way
// come from the same StreamData calls as the file, so a comparison proves the order and framing of
// the parts rather than the inner layout of each.
std::vector<uint8_t> Written(const std::function<void(TStream&)>& Write) {
  TMemoryStream stream;
  Write(stream);
  return stream.Bytes();
}

// Copies the value as it lies in memory, so numbers take the byte order of the machine that runs
// the test.
void Append(std::vector<uint8_t>& Bytes, const void* Data, std::size_t Size) {
  const auto* p = static_cast<const uint8_t*>(Data);
  Bytes.insert(Bytes.end(), p, p + Size);
}

TEST(PondDamFile, ByteLayout) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("pond.pnd"));
  const ISurfacePlaneVolPtr plane = SmallPond();
  TArraySurfacePlaneVol ponds(Colours);
  ponds.SaveFile(TFileVersion::Create(1, 27), file, plane, nullptr);
  const QByteArray bytes = ReadFileBytes(file);

  const auto* surface = dynamic_cast<TSurfacePlaneVol*>(plane.get());
  const TFileVersion v = TFileVersion::Create(1, 27);
  std::vector<uint8_t> expected;
  // 1. The header: Int32 character count, one byte per character.
  const char header[] = "Vesk Pond/Dam Data File 1.27";
  // The count leaves out the closing zero of the C string: the array header has 29 bytes, of which
  // 28 are stored.
  const int32_t length = 28;
  Append(expected, &length, 4);
  Append(expected, header, 28);
  // 2. The plane: ElevationPlaneMax, the node list, the triangle list, the
  // display node list's and triangle list's visible bytes.
  const double level = 2;
  Append(expected, &level, 8);
  const std::vector<uint8_t> lists = Written([&](TStream& s) {
    surface->Nodes()->StreamData(rwWrite, v, s, nullptr);
    surface->Elements()->StreamData(rwWrite, v, s, surface->Nodes(), nullptr);
  });
  expected.insert(expected.end(), lists.begin(), lists.end());
  expected.push_back(1);
  expected.push_back(1);
  // 3. The curve's list record, the last thing in the file.
  const std::vector<uint8_t> curve =
      Written([&](TStream& s) { plane->GetVolumeElevation()->StreamData(rwWrite, v, s, nullptr); });
  expected.insert(expected.end(), curve.begin(), curve.end());

  // The sizes must agree before the bytes are compared, or memcmp would read past the end of the
  // shorter buffer.
  ASSERT_EQ(static_cast<std::size_t>(bytes.size()), expected.size());
  EXPECT_EQ(std::memcmp(bytes.constData(), expected.data(), expected.size()), 0);

  // Inside the curve's record, the last point (at 2): no values, AreaPlan,
  // Volume, Elevation, empty tag and code, AreaSlopeBase; then the list's
  // closing fields. Found by its hand-made bytes.
  const TVolElevData& last = *plane->GetVolumeElevation()->GetFinalData();
  std::vector<uint8_t> point;
  // One zero serves three times: as the number of values, and as the length of the empty tag and
  // of the empty code. The whole point so takes 4 + 24 + 4 + 4 + 8 = 44 bytes.
  const int32_t zero = 0;
  const double fields[] = {last.AreaPlan(), last.Volume(), 2.0};
  Append(point, &zero, 4);
  Append(point, fields, 24);
  Append(point, &zero, 4);
  Append(point, &zero, 4);
  Append(point, &last.AreaSlopeBase, 8);
  EXPECT_NE(std::search(curve.begin(), curve.end(), point.begin(), point.end()), curve.end());
  // The water at 2 just reaches the highest node, so the plan area is that of the full triangle,
  // 10 x 10 / 2 = 50.
  EXPECT_EQ(last.AreaPlan(), 50) << "the whole triangle";
}

TEST(PondDamFile, OpenedPlaneJoinsAndBecomesActive) {
  TTempDir dir;
  const ISurfacePlaneVolPtr plane = SmallPond();
  TArraySurfacePlaneVol ponds(Colours);
  // An empty plane goes in first, so each opened plane has to take the active place from another
  // one. With the three files that makes four planes, the last of them active at index 3.
  ponds.Add();
  for (const TFileVersion version : {TFileVersion::Create(1, 27), TFileVersion::Create(1, 24), TFileVersion::Create(1, 23)}) {
    const QString file = dir.File(QStringLiteral("v%1.pnd").arg(version.Minor));
    ponds.SaveFile(version, file, plane, nullptr);
    const ISurfacePlaneVolPtr read = ponds.OpenFile(file, nullptr);
    ASSERT_TRUE(read) << version.Minor;
    EXPECT_EQ(ponds.GetActivePlane(), read);
    EXPECT_EQ(read->GetElevationPlane(), 2);
    EXPECT_EQ(read->GetPlaneElementList()->Count(), 1);
    EXPECT_EQ(read->GetVolumeElevation()->Count(), 2);
    EXPECT_DOUBLE_EQ(read->MaxVolume(), plane->MaxVolume());
    EXPECT_EQ(read->GetVolumeElevation()->GetFinalData()->AreaSlopeBase,
              plane->GetVolumeElevation()->GetFinalData()->AreaSlopeBase);
  }
  EXPECT_EQ(ponds.Count(), 4);
  EXPECT_EQ(ponds.ActiveIndex(), 3);
  // Between 1.23 and 1.24 the plane adds its two visibility bytes; the
  // lists it holds change by their own gates.
  const auto listBytes = [&](TFileVersion Version) {
    const auto* own = dynamic_cast<TSurfacePlaneVol*>(plane.get());
    return Written([&](TStream& s) {
             own->Nodes()->StreamData(rwWrite, Version, s, nullptr);
             own->Elements()->StreamData(rwWrite, Version, s, own->Nodes(), nullptr);
             plane->GetVolumeElevation()->StreamData(rwWrite, Version, s, nullptr);
           }).size();
  };
  // The header has the same length in both files, as 1.23 and 1.24 have equally many characters,
  // and so has the level. What is left is the two visibility bytes and whatever the lists and the
  // curve gain or lose between the versions.
  EXPECT_EQ(QFile(dir.File(QStringLiteral("v24.pnd"))).size() - QFile(dir.File(QStringLiteral("v23.pnd"))).size(),
            static_cast<qint64>(2 + listBytes(TFileVersion::Create(1, 24)) - listBytes(TFileVersion::Create(1, 23))));
}

TEST(PondDamFile, RefusedFilesAddNothing) {
  TTempDir dir;
  const ISurfacePlaneVolPtr plane = SmallPond();
  TArraySurfacePlaneVol ponds(Colours);
  const QString good = dir.File(QStringLiteral("good.pnd"));
  ponds.SaveFile(TFileVersion::Create(1, 27), good, plane, nullptr);
  const QByteArray bytes = ReadFileBytes(good);

  // Puts another header text, with its own length, in front of the unchanged body of the good
  // file. The body stays readable as 1.27, so a refusal can only come from the header.
  const auto headerWith = [&](const char* Text) {
    QByteArray b = bytes;
    QByteArray text(Text);
    const int32_t length = text.size();
    QByteArray out(reinterpret_cast<const char*>(&length), 4);
    return out + text + b.mid(4 + 28);
  };
  const struct {
    QByteArray Bytes;
    // Whether the refusal is expected to show a message. A newer version is reported to the user,
    // while a file of another kind is turned down silently.
    bool Told;
    const char* Why;
  } refused[] = {
      {headerWith("Vesk DTM Surface 1.27"), false, "another kind of file"},
      {headerWith("Vesk Pond/Dam Data File 1.28"), true, "a newer minor version"},
      {headerWith("Vesk Pond/Dam Data File 2.0"), true, "a newer major version"},
  };
  for (const auto& row : refused) {
    const QString file = dir.File(QStringLiteral("refused.pnd"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(row.Bytes);
    out.close();
    Scripted().Reset();
    // The answer is queued only where a message is due. AllAnswered then fails if the message
    // never came, and the count of questions fails if one came unexpectedly.
    if (row.Told) Scripted().Answer(mrOk);
    EXPECT_EQ(ponds.OpenFile(file, nullptr), nullptr) << row.Why;
    EXPECT_TRUE(Scripted().AllAnswered()) << row.Why;
    EXPECT_EQ(static_cast<int>(Scripted().Asked().size()), row.Told ? 1 : 0) << row.Why;
    EXPECT_EQ(ponds.Count(), 0) << row.Why;
  }
  Scripted().Reset();

  // A damaged body raises its error and leaves no half-read plane behind.
  for (qsizetype cut : {bytes.size() - 1, qsizetype(4 + 28 + 8 + 10)}) {
    // The first cut loses just the last byte, at the end of the curve. The second keeps 50 bytes
    // and so stops ten bytes after the level, where the node list has begun.
    const QString file = dir.File(QStringLiteral("cut.pnd"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(cut));
    out.close();
    EXPECT_THROW(ponds.OpenFile(file, nullptr), EVesk) << cut;
    EXPECT_EQ(ponds.Count(), 0) << cut;
    EXPECT_EQ(ponds.ActiveIndex(), -1);
  }
  EXPECT_THROW(ponds.OpenFile(dir.File(QStringLiteral("none.pnd")), nullptr), EFileError);

  // A save that cannot be made leaves the old file as it was.
  EXPECT_THROW(ponds.SaveFile(TFileVersion::Create(1, 27), dir.File(QStringLiteral("no/such/folder.pnd")), plane, nullptr),
               EFileError);
  // A null plane is refused too, and the target here is the good file itself, so the comparison
  // below shows that the refusal comes before anything is overwritten.
  EXPECT_THROW(ponds.SaveFile(TFileVersion::Create(1, 27), good, nullptr, nullptr), EVesk);
  EXPECT_EQ(ReadFileBytes(good), bytes);
  // Failed saves must not leave a .saving file behind in the folder either.
  EXPECT_EQ(QDir(dir.Path()).entryList({QStringLiteral("*.saving")}).size(), 0);
}

TEST(PondArray, BothArraysMoveTogether) {
  TArraySurfacePlaneVol ponds(Colours);
  EXPECT_EQ(ponds.ActiveIndex(), -1);
  // AddNew returns the curve of the plane it makes, not the plane. The pointer is used below to
  // find that plane again by its curve.
  IListDataEdit* first = ponds.AddNew(0);
  EXPECT_EQ(ponds.ActiveIndex(), 0) << "the first plane becomes active";
  const ISurfacePlaneVolPtr second = ponds.Add();
  ponds.Add(SmallPond());
  // An empty pointer is ignored rather than stored, so the count stays at three.
  ponds.Add(ISurfacePlaneVolPtr());
  ASSERT_EQ(ponds.Count(), 3);
  // This is the rule the whole test guards: entry i of the data arrays is the curve of plane i,
  // whatever is added, moved or removed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ponds.GetDataArray(i), ponds.GetPlane(i)->GetVolumeElevation());
  EXPECT_EQ(first, ponds.GetPlane(0)->GetVolumeElevation());

  ponds.SetActivePlane(second);
  // Up means towards the higher index: second goes from 1 to 2 with its curve, and the active
  // place goes with it. MoveDown brings both back to 1.
  ponds.MoveUp();
  EXPECT_EQ(ponds.GetActivePlane(), second);
  EXPECT_EQ(ponds.GetDataArray(2), second->GetVolumeElevation());
  ponds.MoveDown();
  EXPECT_EQ(ponds.GetDataArray(1), second->GetVolumeElevation());
  EXPECT_TRUE(ponds.ClipboardStrings().startsWith(QStringLiteral("Pond 1\r\nElevation\t")));

  ponds.SetActiveIndex(2);
  EXPECT_EQ(ponds.Remove(ponds.GetPlane(2)), 2);
  EXPECT_EQ(ponds.ActiveIndex(), 1) << "the new last plane";
  // Removing by the curve takes the plane along with it, so second moves down to index 0.
  EXPECT_EQ(ponds.Remove(first), 0);
  EXPECT_EQ(ponds.Remove(first), -1);
  EXPECT_EQ(ponds.GetPlane(0), second);
  EXPECT_EQ(second->GetVolumeElevation()->GetCount(), 0) << "the remaining curve is its plane's, alive";
  // A curve on its own has no plane to stand beside it and would put the two arrays out of step,
  // so both Add and Insert refuse it.
  EXPECT_THROW(ponds.Add(std::make_unique<TVolElevCurvePlane>()), EVesk);
  EXPECT_THROW(ponds.Insert(0, std::make_unique<TVolElevCurvePlane>()), EVesk);

  // Stored and read back: the planes with their curves, list 0 active.
  ponds.Add(SmallPond());
  TMemoryStream stream;
  ponds.StreamData(rwWrite, TFileVersion::Create(1, 27), stream, nullptr);
  stream.SetPosition(0);
  TArraySurfacePlaneVol read(Colours);
  read.StreamData(rwRead, TFileVersion::Create(1, 27), stream, nullptr);
  // The reader must end exactly where the writer did; a field read too many or too few would show
  // here.
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.ActiveIndex(), 0);
  EXPECT_EQ(read.GetDataArray(1), read.GetPlane(1)->GetVolumeElevation());
  EXPECT_EQ(read.GetPlane(1)->GetVolumeElevation()->Count(), 2);
  EXPECT_EQ(read.GetStreamDataCount(), ponds.GetStreamDataCount());
  read.RemoveAll();
  EXPECT_EQ(read.ActiveIndex(), -1);
  EXPECT_TRUE(read.GetDataChanged());
}

// Planes without triangles whose curves end (at the plane elevation 0) with
// the given volumes.
std::unique_ptr<TListSurfacePlaneVol> PondsWithVolumes(std::initializer_list<double> Volumes) {
  auto list = std::make_unique<TListSurfacePlaneVol>(Colours);
  for (double volume : Volumes) {
    auto plane = std::make_shared<TSurfacePlaneVol>(Colours);
    // The point keeps its default elevation, which matches the level 0 of a plane that was never
    // generated, so its volume is the one the plane reports.
    auto point = std::make_unique<TVolElevData>();
    point->SetVolume(volume);
    plane->GetVolumeElevation()->AddPoint(std::move(point));
    list->Add(plane);
  }
  return list;
}

TEST(PondList, ActiveIndexCountsAndVolumes) {
  auto list = PondsWithVolumes({100, 250, 5});
  EXPECT_EQ(list->MaxVol(), 355);
  // The last plane is made active and then removed, so the index has to fall back from 2 to 1. The
  // total loses that plane's 5 and goes from 355 to 350.
  list->SetActiveIndex(2);
  EXPECT_EQ(list->Remove(list->LastList()), 2);
  EXPECT_EQ(list->GetActiveIndex(), 1);
  EXPECT_EQ(list->MaxVol(), 350);
  list->SetListCount(1);
  EXPECT_EQ(list->GetListCount(), 1);
  list->SetListCount(3);
  ASSERT_EQ(list->GetListCount(), 3);
  // Planes made by raising the count must get the list's own colours, which are looked up here on
  // the display surface.
  const auto* shown = dynamic_cast<TSurface3DElevation*>(list->Plane(2)->GetPlane());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->ColoursPlane, (std::vector<TColor>{0xFFFF00, 0x800000}));
  EXPECT_EQ(list->GetActiveIndex(), 0) << "kept within the list by the removals, left alone by the additions";

  // One plane is hidden beforehand, so hiding the list has to set the state of each plane and not
  // switch it over.
  list->Plane(1)->SetVisible(false);
  list->SetVisible(false);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(list->Plane(i)->GetVisible());
  list->SetActiveIndex(0);
  list->MoveUp();
  EXPECT_EQ(list->GetActiveIndex(), 1);

  // With the only plane gone there is no active one: the index is -1, asking for the active data
  // list throws, and the elevation is NaN instead of a number that could pass for a level.
  TListSurfacePlaneVol single(Colours);
  single.AddNew(0);
  EXPECT_EQ(single.Remove(single.FirstList()), 0);
  EXPECT_EQ(single.GetActiveIndex(), -1);
  EXPECT_THROW(single.GetActiveDataList(), EArgumentOutOfRange);
  EXPECT_TRUE(std::isnan(single.Elevation()));
}

TEST(PondList, ResultRecordFrom120) {
  auto list = std::make_unique<TListSurfacePlaneVol>(Colours);
  list->Add(SmallPond());
  list->Add(SmallPond());
  TMemoryStream old;
  list->StreamData(rwWrite, TFileVersion::Create(1, 19), old);
  EXPECT_EQ(old.Size(), 0);
  TMemoryStream stream;
  list->StreamData(rwWrite, TFileVersion::Create(1, 20), stream);
  stream.SetPosition(0);
  TListSurfacePlaneVol read(Colours);
  // Reading as 1.19 must leave the stream at 0, which also lets the same stream be read as 1.20
  // straight afterwards.
  read.StreamData(rwRead, TFileVersion::Create(1, 19), stream);
  EXPECT_EQ(stream.Position(), 0) << "nothing read before 1.20";
  read.StreamData(rwRead, TFileVersion::Create(1, 20), stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Plane(1)->GetTransparency(), 50);
  EXPECT_DOUBLE_EQ(read.MaxVol(), list->MaxVol());
  EXPECT_DOUBLE_EQ(read.Vol(1), list->Vol(1));
}

// A stored plane count is bounded by the fewest bytes a plane takes: no
// plane, empty in every list and without a description, takes fewer in any
// version that stores them; a count of more planes than the bytes left can
// hold so is refused before any is made.
TEST(PondList, APlaneCountIsBoundedByTheBytesAPlaneTakes) {
  // Starts at 1.20, the first version that stores planes, and runs to the current one, so a raised
  // CurrentMinor is covered without a change here.
  for (int minor = 20; minor <= TFileVersion::CurrentMinor; ++minor) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    SCOPED_TRACE(version.ToString().toStdString());
    auto empty = std::make_shared<TSurfacePlaneVol>(Colours);
    // A description would add bytes to the record, and the smallest possible plane is wanted.
    empty->GetVolumeElevation()->SetDescription(QString());
    TMemoryStream one;
    empty->StreamData(rwWrite, version, one, nullptr);
    EXPECT_GE(one.Size(), TSurfacePlaneVol::MinStoredSize);
    // Two planes stored, a count of ten: refused as read, nothing past the
    // count read.
    TListSurfacePlaneVol list(Colours);
    list.Add(empty);
    list.Add(SmallPond());
    TMemoryStream stored;
    list.StreamData(rwWrite, version, stored);
    // The test needs this: if the stored bytes could hold ten planes of the least size, the false
    // count would pass the bound and the refusal would not be tested.
    ASSERT_LT(stored.Size(), 10 * TSurfacePlaneVol::MinStoredSize);
    stored.SetPosition(0);
    // Overwrites only the leading count, 2 becoming 10, and leaves the two stored planes behind it
    // as they were.
    stored.WriteValue(int32_t{10});
    stored.SetPosition(0);
    TListSurfacePlaneVol read(Colours);
    EXPECT_THROW(read.StreamData(rwRead, version, stored), EReadError);
    // Position 4 is just behind the count, so the refusal came before any byte of a plane was
    // read.
    EXPECT_EQ(stored.Position(), 4);
    EXPECT_EQ(read.Count(), 0);
  }
}

}  // namespace
