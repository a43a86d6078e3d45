/*
 * Runs the projection database code against real database files: looking up ellipsoids by name,
 * listing them, editing rows and reporting failures. The fixture points the common data folder at
 * an empty temporary folder, so each test starts without a user's copy, and asking for the file
 * name or an ellipsoid puts the shipped database there. Two tests compare notes with isql-fb and
 * one with fbstat, and these are skipped where the program is missing. A scripted platform records
 * what the user would have been asked, which shows that lookups stay silent.
 */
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
  // CommonAppDataFolder is shared by the whole test program, so the old value is kept for
  // TearDown. The path needs its trailing delimiter because the setting is a folder that names are
  // appended to.
  void SetUp() override {
    FSaved = CommonAppDataFolder;
    CommonAppDataFolder = IncludeTrailingPathDelimiter(FData.Path());
    Scripted().Reset();
  }
  void TearDown() override {
    // Checked before Reset, which would clear the script that this looks at.
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
    CommonAppDataFolder = FSaved;
  }
  QString DatabaseFolder() const { return FData.Path() + QStringLiteral("/Vesk/Database/"); }

  // Each test gets its own fixture object and with it a new, empty folder, so edits made in one
  // test cannot reach another.
  TTempDir FData;
  QString FSaved;
};

}  // namespace

TEST_F(ProjectionDatabase, LookupWorksOnACleanMachineFromTheBuildAlone) {
  // The folder must be missing at first, or a copy left there earlier could answer the lookup
  // instead of the shipped database.
  ASSERT_FALSE(QDir(DatabaseFolder()).exists());
  ASSERT_FALSE(ShippedProjectionDatabase().isEmpty()) << "the build did not make the projection database";
  const TProjectionParameters wgs84 = GetProjectionParams(QStringLiteral("WGS 84"));
  EXPECT_EQ(wgs84.MajorAxis, 6378137.0);
  EXPECT_EQ(wgs84.InverseFlattening, 298.257223563);
  // The lookup itself has created the folder and the file in it.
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
    // Stops here when nothing is found, as the next lines dereference the result.
    ASSERT_TRUE(p) << name.toStdString();
    // The bounds are loose, but they catch swapped columns: an inverse flattening near 298 is far
    // below 6370000.
    EXPECT_GT(p->MajorAxis, 6370000) << name.toStdString();
    EXPECT_GT(p->InverseFlattening, 290) << name.toStdString();
  }
}

TEST_F(ProjectionDatabase, UnknownNamesAreNotFoundAndNeverRunAsSQL) {
  const QString file = ProjectionDatabaseFileName();
  // Names match exactly, so the lower case "wgs 84" is not found. Quotes and SQL are plain text to
  // the query, and a name longer than the column is simply not found, with no database error.
  for (const char* name : {"Mars 2000", "wgs 84", "x' OR '1'='1", "WGS 84'; DELETE FROM UTM; --",
                           "A name far longer than the sixty characters that the NAME column holds at most"})
    EXPECT_FALSE(FindProjection(file, QLatin1String(name))) << name;
  // The row is still there after the name that carried a DELETE.
  EXPECT_TRUE(FindProjection(file, QStringLiteral("WGS 84")));

  // The lookup answers why, and shows nothing: no made-up ellipsoid reaches
  // a caller.
  const TProjectionLookup missing = LookupProjection(QStringLiteral("x' OR '1'='1"));
  EXPECT_FALSE(missing.Params);
  EXPECT_EQ(missing.Error, QStringLiteral("The application could not find the specified projection"));
  // GetProjectionParams throws where LookupProjection returns an error, with the same text.
  // ADD_FAILURE catches the case where it returns at all.
  try {
    GetProjectionParams(QStringLiteral("Mars 2000"));
    ADD_FAILURE() << "an unknown name gave an ellipsoid";
  } catch (const EProjectionDatabase& e) {
    EXPECT_EQ(e.Message(), missing.Error);
  }
  EXPECT_TRUE(Scripted().Asked().empty());
}

