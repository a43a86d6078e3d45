/*
 * Looks up and edits the ellipsoids in the UTM table of a Firebird database, through the embedded
 * engine. The public functions that touch the table open a connection of their own and drop it on
 * return, so no engine state is kept between calls. Rows reach the caller through a callback that
 * Query runs while the cursor is open, and the callback reads its columns with Text, Number and
 * Integer. Functions that change the table open the connection for writing and must call Commit
 * before it goes out of scope, or the change is rolled back. Lookups by name alone use the working
 * copy of the database, which is made from a shipped one when it is missing.
 */
#include "exchange/ProjectionDatabase.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <functional>
#include <variant>
#include <vector>

#include "core/Platform.h"
#include "core/SpecialFolders.h"

namespace {

using namespace Firebird;

// The character-set number of UTF-8 in the engine's metadata.
constexpr unsigned CS_UTF8 = 4;

using TParameter = std::variant<std::monostate, QString, double, int64_t>;

// The embedded engine keeps lock files in one folder, by default shared by
// all users of the machine (and then owned by whoever used it first). Unless
// the environment names one, each user gets a folder of their own.
void ChooseLockFolder() {
  // A local static runs this once per process, even with several threads. The constructor calls it
  // ahead of fb_get_master_interface, so the variable is set before the engine is first asked for.
  static const bool chosen = [] {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset or relative runtime folder falls back to the temporary folder with the user's
    // number in the name: user 1000 gets vesk-firebird-1000 there.
    const QString folder = runtime.startsWith(QLatin1Char('/'))
                               ? runtime + QStringLiteral("/vesk-firebird")
                               : QDir::tempPath() + QStringLiteral("/vesk-firebird-%1").arg(::getuid());
    // When the folder cannot be made the variable stays unset and the engine uses its own default.
    if (QDir().mkpath(folder)) qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    return true;
  }();
  (void)chosen;
}

// One open database: attached in the constructor with a transaction,
// detached in the destructor. Engine errors become EProjectionDatabase with
// the engine's own text.
class TFirebirdConnection {
 public:
  // Write: a read-write transaction, the database first made read-write
  // when it is marked read-only (a shipped copy is) and the UTM table given
  // its ID column when it has none (databases of earlier builds).
  explicit TFirebirdConnection(const QString& FileName, bool Write = false)
      : FMaster((ChooseLockFolder(), fb_get_master_interface())),
        FStatus(FMaster->getStatus()),
        FUtil(FMaster->getUtilInterface()),
        FWrite(Write) {
    if (!QFileInfo(FileName).isFile())
      throw EProjectionDatabase(QStringLiteral("The projection database \"%1\" does not exist.").arg(FileName));
    try {
      Guard([&] {
        FProvider = FMaster->getDispatcher();
        Attach(FileName, false);
        if (FWrite && ReadOnly()) {
          // The read-only mark is cleared by an attach parameter, so the database has to be
          // attached afresh.
          Detach();
          Attach(FileName, true);
        }
        // Started after any second attach, because a transaction belongs to the attachment it was
        // started on.
        StartTransaction();
        if (FWrite && !HasIDColumn()) AddIDColumn();
      });
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so what was opened so
      // far is given back here.
      Close();
      throw;
    }
  }

  ~TFirebirdConnection() { Close(); }

  // A read transaction is committed, an uncommitted write rolled back.
  void Close() {
    // The order matters: the transaction ends before its attachment, the attachment before the
    // provider, and the status goes last because the earlier calls report through it. Pointers are
    // cleared and the status flagged, so a second call finds nothing left to do. Engine errors are
    // swallowed, since this also runs in the destructor.
    try {
      if (FTransaction) {
        if (FWrite)
          FTransaction->rollback(&FStatus);
        else
          FTransaction->commit(&FStatus);
      }
    } catch (const FbException&) {
      // A successful commit or rollback gives up the interface itself; after a failed one it is
      // still held and must be released.
      if (FTransaction) FTransaction->release();
    }
    FTransaction = nullptr;
    Detach();
    if (FProvider) FProvider->release();
    FProvider = nullptr;
    if (!FStatusDisposed) FStatus.dispose();
    FStatusDisposed = true;
  }

