// The project data file: its header and offsets, the body's items in order
// at each gate, a project saved, opened and saved again byte for byte, the
// deposition surface index read back clamped, and files that cannot be read.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

#include "core/Exceptions.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/TargetTonnage.h"
#include "exchange/MapProjectionData.h"
#include "surface/DTMStrings.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace ProjectFileTest {

using TDoc = std::shared_ptr<TModelDataVeskTD>;
TDoc NewDocument() { return TModelData::Create<TModelDataVeskTD>(TGetProjectionParams()); }

template <class F>
QByteArray Bytes(F Write) {
  TMemoryStream stream;
  Write(stream);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}
QByteArray Int32(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

// Stand-ins for the blocks of the windows above the model: from 1.25 an
// empty flow-model list (Int32 0); the view settings as one Double, which
// reading keeps.
struct TStandIns {
  double View = 12.5;
  QByteArray FlowBytes(TFileVersion Version) const {
    return Version >= TFileVersion::Create(1, 25) ? Int32(0) : QByteArray();
  }
  TProjectBodyParts Parts() {
    TProjectBodyParts parts;
    parts.FlowModels = [](TModeRW Action, TFileVerify& Verify, TStream& Stream) {
      if (Verify.Version < TFileVersion::Create(1, 25)) return;
      int32_t count = 0;
      StreamValue(Action, Stream, count);
      if (count != 0) throw EReadError(QStringLiteral("flow models"));
    };
    parts.ViewSettings = [this](TModeRW Action, TFileVersion, TStream& Stream) { StreamValue(Action, Stream, View); };
    return parts;
  }
};

// Writes the project file at Version (the program saves at 1.27 only;
// older versions for the gates).
void WriteAt(const QString& File, TFileVersion Version, TModelDataVeskTD& Doc, TFileData& Results, TStandIns& Parts) {
  TFileVerify verify(Version);
  DataFileStream = std::make_unique<TFileStream>(File, TFileMode::fmCreate);
  TFileDataVeskTD file;
  file.InitialiseWrite(verify);
  ASSERT_TRUE(StreamProjectBody(rwWrite, verify, Doc, Results, Parts.Parts(), 0, nullptr));
  DataFileStream->Close();
  DataFileStream.reset();
}

class ProjectFile : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
    DataFileStream.reset();
    FileVerifier->Version.Initialise();
  }
  TTempDir Dir;
  TStandIns Parts;
};

// The body of an emptied model at each gate: the header with one offset
// (1.0) or two, the result-file settings (the interval as one Int32 before
// 1.25, kind and count from 1.25), the projection (from 1.19), the model
// stream items in their order (each item keeps its own gates: boundary
// strings from 1.3, paths from 1.14, target tonnages from 1.18), the flow
// models, the view settings and the run mode.
TEST_F(ProjectFile, BodyAtEachGate) {
  for (int minor : {0, 1, 3, 13, 14, 18, 19, 24, 25, 27}) {
    SCOPED_TRACE(minor);
    const TFileVersion v = TFileVersion::Create(1, minor);
    TDoc doc = NewDocument();
    doc->ClearModelData();
    auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
    const QString file = Dir.File(QStringLiteral("gate.vsk"));
    WriteAt(file, v, *doc, *results, Parts);

    const QByteArray header = QByteArray("Vesk Version 1.") + QByteArray::number(minor);
    QByteArray expected = Int32(static_cast<int32_t>(header.size())) + header;
    expected += Int32(static_cast<int32_t>(expected.size()));
    if (minor >= 1) expected += Int32(static_cast<int32_t>(expected.size()));
    expected += QByteArray("\x01\x01\x00", 3);
    if (minor >= 25) expected += Int32(0);
    expected += Int32(1);
    expected += Bytes([&](TStream& s) { doc->Projection->StreamData(rwWrite, v, s); });
    expected += Bytes([&](TStream& s) { doc->StringArray()->StreamData(rwWrite, v, s, nullptr); });
    expected += Bytes([&](TStream& s) { doc->BoundaryStrings->StreamData(doc->StringArray(), rwWrite, v, &s); });
    expected += Bytes([&](TStream& s) { doc->DepositionPondArray->StreamData(rwWrite, v, s, nullptr); });
    expected += Bytes([&](TStream& s) { doc->SurfaceModelArray()->StreamData(rwWrite, v, s, nullptr); });
    expected += Int32(-1);
    expected += Bytes([&](TStream& s) { doc->PondArray()->StreamData(rwWrite, v, s, nullptr); });
    expected += Bytes([&](TStream& s) { doc->Profiles->StreamData(rwWrite, v, s, nullptr); });
    expected += Bytes([&](TStream& s) { doc->Materials->StreamData(rwWrite, v, s, nullptr); });
    expected += Bytes([&](TStream& s) { doc->SideSlopes->StreamData(rwWrite, v, s, nullptr); });
    expected += Bytes([&](TStream& s) { doc->RaiseElevs->StreamData(rwWrite, v, s, nullptr); });
    expected += Bytes([&](TStream& s) { doc->DepositionLines->StreamData(rwWrite, v, nullptr, s, nullptr); });
    expected += Bytes([&](TStream& s) { doc->DepositionPaths->StreamData(rwWrite, v, s, nullptr); });
    expected += Bytes([&](TStream& s) { doc->DepositionNodes->StreamData(rwWrite, v, s, nullptr); });
    expected += Int32(0);  // the vector sequence
    expected += Bytes([&](TStream& s) { doc->ListTonnage->StreamData(rwWrite, v, s); });
    // No surface: no run settings.
    expected += Parts.FlowBytes(v);
    expected += Bytes([&](TStream& s) { s.WriteValue(12.5); });
    expected += Bytes([&](TStream& s) { doc->RunData()->StreamData(rwWrite, v, &s); });
    EXPECT_EQ(ReadFileBytes(file).toHex(), expected.toHex());
    // The gates the body itself holds.
    EXPECT_EQ(minor >= 14, !Bytes([&](TStream& s) { doc->DepositionPaths->StreamData(rwWrite, v, s, nullptr); }).isEmpty());
  }
}

