// Boundary conditions of the shallow-water model: what lies beyond a face of
// the flow mesh. Each record computes the state on the far side of the face
// from the state inside it (BoundaryHUV) and the flux through the face that
// this state carries (EDotN). A record is one row of a boundary list; the
// time-series kinds (flux, head, velocity, supercritical) hold the model
// time from which their values apply.
//
// Orientation: n is the face's unit normal, pointing out of the inner cell
// (out of the flow domain on the model extent), t = (-n.y, n.x) its tangent.
// Fluxes and given unit discharges are positive along n: a flux record with
// a negative discharge feeds the domain.
//
// The arithmetic is that of the flow states (flow/U2D.h): Single values,
// each operation in Double, rounded to Single where it is kept. Records are
// read, never written, by the parallel face loops of a run.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/DataFormat.h"
#include "core/FormatData.h"
#include "flow/U2D.h"
#include "render/DataVisual.h"

// The boundary type codes, stored before each boundary list.
enum TSWBoundaryCode : int32_t {
  swbFlux = 1,
  swbHead = 2,
  swbVelocity = 3,
  swbNoFlow = 4,
  swbOutfall = 5,
  swbSuperCritical = 6
};

// The number formats of a boundary list's columns, one per value of its
// record type, each with the decimals of the general number format. They
// are not edited through the format dialog.
class TFormatSWBoundary : public TFormatData {
 public:
  explicit TFormatSWBoundary(int ACount);

  int Count() const override { return static_cast<int>(FormatFloat.size()); }
  void Edit() override {}
  // The format of column DataIndex; nullptr outside the set.
  TDoubleFormat* GetFormatDouble(int DataIndex) override;
  // Every format in column order; the count is not stored (a reader makes
  // the formats of the list's record type first).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  std::vector<std::unique_ptr<TDoubleFormat>> FormatFloat;

 protected:
  void StreamFormats(int StoredCount, TModeRW Action, TFileVersion Version, TStream& Stream);
};

// The supercritical list's five formats, of which the computed Froude
// number's is not stored.
class TFormatSWBoundarySuperCritical : public TFormatSWBoundary {
 public:
  TFormatSWBoundarySuperCritical() : TFormatSWBoundary(5) {}
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
};

class TSWBoundary : public TDataVisual {
 public:
  // A boundary has no place: (0, 0, 0).
  TCoOrd GetCoOrd() const override { return {0, 0, 0}; }

  // The state beyond the face (depth and plan velocity) for the wet inner
  // face state U.
  virtual THUV BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const = 0;
  // Value Index as the list's columns show it; 0 for an index the record
  // does not have.
  virtual double GetValue(int Index) const;
  // Stores Value as a Single; nothing for an index the record does not have
  // or cannot be given.
  virtual void SetValue(int Index, double Value);
  virtual QString Description() const = 0;
  virtual int BoundaryType() const = 0;
  // Whether the row may apply at model time Time; True in the base.
  virtual bool Valid(float Time) const;
  // The number of values (columns) of the record type.
  virtual int ValueCount() const { return 0; }

  // The flux through a unit length of the face along n: zero for a dry
  // inner state U (the record is not asked) and for a dry state beyond the
  // face; otherwise the physical flux of the state BoundaryHUV gives.
  TU2D EDotN(const TVector2& n, const TVector2& t, const TU2D& U) const;

  // A new record of the type with that code, all values 0; nullptr for any
  // other code.
  static std::unique_ptr<TSWBoundary> GetBoundary(int Type);

  // Text forms: the values as the list's formats show them.
  QString GetText() const override;
  QString ASCIIText() const override;
  QString CSVText() const override;
  QStringList PrintText() const override;
  // Copies the values into a record of the same type.
  void AssignTo(IData* Data) override;
  // Takes the values, in column order, off the front of a clipboard line in
  // the user's locale; a value without a number left keeps its content.
  TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) override;

 protected:
  QStringList ValueTexts() const;
};

// The common base of the time-series records: the model time from which
// the row's values apply.
class TSWBoundaryTime : public TSWBoundary {
 public:
  // Value type 0 is the start time (the time sort reads it); others NaN.
  double GetDataValue(int ValueType) const override;
  void SetDataValue(int ValueType, double Value) override;
  double GetValue(int Index) const override;
  void SetValue(int Index, double Value) override;
  // The inherited answer, and the row's time is after Time.
  bool Valid(float Time) const override;
  // The start time (4 bytes).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  static QString ValueLabel(int Index);

  float Time = 0;
};

// A given unit discharge through the face: positive out of the domain,
// negative into it.
class TSWBoundaryQ : public TSWBoundaryTime {
 public:
  static constexpr int Code = swbFlux;
  static constexpr int Formats = 2;
  static constexpr int64_t StoredSize = 8;
  static QString ClassDescription() { return QStringLiteral("Flow Boundary"); }
  static QString ValueLabel(int Index);
  static std::unique_ptr<TFormatSWBoundary> FormatData() { return std::make_unique<TFormatSWBoundary>(Formats); }