  TFirebirdConnection(const TFirebirdConnection&) = delete;
  TFirebirdConnection& operator=(const TFirebirdConnection&) = delete;

  // Runs a query with text parameters; Row sees each output row through its
  // metadata and buffer and returns False to stop.
  void Query(const char* SQL, const QStringList& Parameters,
             const std::function<bool(IMessageMetadata&, const unsigned char*)>& Row) {
    Guard([&] {
      IStatement* statement = FAttachment->prepare(&FStatus, FTransaction, 0, SQL, SQL_DIALECT_V6,
                                                   IStatement::PREPARE_PREFETCH_METADATA);
      // Null until obtained, so that the handler below releases just what exists.
      IMessageMetadata* input = nullptr;
      IMessageMetadata* output = nullptr;
      IResultSet* cursor = nullptr;
      try {
        input = statement->getInputMetadata(&FStatus);
        output = statement->getOutputMetadata(&FStatus);
        std::vector<unsigned char> in(input->getMessageLength(&FStatus));
        // A text too long for its parameter can match no row, so the statement is then not run and
        // Row is never called.
        bool fits = true;
        // A parameter missing from the list is passed as an empty text, not as NULL.
        for (unsigned i = 0; i < input->getCount(&FStatus); ++i)
          fits = fits && SetText(*input, in, i, i < unsigned(Parameters.size()) ? Parameters.at(i) : QString());
        if (fits) {
          std::vector<unsigned char> out(output->getMessageLength(&FStatus));
          cursor = statement->openCursor(&FStatus, FTransaction, input, in.data(), output, 0);
          while (cursor->fetchNext(&FStatus, out.data()) == IStatus::RESULT_OK)
            if (!Row(*output, out.data())) break;
          // A successful close also releases the cursor. Clearing the pointer keeps the handler
          // from releasing it again.
          cursor->close(&FStatus);
          cursor = nullptr;
        }
      } catch (...) {
        if (cursor) cursor->release();
        if (input) input->release();
        if (output) output->release();
        statement->release();
        throw;
      }
      // Outside the try block, so an error from free cannot send these through the handler for a
      // second release.
      input->release();
      output->release();
      statement->free(&FStatus);
    });
  }

  // Commits the work so far; the connection then works on in a new
  // transaction.
  void Commit() {
    Guard([&] {
      FTransaction->commit(&FStatus);
      // The committed transaction is gone. Should starting the next one fail, Close must not find
      // the old pointer.
      FTransaction = nullptr;
      StartTransaction();
    });
  }

  // Runs a statement that returns no rows, with typed parameters; the
  // number of rows it changed.
  unsigned Execute(const char* SQL, const std::vector<TParameter>& Parameters = {}) {
    unsigned changed = 0;
    Guard([&] {
      IStatement* statement = FAttachment->prepare(&FStatus, FTransaction, 0, SQL, SQL_DIALECT_V6,
                                                   IStatement::PREPARE_PREFETCH_METADATA);
      IMessageMetadata* input = nullptr;
      try {
        input = statement->getInputMetadata(&FStatus);
        std::vector<unsigned char> in(input->getMessageLength(&FStatus));
        // Parameters missing from the list become NULL here, unlike in Query.
        for (unsigned i = 0; i < input->getCount(&FStatus); ++i)
          SetParameter(*input, in, i, i < Parameters.size() ? Parameters[i] : TParameter{});
        statement->execute(&FStatus, FTransaction, input, in.data(), nullptr, nullptr);
        // UpdateProjection relies on this count to notice that its row no longer exists.
        changed = unsigned(statement->getAffectedRecords(&FStatus));
      } catch (...) {
        if (input) input->release();
        statement->release();
        throw;
      }
      input->release();
      statement->free(&FStatus);
    });
    return changed;
  }