// A new project saved: the header "Vesk Version 1.27" with the offsets 21
// and 25; opened and saved again it gives the same bytes, and a project with
// content (run settings, a second surface as the deposition surface, points
// with vectors' settings) keeps it all.
TEST_F(ProjectFile, SaveOpenSave) {
  TDoc doc = NewDocument();
  auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
  results->AutoWrite = false;
  results->Interval = TInterval::Create(2.5f);
  doc->SurfaceModelArray()->Add();
  doc->SurfaceModelArray()->SurfaceTDIndex = 1;
  doc->SurfaceModelArray()->GetSurfaceModel(0)->RunOptions()->Image->SubDirectory = QStringLiteral("Pictures");
  doc->DepositionNodes->StringToField(1, 0, QStringLiteral("10"));
  doc->DepositionNodes->StringToField(2, 0, QStringLiteral("20"));
  doc->RunData()->SetRunMode(drmManual);
  Parts.View = -3.25;
  const QString first = Dir.File(QStringLiteral("first.vsk"));
  SaveProject(first, *doc, *results, Parts.Parts(), nullptr);
  const QByteArray bytes = ReadFileBytes(first);
  EXPECT_EQ(bytes.left(4 + 17 + 8).toHex(),
            (Int32(17) + QByteArray("Vesk Version 1.27") + Int32(21) + Int32(25)).toHex());

  TDoc read = NewDocument();
  read->ClearModelData();
  auto readResults = TFileResult::Create<TFileResultVeskTD>(read.get());
  Parts.View = 0;
  ASSERT_TRUE(OpenProject(first, *read, *readResults, Parts.Parts(), nullptr));
  EXPECT_EQ(Parts.View, -3.25);
  EXPECT_FALSE(readResults->AutoWrite);
  EXPECT_EQ(readResults->Interval.IntervalType, TInterval::Time);
  EXPECT_EQ(read->SurfaceModelArray()->SurfaceTDIndex, 1);
  EXPECT_EQ(read->SurfaceModelArray()->GetSurfaceModel(0)->RunOptions()->Image->SubDirectory,
            QStringLiteral("Pictures"));
  EXPECT_EQ(read->DepositionNodes->Count(), 2);
  EXPECT_EQ(read->RunData()->RunMode(), drmManual);
  EXPECT_EQ(read->DepositionSurface()->Vectors->Count(), 3);
  const QString second = Dir.File(QStringLiteral("second.vsk"));
  SaveProject(second, *read, *readResults, Parts.Parts(), nullptr);
  EXPECT_EQ(ReadFileBytes(second).toHex(), bytes.toHex());
}