  // The depth that carries Fq with the outgoing invariant of the inner
  // state; the velocity along n carries Fq, the one along the face comes
  // from inside.
  THUV BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const override;
  double GetValue(int Index) const override;
  void SetValue(int Index, double Value) override;
  QString Description() const override { return ClassDescription(); }
  int BoundaryType() const override { return Code; }
  int ValueCount() const override { return Formats; }
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // The depth h > 0 at which Fq / h + 2 sqrt(g h) equals the invariant R,
  // found by Newton's method from the inner depth (at most 51 steps). Where
  // no depth carries Fq with R (a discharge out of the domain larger than
  // the inner state can supply: the face is choked) it is the critical
  // depth of Fq, which is 0 for no discharge.
  float FluxDepth(float R, float hStart) const;

  float Fq = 0;
};

// A given water depth at the face ("Head").
class TSWBoundaryH : public TSWBoundaryTime {
 public:
  static constexpr int Code = swbHead;
  static constexpr int Formats = 2;
  static constexpr int64_t StoredSize = 8;
  static QString ClassDescription() { return QStringLiteral("Head Boundary"); }
  static QString ValueLabel(int Index);
  static std::unique_ptr<TFormatSWBoundary> FormatData() { return std::make_unique<TFormatSWBoundary>(Formats); }

  // The given depth; the outgoing invariant carries over from inside. A
  // head below 0 is taken as a dry face.
  THUV BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const override;
  double GetValue(int Index) const override;
  void SetValue(int Index, double Value) override;
  QString Description() const override { return ClassDescription(); }
  int BoundaryType() const override { return Code; }
  int ValueCount() const override { return Formats; }
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  float Fh = 0;
};

// A given plan velocity at the face.
class TSWBoundaryUV : public TSWBoundaryTime {
 public:
  static constexpr int Code = swbVelocity;
  static constexpr int Formats = 3;
  static constexpr int64_t StoredSize = 12;
  static QString ClassDescription() { return QStringLiteral("Velocity Boundary"); }
  static QString ValueLabel(int Index);
  static std::unique_ptr<TFormatSWBoundary> FormatData() { return std::make_unique<TFormatSWBoundary>(Formats); }

  // The given velocity; the depth follows from the outgoing invariant.
  THUV BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const override;
  double GetValue(int Index) const override;
  void SetValue(int Index, double Value) override;
  QString Description() const override { return ClassDescription(); }
  int BoundaryType() const override { return Code; }
  int ValueCount() const override { return Formats; }
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  float Fu = 0, Fv = 0;
};

// A wall: nothing passes, the reflected depth presses on it.
class TSWBoundaryNoFlow : public TSWBoundary {
 public:
  static constexpr int Code = swbNoFlow;
  static constexpr int64_t StoredSize = 0;
  static QString ClassDescription() { return QStringLiteral("No Flow Boundary"); }

  THUV BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const override;
  QString Description() const override { return ClassDescription(); }
  int BoundaryType() const override { return Code; }
};

// A free outfall: the inner state passes out unchanged.
class TSWBoundaryOutfall : public TSWBoundary {
 public:
  static constexpr int Code = swbOutfall;
  static constexpr int64_t StoredSize = 0;
  static QString ClassDescription() { return QStringLiteral("Outflow Boundary"); }

  THUV BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const override;
  QString Description() const override { return ClassDescription(); }
  int BoundaryType() const override { return Code; }
};

// A supercritical inflow: depth and velocity given whatever the inner state.
class TSWBoundarySuperCritical : public TSWBoundaryTime {
 public:
  static constexpr int Code = swbSuperCritical;
  static constexpr int Formats = 5;
  static constexpr int64_t StoredSize = 16;
  static QString ClassDescription() { return QStringLiteral("Super Critical Boundary"); }
  static QString ValueLabel(int Index);
  static std::unique_ptr<TFormatSWBoundary> FormatData() {
    return std::make_unique<TFormatSWBoundarySuperCritical>();
  }

  // The given state; a depth below 0 is taken as a dry face.
  THUV BoundaryHUV(const TVector2& n, const TVector2& t, const TU2D& U) const override;
  // Value 4 is the Froude number, which cannot be set.
  double GetValue(int Index) const override;
  void SetValue(int Index, double Value) override;
  QString Description() const override { return ClassDescription(); }
  int BoundaryType() const override { return Code; }
  int ValueCount() const override { return Formats; }
  // The inherited answer, and the given state is supercritical.
  bool Valid(float Time) const override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  float Fh = 0, Fu = 0, Fv = 0;

 private:
  // |(Fu, Fv)| / sqrt(g Fh); 0 unless Fh > 0.
  float FroudeNo() const;
};