  // Empty for NULL. The three integer widths are widened to 64 bits; the values are copied out
  // with memcpy because a byte buffer promises no alignment for them.
  std::optional<int64_t> Integer(IMessageMetadata& Meta, const unsigned char* Buffer, unsigned Index) {
    std::optional<int64_t> result;
    Guard([&] {
      if (IsNull(Meta, Buffer, Index)) return;
      const unsigned char* data = Buffer + Meta.getOffset(&FStatus, Index);
      // The lowest bit of a Firebird type code says that the column may be NULL, so it is masked
      // off before comparing.
      switch (Meta.getType(&FStatus, Index) & ~1u) {
        case SQL_SHORT: {
          int16_t v;
          std::memcpy(&v, data, sizeof v);
          result = v;
          break;
        }
        case SQL_LONG: {
          int32_t v;
          std::memcpy(&v, data, sizeof v);
          result = v;
          break;
        }
        case SQL_INT64: {
          int64_t v;
          std::memcpy(&v, data, sizeof v);
          result = v;
          break;
        }
        default:
          throw EProjectionDatabase(QStringLiteral("The projection database holds a number that is not whole."));
      }
    });
    return result;
  }

  // Output values, read by the column's metadata.
  QString Text(IMessageMetadata& Meta, const unsigned char* Buffer, unsigned Index) {
    QString result;
    Guard([&] {
      if (IsNull(Meta, Buffer, Index)) return;
      const unsigned char* data = Buffer + Meta.getOffset(&FStatus, Index);
      const unsigned type = Meta.getType(&FStatus, Index) & ~1u;
      // A VARCHAR value is a two-byte length followed by that many bytes of text. NULL never gets
      // here and gives an empty string.
      if (type == SQL_VARYING) {
        uint16_t length = 0;
        std::memcpy(&length, data, sizeof length);
        result = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), length);
      } else if (type == SQL_TEXT) {
        // A CHAR column is filled up with blanks to its full width, so they are taken off; blanks
        // that ended the stored name go with them.
        result = QString::fromUtf8(reinterpret_cast<const char*>(data), Meta.getLength(&FStatus, Index));
        while (result.endsWith(QLatin1Char(' '))) result.chop(1);
      } else {
        throw EProjectionDatabase(QStringLiteral("The projection database holds a name that is not text."));
      }
    });
    return result;
  }

  // Accepts double precision and nothing else, which is why the queries cast A and F. Empty for
  // NULL.
  std::optional<double> Number(IMessageMetadata& Meta, const unsigned char* Buffer, unsigned Index) {
    std::optional<double> result;
    Guard([&] {
      if (IsNull(Meta, Buffer, Index)) return;
      if ((Meta.getType(&FStatus, Index) & ~1u) != SQL_DOUBLE)
        throw EProjectionDatabase(QStringLiteral("The projection database holds a value that is not a number."));
      double value = 0;
      std::memcpy(&value, Buffer + Meta.getOffset(&FStatus, Index), sizeof value);
      result = value;
    });
    return result;
  }

 private:
  template <class F>
  void Guard(F&& Work) {
    // Catches engine exceptions alone, so an EProjectionDatabase thrown inside passes through
    // unchanged. That lets guards nest, as when a row callback running inside Query calls Text.
    try {
      Work();
    } catch (const FbException& e) {
      char text[1024];
      // Text beyond the buffer's size is cut off.
      FUtil->formatStatus(text, sizeof text, e.getStatus());
      throw EProjectionDatabase(QString::fromLocal8Bit(text));
    }
  }

  bool IsNull(IMessageMetadata& Meta, const unsigned char* Buffer, unsigned Index) {
    // A column that cannot be NULL is answered from the metadata without looking at an indicator.
    // Otherwise a 16-bit indicator in the row buffer tells, and any value but zero means NULL.
    if (!Meta.isNullable(&FStatus, Index)) return false;
    int16_t null = 0;
    std::memcpy(&null, Buffer + Meta.getNullOffset(&FStatus, Index), sizeof null);
    return null != 0;
  }

  // A text parameter; False when it is longer than the column can hold (and
  // so cannot match any row).
  bool SetText(IMessageMetadata& Meta, std::vector<unsigned char>& Buffer, unsigned Index, const QString& Value) {
    const unsigned type = Meta.getType(&FStatus, Index) & ~1u;
    const unsigned capacity = Meta.getLength(&FStatus, Index);
    const QByteArray bytes = Value.toUtf8();
    unsigned char* data = Buffer.data() + Meta.getOffset(&FStatus, Index);
    if (Meta.isNullable(&FStatus, Index)) {
      const int16_t notNull = 0;
      std::memcpy(Buffer.data() + Meta.getNullOffset(&FStatus, Index), &notNull, sizeof notNull);
    }
    // The column's length counts characters; a UTF-8 column reserves four
    // bytes for each.
    const unsigned characters = Meta.getCharSet(&FStatus, Index) == CS_UTF8 ? capacity / 4 : capacity;
    // Both limits are needed. A UTF-8 VARCHAR(60) has a capacity of 240 bytes and 60 characters:
    // 61 plain letters fit the bytes but not the characters. Counting in UCS-4 makes a character
    // outside the basic plane count as one, where QString's own size gives two.
    if (unsigned(bytes.size()) > capacity || unsigned(Value.toUcs4().size()) > characters) return false;
    if (type == SQL_VARYING) {
      const uint16_t length = static_cast<uint16_t>(bytes.size());
      std::memcpy(data, &length, sizeof length);
      std::memcpy(data + 2, bytes.constData(), bytes.size());
    } else if (type == SQL_TEXT) {
      // Blanks first, then the text over them, because a CHAR value has no length of its own.
      std::memset(data, ' ', capacity);
      std::memcpy(data, bytes.constData(), bytes.size());
    } else {
      throw EProjectionDatabase(QStringLiteral("The projection database does not take a name as text."));
    }
    return true;
  }

  // The parameter block is disposed of on both paths, as the engine does not take it over. If
  // attaching throws, FAttachment keeps its earlier value.
  void Attach(const QString& FileName, bool MakeWritable) {
    IXpbBuilder* dpb = FUtil->getXpbBuilder(&FStatus, IXpbBuilder::DPB, nullptr, 0);
    try {
      // The embedded engine needs a user name but no password.
      dpb->insertString(&FStatus, isc_dpb_user_name, "SYSDBA");
      // Has the engine exchange text as UTF-8, which Text and SetText convert from and to.
      dpb->insertString(&FStatus, isc_dpb_lc_ctype, "UTF8");
      if (MakeWritable) dpb->insertInt(&FStatus, isc_dpb_set_db_readonly, 0);
      const QByteArray path = QFile::encodeName(FileName);
      FAttachment = FProvider->attachDatabase(&FStatus, path.constData(), dpb->getBufferLength(&FStatus),
                                              dpb->getBuffer(&FStatus));
    } catch (...) {
      dpb->dispose();
      throw;
    }
    dpb->dispose();
  }

  // Works like Close: a successful detach gives up the interface, a failed one leaves it to be
  // released. Clearing the pointer lets a new Attach follow, or makes a repeated call do nothing.
  void Detach() {
    try {
      if (FAttachment) FAttachment->detach(&FStatus);
    } catch (const FbException&) {
      if (FAttachment) FAttachment->release();
    }
    FAttachment = nullptr;
  }

  void StartTransaction() {
    IXpbBuilder* tpb = FUtil->getXpbBuilder(&FStatus, IXpbBuilder::TPB, nullptr, 0);
    try {
      tpb->insertTag(&FStatus, FWrite ? isc_tpb_write : isc_tpb_read);
      // Read committed with record versions: a reader gets the last committed version of a row,
      // even while another connection has a newer one uncommitted.
      tpb->insertTag(&FStatus, isc_tpb_read_committed);
      tpb->insertTag(&FStatus, isc_tpb_rec_version);
      // A write that meets another connection's lock fails at once instead of waiting for it.
      if (FWrite) tpb->insertTag(&FStatus, isc_tpb_nowait);
      FTransaction =
          FAttachment->startTransaction(&FStatus, tpb->getBufferLength(&FStatus), tpb->getBuffer(&FStatus));
    } catch (...) {
      tpb->dispose();
      throw;
    }
    tpb->dispose();
  }

  // Whether the database is marked read-only (asked in a transaction of its
  // own, before the connection's).
  bool ReadOnly() {
    // Query runs in FTransaction, so one is started for this question, then ended and cleared to
    // leave the constructor free to attach again.
    StartTransaction();
    bool readOnly = false;
    Query("SELECT MON$READ_ONLY FROM MON$DATABASE", {}, [&](IMessageMetadata& Meta, const unsigned char* Buffer) {
      readOnly = Integer(Meta, Buffer, 0).value_or(0) != 0;
      return false;
    });
    FTransaction->commit(&FStatus);
    FTransaction = nullptr;
    return readOnly;
  }

  // Asks the engine's own system table, which holds unquoted names in capitals. One row is answer
  // enough, so the callback stops there.
  bool HasIDColumn() {
    bool found = false;
    Query("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'UTM' AND RDB$FIELD_NAME = 'ID'", {},
          [&](IMessageMetadata&, const unsigned char*) {
            found = true;
            return false;
          });
    return found;
  }

  // The rows numbered from 1 in the order of their names.
  void AddIDColumn() {
    Execute("ALTER TABLE UTM ADD ID INTEGER");
    // The new column has to be committed before the next statement can be prepared against it.
    Commit();
    // Rows named C, A and B get the IDs 3, 1 and 2.
    Execute(
        "EXECUTE BLOCK AS DECLARE n INTEGER = 0; DECLARE k VARCHAR(60); BEGIN "
        "FOR SELECT NAME FROM UTM ORDER BY NAME INTO :k DO BEGIN n = n + 1; UPDATE UTM SET ID = :n WHERE NAME = :k; END "
        "END");
    Commit();
  }

  // A parameter by the statement's metadata: text, a floating-point number
  // or a whole number; an empty parameter is NULL.
  void SetParameter(IMessageMetadata& Meta, std::vector<unsigned char>& Buffer, unsigned Index, const TParameter& Value) {
    const unsigned type = Meta.getType(&FStatus, Index) & ~1u;
    unsigned char* data = Buffer.data() + Meta.getOffset(&FStatus, Index);
    const bool null = std::holds_alternative<std::monostate>(Value);
    if (Meta.isNullable(&FStatus, Index)) {
      const int16_t indicator = null ? -1 : 0;
      std::memcpy(Buffer.data() + Meta.getNullOffset(&FStatus, Index), &indicator, sizeof indicator);
    }
    if (null) return;
    if (const QString* text = std::get_if<QString>(&Value)) {
      // When storing, a text that does not fit is an error, whereas Query takes it as matching
      // nothing.
      if (!SetText(Meta, Buffer, Index, *text))
        throw EProjectionDatabase(QStringLiteral("The name \"%1\" is longer than the database can hold.").arg(*text));
      return;
    }
    // Both forms are prepared because the column's type, not the caller's, picks one: 2.5 goes
    // into a whole-number column as 3, and the whole number 7 into a double column as 7.0.
    const bool real = std::holds_alternative<double>(Value);
    const double number = real ? std::get<double>(Value) : double(std::get<int64_t>(Value));
    const int64_t whole = real ? int64_t(std::llround(number)) : std::get<int64_t>(Value);
    switch (type) {
      case SQL_DOUBLE:
        std::memcpy(data, &number, sizeof number);
        return;
      case SQL_LONG: {
        const int32_t v = int32_t(whole);
        std::memcpy(data, &v, sizeof v);
        return;
      }
      case SQL_INT64:
        std::memcpy(data, &whole, sizeof whole);
        return;
      default:
        throw EProjectionDatabase(QStringLiteral("The projection database does not take this value."));
    }
  }

  // Declared before FStatus and FUtil, whose initializers call it; members are initialized in the
  // order of declaration.
  IMaster* FMaster;
  // Shared by the engine calls of this connection. It raises FbException when a call reports an
  // error, which Guard and the cleanup handlers depend on.
  ThrowStatusWrapper FStatus;
  IUtil* FUtil;
  IProvider* FProvider = nullptr;
  IAttachment* FAttachment = nullptr;
  ITransaction* FTransaction = nullptr;
  bool FWrite;
  bool FStatusDisposed = false;
};