// A disk that fills while the model is written (the model's stream turns
// the failure into a plain "not written"): the message gives the system's
// reason, and the project saved before is still there, whole.
TEST_F(ProjectFile, FullDiskSaveSaysWhyAndKeepsThePreviousProject) {
  TDoc doc = NewDocument();
  auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
  const QString file = Dir.File(QStringLiteral("full.vsk"));
  SaveProject(file, *doc, *results, Parts.Parts(), nullptr);
  const QByteArray before = ReadFileBytes(file);
  // Points enough that the model passes the stream's buffer.
  for (int i = 1; i <= 3000; ++i) doc->DepositionNodes->StringToField(i, 0, QString::number(i));
  struct TLimitEnd {
    ~TLimitEnd() { TFileStream::ClearWriteLimit(); }
  } limitEnd;
  TFileStream::SetWriteLimit(1000, false);
  try {
    SaveProject(file, *doc, *results, Parts.Parts(), nullptr);
    ADD_FAILURE() << "saved";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot save \"%1\". No space left on device").arg(file));
  }
  TFileStream::ClearWriteLimit();
  EXPECT_EQ(ReadFileBytes(file), before);
  EXPECT_EQ(QDir(Dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("full.vsk")});
}

// The deposition surface index as stored: beyond the last surface it reads
// as the last; without surfaces as none, and then no run settings are read.
TEST_F(ProjectFile, DepositionSurfaceIndexClamped) {
  const TFileVersion v = TFileVersion::Create();
  for (int surfaces : {0, 2}) {
    SCOPED_TRACE(surfaces);
    TDoc doc = NewDocument();
    doc->ClearModelData();
    for (int i = 0; i < surfaces; ++i) doc->SurfaceModelArray()->Add();
    TFileVerify verify(v);
    QByteArray model = Bytes([&](TStream& s) { ASSERT_TRUE(doc->StreamData(rwWrite, verify, s, nullptr)); });
    const qsizetype at =
        Bytes([&](TStream& s) { doc->StringArray()->StreamData(rwWrite, v, s, nullptr); }).size() +
        Bytes([&](TStream& s) { doc->BoundaryStrings->StreamData(doc->StringArray(), rwWrite, v, &s); }).size() +
        Bytes([&](TStream& s) { doc->DepositionPondArray->StreamData(rwWrite, v, s, nullptr); }).size() +
        Bytes([&](TStream& s) { doc->SurfaceModelArray()->StreamData(rwWrite, v, s, nullptr); }).size();
    ASSERT_EQ(model.mid(at, 4), Int32(surfaces ? 0 : -1));
    model.replace(at, 4, Int32(7));
    TDoc read = NewDocument();
    read->ClearModelData();
    TSettingsTDRun untouched;
    TMemoryStream stream(std::vector<uint8_t>(model.begin(), model.end()));
    ASSERT_TRUE(read->StreamData(rwRead, verify, stream, nullptr));
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(read->SurfaceModelArray()->SurfaceTDIndex, surfaces ? 1 : -1);
  }
}

// Files that cannot be read: a newer version is refused before anything is
// read; a damaged model stream fails the open and nothing after it is read.
TEST_F(ProjectFile, RefusedAndDamagedFiles) {
  TDoc doc = NewDocument();
  auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
  const QString file = Dir.File(QStringLiteral("p.vsk"));
  SaveProject(file, *doc, *results, Parts.Parts(), nullptr);
  QByteArray bytes = ReadFileBytes(file);

  QByteArray newer = bytes;
  newer.replace(4, 17, "Vesk Version 1.28");
  const QString newerFile = Dir.File(QStringLiteral("newer.vsk"));
  QFile out(newerFile);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(newer);
  out.close();
  TDoc read = NewDocument();
  read->ClearModelData();
  Scripted().Answer(mrOk);
  EXPECT_FALSE(OpenProject(newerFile, *read, *results, Parts.Parts(), nullptr));
  EXPECT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(read->SurfaceModelArray()->Count(), 0);
  Scripted().Reset();

  const QString cutFile = Dir.File(QStringLiteral("cut.vsk"));
  QFile cut(cutFile);
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(bytes.left(bytes.size() / 2));
  cut.close();
  bool viewRead = false;
  TProjectBodyParts parts = Parts.Parts();
  parts.ViewSettings = [&](TModeRW, TFileVersion, TStream&) { viewRead = true; };
  EXPECT_FALSE(OpenProject(cutFile, *read, *results, parts, nullptr));
  EXPECT_FALSE(viewRead);
  EXPECT_EQ(DataFileStream, nullptr);
}

}  // namespace ProjectFileTest
