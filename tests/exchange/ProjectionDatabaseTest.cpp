#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/SpecialFolders.h"
#include "core/Stream.h"
#include "exchange/MapProjectionData.h"
#include "exchange/ProjectionDatabase.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// The program's database folder on a machine that has never run the
// program: the common data folder points at an empty temporary folder.
class ProjectionDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = CommonAppDataFolder;
    CommonAppDataFolder = IncludeTrailingPathDelimiter(FData.Path());
    Scripted().Reset();
  }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
    CommonAppDataFolder = FSaved;
  }
  QString DatabaseFolder() const { return FData.Path() + QStringLiteral("/Vesk/Database/"); }

  TTempDir FData;
  QString FSaved;
};

}  // namespace

TEST_F(ProjectionDatabase, LookupWorksOnACleanMachineFromTheBuildAlone) {
  ASSERT_FALSE(QDir(DatabaseFolder()).exists());
  ASSERT_FALSE(ShippedProjectionDatabase().isEmpty()) << "the build did not make the projection database";
  const TProjectionParameters wgs84 = GetProjectionParams(QStringLiteral("WGS 84"));
  EXPECT_EQ(wgs84.MajorAxis, 6378137.0);
  EXPECT_EQ(wgs84.InverseFlattening, 298.257223563);
  EXPECT_TRUE(QFileInfo(DatabaseFolder() + QStringLiteral("MapProjections.FDB")).isFile());
  EXPECT_EQ(ProjectionDatabaseFileName(), DatabaseFolder() + QStringLiteral("MapProjections.FDB"));
  // Opened, read and closed per lookup: a second lookup opens it again.
  const TProjectionParameters clarke = GetProjectionParams(QStringLiteral("Clarke 1866"));
  EXPECT_EQ(clarke.MajorAxis, 6378206.4);
  EXPECT_EQ(clarke.InverseFlattening, 294.9786982);
}

TEST_F(ProjectionDatabase, ListsThePublishedEllipsoids) {
  const QStringList names = ReadProjectionNames(ProjectionDatabaseFileName());
  for (const char* name : {"WGS 84", "GRS 80", "WGS 72", "Clarke 1866", "Clarke 1880", "Bessel 1841",
                           "International 1924", "Krassovsky 1940", "Airy 1830", "Everest 1830",
                           "Australian National", "South American 1969", "Hayford 1909"})
    EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
  // Every listed name looks up to a real ellipsoid.
  for (const QString& name : names) {
    const std::optional<TProjectionParameters> p = FindProjection(ProjectionDatabaseFileName(), name);
    ASSERT_TRUE(p) << name.toStdString();
    EXPECT_GT(p->MajorAxis, 6370000) << name.toStdString();
    EXPECT_GT(p->InverseFlattening, 290) << name.toStdString();
  }
}

TEST_F(ProjectionDatabase, UnknownNamesAreNotFoundAndNeverRunAsSQL) {
  const QString file = ProjectionDatabaseFileName();
  for (const char* name : {"Mars 2000", "wgs 84", "x' OR '1'='1", "WGS 84'; DELETE FROM UTM; --",
                           "A name far longer than the sixty characters that the NAME column holds at most"})
    EXPECT_FALSE(FindProjection(file, QLatin1String(name))) << name;
  EXPECT_TRUE(FindProjection(file, QStringLiteral("WGS 84")));

  Scripted().Answer(mrOk);
  const TProjectionParameters missing = GetProjectionParams(QStringLiteral("x' OR '1'='1"));
  EXPECT_EQ(missing.MajorAxis, 0);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The application could not find the specified projection"));
  EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
}

TEST_F(ProjectionDatabase, ADatabaseThatCannotBeReachedIsReported) {
  // A file in the database's place that is no database.
  ASSERT_TRUE(QDir().mkpath(DatabaseFolder()));
  QFile junk(DatabaseFolder() + QStringLiteral("MapProjections.FDB"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();

  EXPECT_THROW(ReadProjectionNames(junk.fileName()), EProjectionDatabase);
  EXPECT_THROW(FindProjection(junk.fileName(), QStringLiteral("WGS 84")), EProjectionDatabase);
  EXPECT_THROW(ReadProjectionNames(FData.File(QStringLiteral("none.FDB"))), EProjectionDatabase);

  Scripted().Answer(mrOk);
  const TProjectionParameters p = GetProjectionParams(QStringLiteral("WGS 84"));
  EXPECT_EQ(p.MajorAxis, 0);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The application could not connect to the projection databse."));

  // The projection data then has no projection, and says why.
  TProjectionData data(GetProjectionParams);
  data.ProjectionType = mptUTM;
  Scripted().Answer(mrOk);
  EXPECT_THROW(data.SetProjectionName(QStringLiteral("WGS 84")), EVesk);
  EXPECT_FALSE(data.Projection);

  // Loading a model shows nothing; the first use of its projection says
  // once why there is none.
  Scripted().Reset();
  TMemoryStream stream;
  data.StreamData(rwWrite, TFileVersion::Create(), stream);
  stream.SetPosition(0);
  TProjectionData loaded(GetProjectionParams);
  loaded.StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_TRUE(Scripted().Asked().empty());
  Scripted().Answer(mrOk);
  EXPECT_FALSE(loaded.Projection);
  EXPECT_FALSE(loaded.Projection);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The application could not connect to the projection databse."));
}

TEST_F(ProjectionDatabase, ShippedDatabaseIsMarkedReadOnly) {
  SKIP_WITHOUT_PROGRAM("fbstat");
  const TProgramResult header = RunProgram(QStringLiteral("fbstat"), {QStringLiteral("-h"), ShippedProjectionDatabase()});
  ASSERT_EQ(header.ExitCode, 0) << header.Errors.toStdString();
  EXPECT_TRUE(header.Output.contains(QStringLiteral("read only"))) << header.Output.toStdString();
}