QString ShippedCandidate(const QString& Folder) {
  const QString file = QDir::cleanPath(Folder + QLatin1Char('/') + QLatin1String(ProjectionDatabaseName));
  return QFileInfo(file).isFile() ? file : QString();
}

}  // namespace

QString ProjectionDatabaseFolder() {
  const QString folder = CommonAppDataFolder + QStringLiteral("Vesk/Database/");
  // Made here if missing, so a database can be copied into it straight away.
  ForceDirectories(folder);
  return folder;
}

QString ShippedProjectionDatabase() {
  QStringList folders;
  // Qt knows the program's folder only once an application object exists; without one those two
  // places are left out.
  if (QCoreApplication::instance()) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    folders << programFolder + QStringLiteral("/../Database") << programFolder + QStringLiteral("/../share/vesk-td/Database");
  }
#ifdef VESK_BUILD_DATABASE_DIR
  folders << QStringLiteral(VESK_BUILD_DATABASE_DIR);
#endif
  // The first folder that holds the file wins. For a program in /opt/vesk/bin that is
  // /opt/vesk/Database, then /opt/vesk/share/vesk-td/Database, then the build's folder if one was
  // compiled in.
  for (const QString& folder : folders)
    if (const QString file = ShippedCandidate(folder); !file.isEmpty()) return file;
  return QString();
}