TEST_F(ProjectionDatabase, ADatabaseThatCannotBeReachedIsReported) {
  // A file in the database's place that is no database.
  ASSERT_TRUE(QDir().mkpath(DatabaseFolder()));
  // The file already exists when the database is asked for, and it is not replaced by the shipped
  // one: the lookup below fails on it.
  QFile junk(DatabaseFolder() + QStringLiteral("MapProjections.FDB"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();

  // Bad content and a missing file both raise EProjectionDatabase, and a missing file is not
  // created or taken for an empty list.
  EXPECT_THROW(ReadProjectionNames(junk.fileName()), EProjectionDatabase);
  EXPECT_THROW(FindProjection(junk.fileName(), QStringLiteral("WGS 84")), EProjectionDatabase);
  EXPECT_THROW(ReadProjectionNames(FData.File(QStringLiteral("none.FDB"))), EProjectionDatabase);

  const QString unreachable = QStringLiteral("The application could not connect to the projection databse.");
  const TProjectionLookup p = LookupProjection(QStringLiteral("WGS 84"));
  EXPECT_FALSE(p.Params);
  EXPECT_EQ(p.Error, unreachable);

  // The projection data then has no projection, and says why.
  TProjectionData data(GetProjectionParams);
  // The type has to be set first, since without a projection type there is nothing to build and no
  // ellipsoid to ask for.
  data.ProjectionType = mptUTM;
  try {
    data.SetProjectionName(QStringLiteral("WGS 84"));
    ADD_FAILURE() << "a projection without its ellipsoid was built";
  } catch (const EVesk& e) {
    // The message of the failed lookup comes through SetProjectionName unchanged.
    EXPECT_EQ(e.Message(), unreachable);
  }
  EXPECT_FALSE(data.Projection);
  EXPECT_TRUE(Scripted().Asked().empty());

  // Loading a model shows nothing; the first use of its projection says
  // once why there is none.
  Scripted().Reset();
  TMemoryStream stream;
  // The name was kept although its lookup failed, so it is stored and the loaded data has
  // something to look up.
  data.StreamData(rwWrite, TFileVersion::Create(), stream);
  // Writing left the position at the end, and reading starts from the current position.
  stream.SetPosition(0);
  TProjectionData loaded(GetProjectionParams);
  loaded.StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_TRUE(Scripted().Asked().empty());
  // The first test makes the lookup and keeps its error; the second gets the same answer. Neither
  // throws, so the reason is read from Error.
  EXPECT_FALSE(loaded.Projection);
  EXPECT_FALSE(loaded.Projection);
  EXPECT_EQ(loaded.Projection.Error(), unreachable);
  EXPECT_TRUE(Scripted().Asked().empty());
}

TEST_F(ProjectionDatabase, ShippedDatabaseIsMarkedReadOnly) {
  SKIP_WITHOUT_PROGRAM("fbstat");
  // Looks at the shipped file itself, not at the user's copy, which has to accept edits.
  const TProgramResult header = RunProgram(QStringLiteral("fbstat"), {QStringLiteral("-h"), ShippedProjectionDatabase()});
  ASSERT_EQ(header.ExitCode, 0) << header.Errors.toStdString();
  EXPECT_TRUE(header.Output.contains(QStringLiteral("read only"))) << header.Output.toStdString();
}

namespace {

// The rows as Firebird's own client (isql) lists them: "ID|NAME|A|F".
QStringList RowsByIsql(const QString& Database) {
  const QString script = QStringLiteral("CONNECT '%1' USER 'SYSDBA';\nSET HEADING OFF;\nSET LIST OFF;\n"
                                        "SELECT ID || '|' || NAME || '|' || A || '|' || F FROM UTM ORDER BY ID;\n")
                             .arg(Database);
  const TProgramResult run = RunProgram(QStringLiteral("isql-fb"), {QStringLiteral("-q")}, script.toUtf8());
  EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  QStringList rows;
  // Rows are the lines that hold a bar; blank lines and other output are dropped.
  for (const QString& line : run.Output.split(QLatin1Char('\n')))
    if (line.contains(QLatin1Char('|'))) rows << line.trimmed();
  return rows;
}

}  // namespace

TEST_F(ProjectionDatabase, RowsAreEditedAndReadBackByFirebirdsOwnClient) {
  SKIP_WITHOUT_PROGRAM("isql-fb");
  // The user's copy of the shipped database, which is marked read-only.
  const QString file = ProjectionDatabaseFileName();
  const std::vector<TProjectionRow> shipped = ReadProjectionRows(file);
  // The tests below use fixed rows, so an almost empty database stops here.
  ASSERT_GE(shipped.size(), 20u);
  EXPECT_EQ(shipped.front().ID, 1);
  EXPECT_EQ(shipped.front().Name, QStringLiteral("WGS 84"));
  EXPECT_EQ(shipped.front().A, 6378137.0);

  const int64_t id = InsertProjection(file, QStringLiteral("Local 2024"), 6378100.5, 298.1);
  // Shipped rows are numbered from 1 without gaps, so the next number is the count plus one.
  EXPECT_EQ(id, int64_t(shipped.size()) + 1);
  TProjectionRow row{2, QStringLiteral("GRS 80 (edited)"), 6378137.25, 298.25};
  UpdateProjection(file, row);
  // Row 3 is WGS 72, which the lookup further down no longer finds.
  DeleteProjection(file, 3);

  const std::vector<TProjectionRow> rows = ReadProjectionRows(file);
  // One row was added and one deleted, so the count is the same as before.
  ASSERT_EQ(rows.size(), shipped.size());
  EXPECT_EQ(rows[1].Name, QStringLiteral("GRS 80 (edited)"));
  EXPECT_EQ(rows[1].F, 298.25);
  // Rows come in order of ID and the others keep their numbers after a deletion, so index 2 now
  // holds ID 4.
  EXPECT_EQ(rows[2].ID, 4);  // row 3 is gone
  EXPECT_EQ(rows.back().ID, id);
  EXPECT_EQ(FindProjection(file, QStringLiteral("Local 2024"))->MajorAxis, 6378100.5);
  EXPECT_FALSE(FindProjection(file, QStringLiteral("WGS 72")));

  const QStringList listed = RowsByIsql(file);
  ASSERT_EQ(listed.size(), qsizetype(rows.size()));
  // Firebird prints a double with 16 significant digits, hence nine decimals after 6378137 and
  // thirteen after 298.
  EXPECT_EQ(listed[1], QStringLiteral("2|GRS 80 (edited)|6378137.250000000|298.2500000000000"));
  // Compares the start of the line, which leaves out the trailing digits and the last column.
  EXPECT_TRUE(listed.back().startsWith(QStringLiteral("%1|Local 2024|6378100.5").arg(id))) << listed.back().toStdString();

  // Refused by the database, nothing changed: a name already held, a name
  // too long, a row that is not there.
  EXPECT_THROW(InsertProjection(file, QStringLiteral("WGS 84"), 1, 1), EProjectionDatabase);
  // The NAME column holds 60 characters, so 61 is the shortest name that has to be refused. It
  // must not be cut to fit.
  EXPECT_THROW(InsertProjection(file, QString(61, QLatin1Char('x')), 1, 1), EProjectionDatabase);
  EXPECT_THROW(UpdateProjection(file, TProjectionRow{9999, QStringLiteral("None"), 1, 1}), EProjectionDatabase);
  // A refused edit must leave no half-made row behind.
  EXPECT_EQ(ReadProjectionRows(file).size(), rows.size());
}

TEST_F(ProjectionDatabase, ADatabaseWithoutNumbersGetsThemOnTheFirstEdit) {
  SKIP_WITHOUT_PROGRAM("isql-fb");
  // A database of an earlier build: NAME is the key, no ID column.
  const QString file = FData.File(QStringLiteral("Old.FDB"));
  const QString script = QStringLiteral(
                             "SET SQL DIALECT 3;\nCREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                             "CREATE TABLE UTM (NAME VARCHAR(60) NOT NULL PRIMARY KEY, A DOUBLE PRECISION NOT NULL, "
                             "F DOUBLE PRECISION NOT NULL);\n"
                             "INSERT INTO UTM (NAME, A, F) VALUES ('WGS 84', 6378137.0, 298.257223563);\n"
                             "INSERT INTO UTM (NAME, A, F) VALUES ('Clarke 1866', 6378206.4, 294.9786982);\n"
                             "COMMIT;\n")
                             .arg(file);
  const TProgramResult made = RunProgram(QStringLiteral("isql-fb"), {QStringLiteral("-q")}, script.toUtf8());
  ASSERT_EQ(made.ExitCode, 0) << made.Errors.toStdString();
  // Listing names does not need the ID column, so it works before the numbers exist, while reading
  // rows fails until an edit has added them.
  EXPECT_EQ(ReadProjectionNames(file).size(), 2);
  EXPECT_THROW(ReadProjectionRows(file), EProjectionDatabase);

  // The two old rows are numbered first and take 1 and 2, so the new one gets 3. Bessel 1841 sorts
  // before both by name and still comes last, because numbering by name applies to the rows
  // already there.
  EXPECT_EQ(InsertProjection(file, QStringLiteral("Bessel 1841"), 6377397.155, 299.1528128), 3);
  const std::vector<TProjectionRow> rows = ReadProjectionRows(file);
  ASSERT_EQ(rows.size(), 3u);
  // Numbered in the order of the names.
  EXPECT_EQ(rows[0].Name, QStringLiteral("Clarke 1866"));
  EXPECT_EQ(rows[1].Name, QStringLiteral("WGS 84"));
  EXPECT_EQ(rows[2].Name, QStringLiteral("Bessel 1841"));
}