QString ProjectionDatabaseFileName() {
  const QString fileName = ProjectionDatabaseFolder() + QLatin1String(ProjectionDatabaseName);
  // An existing working copy is kept and never replaced by the shipped one, so edits made to it
  // stay.
  if (QFileInfo::exists(fileName)) return fileName;
  const QString shipped = ShippedProjectionDatabase();
  // The path is returned although no file is there; opening a connection on it then raises an
  // error that names it.
  if (shipped.isEmpty()) return fileName;
  // Copy under a temporary name and rename, so that a program starting at
  // the same moment never opens a half-copied file.
  const QString partial = fileName + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128);
  // QFile::rename does not overwrite. If another program put its copy in place first, the rename
  // fails, this partial copy is removed and the other's file is used.
  if (QFile::copy(shipped, partial) && !QFile::rename(partial, fileName)) QFile::remove(partial);
  return fileName;
}

QStringList ReadProjectionNames(const QString& FileName) {
  TFirebirdConnection connection(FileName);
  QStringList names;
  // Without an ORDER BY the names come in whatever order the engine delivers them.
  connection.Query("SELECT NAME FROM UTM", {}, [&](IMessageMetadata& Meta, const unsigned char* Buffer) {
    names << connection.Text(Meta, Buffer, 0);
    return true;
  });
  return names;
}

std::optional<TProjectionParameters> FindProjection(const QString& FileName, const QString& Name) {
  TFirebirdConnection connection(FileName);
  std::optional<TProjectionParameters> result;
  // The name is a bound parameter, never part of the statement text.
  connection.Query("SELECT CAST(A AS DOUBLE PRECISION), CAST(F AS DOUBLE PRECISION) FROM UTM WHERE NAME = ?", {Name},
                   [&](IMessageMetadata& Meta, const unsigned char* Buffer) {
                     const std::optional<double> a = connection.Number(Meta, Buffer, 0);
                     const std::optional<double> f = connection.Number(Meta, Buffer, 1);
                     // A row with NULL in either column counts as not found. The callback stops
                     // after the first row, so a second one of the same name is not looked at.
                     if (a && f) result = TProjectionParameters{*a, *f};
                     return false;
                   });
  return result;
}

// Reports failure in Error instead of raising: one text when the database could not be opened or
// read, another when it has no usable row for the name. Params is filled only on success.
TProjectionLookup LookupProjection(const QString& ProjectionName) {
  TProjectionLookup lookup;
  try {
    lookup.Params = FindProjection(ProjectionDatabaseFileName(), ProjectionName);
  } catch (const EVesk&) {
    lookup.Error = QStringLiteral("The application could not connect to the projection databse.");
    return lookup;
  }
  if (!lookup.Params) lookup.Error = QStringLiteral("The application could not find the specified projection");
  return lookup;
}

// The raising form of the lookup, with the signature TGetProjectionParams asks for.
TProjectionParameters GetProjectionParams(const QString& ProjectionName) {
  const TProjectionLookup lookup = LookupProjection(ProjectionName);
  if (!lookup.Params) throw EProjectionDatabase(lookup.Error);
  return *lookup.Params;
}

std::vector<TProjectionRow> ReadProjectionRows(const QString& FileName) {
  TFirebirdConnection connection(FileName);
  std::vector<TProjectionRow> rows;
  connection.Query("SELECT ID, NAME, CAST(A AS DOUBLE PRECISION), CAST(F AS DOUBLE PRECISION) FROM UTM ORDER BY ID",
                   {}, [&](IMessageMetadata& Meta, const unsigned char* Buffer) {
                     TProjectionRow row;
                     // NULL values are read as 0 here, so an incomplete row still appears in the
                     // list, though FindProjection would pass it over.
                     row.ID = connection.Integer(Meta, Buffer, 0).value_or(0);
                     row.Name = connection.Text(Meta, Buffer, 1);
                     row.A = connection.Number(Meta, Buffer, 2).value_or(0);
                     row.F = connection.Number(Meta, Buffer, 3).value_or(0);
                     rows.push_back(row);
                     return true;
                   });
  return rows;
}

int64_t InsertProjection(const QString& FileName, const QString& Name, double A, double F) {
  TFirebirdConnection connection(FileName, true);
  int64_t id = 1;
  // COALESCE covers the empty table, where MAX gives NULL: the first row gets ID 1. With the IDs
  // 1, 2 and 5 the next is 6; gaps are not filled, but the number of a deleted last row is given
  // out again.
  connection.Query("SELECT COALESCE(MAX(ID), 0) + 1 FROM UTM", {}, [&](IMessageMetadata& Meta, const unsigned char* Buffer) {
    id = connection.Integer(Meta, Buffer, 0).value_or(1);
    return false;
  });
  connection.Execute("INSERT INTO UTM (ID, NAME, A, F) VALUES (?, ?, ?, ?)", {id, Name, A, F});
  connection.Commit();
  return id;
}

void UpdateProjection(const QString& FileName, const TProjectionRow& Row) {
  TFirebirdConnection connection(FileName, true);
  // The row is found by its ID, so its name can be changed too. If no row was changed, this raises
  // before the commit.
  if (connection.Execute("UPDATE UTM SET NAME = ?, A = ?, F = ? WHERE ID = ?", {Row.Name, Row.A, Row.F, Row.ID}) == 0)
    throw EProjectionDatabase(QStringLiteral("The projection database has no row %1 any more.").arg(Row.ID));
  connection.Commit();
}

void DeleteProjection(const QString& FileName, int64_t ID) {
  TFirebirdConnection connection(FileName, true);
  // An ID that no longer exists is not an error here, unlike in UpdateProjection: the row is gone
  // either way.
  connection.Execute("DELETE FROM UTM WHERE ID = ?", {ID});
  connection.Commit();
}
