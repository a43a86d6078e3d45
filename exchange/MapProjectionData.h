// The georeference of a model: the projection type, UTM zone and ellipsoid
// name, and the translation and rotation that carry local-grid coordinates
// onto the projection's grid. Stored with the model from file version 1.19.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/Exceptions.h"
#include "core/StreamData.h"
#include "core/Vars.h"
#include "exchange/IMapProjection.h"

// The ellipsoid of a projection name (from the projection database).
using TGetProjectionParams = std::function<TProjectionParameters(const QString& ProjectionName)>;

class TRotation {
 public:
  bool FActive = false;
  TAngleDirection Direction = adClockwise;
  double Angle = 0;  // radians, as entered
  T2DCoOrd Origin;

  // Switched on and turning by more than 1E-12.
  bool Active() const;
  void SetActive(bool Value) { FActive = Value; }
  // The plan offset from Origin turned by Angle in Direction; z unchanged.
  TCoOrd Rotate(const TCoOrd& CoOrd) const;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
};

class TTranslation {
 public:
  bool Active = false;
  double x = 0, y = 0, z = 0;

  // (x, y, z) taken off the coordinate when active.
  TCoOrd Translate(const TCoOrd& CoOrd) const;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
};

// The projection of a model's projection data. Reading a model leaves it to
// be built when first used: building asks the projection database, which
// may be slow or out of reach, and its messages belong to the command that
// needs the projection, not to the middle of a load. Reads like a
// shared_ptr; a projection that could not be built is empty, and is not
// asked for again until the data change.
class TLazyMapProjection {
 public:
  explicit operator bool() const { return Get() != nullptr; }
  IMapProjection* operator->() const { return Get().get(); }
  IMapProjection& operator*() const { return *Get(); }
  operator const IMapProjectionPtr&() const { return Get(); }
  const IMapProjectionPtr& Get() const {
    if (FBuild) {
      // Taken first: a build that fails is not repeated at every use.
      const std::function<IMapProjectionPtr()> build = std::move(FBuild);
      FBuild = nullptr;
      FError.clear();
      try {
        FValue = build();
      } catch (const EVesk& E) {
        FValue.reset();
        FError = E.Message();
      }
    }
    return FValue;
  }
  TLazyMapProjection& operator=(IMapProjectionPtr Value) {
    FValue = std::move(Value);
    FBuild = nullptr;
    FError.clear();
    return *this;
  }
  void reset() { *this = nullptr; }
  // Builds the projection at its first use.
  void Defer(std::function<IMapProjectionPtr()> Build) {
    FValue.reset();
    FBuild = std::move(Build);
  }
  // A build is waiting for the first use.
  bool Deferred() const { return FBuild != nullptr; }
  // Why the last build gave no projection (its exception's text); empty
  // when it gave one or none was tried.
  const QString& Error() const { return FError; }

 private:
  mutable IMapProjectionPtr FValue;
  mutable std::function<IMapProjectionPtr()> FBuild;
  mutable QString FError;
};

class TProjectionData {
 public:
  // The lookup may be empty.
  explicit TProjectionData(TGetProjectionParams AGetProjectionParams);
  TProjectionData(const TProjectionData&) = delete;
  TProjectionData& operator=(const TProjectionData&) = delete;

  const QString& ProjectionName() const { return FProjectionName; }
  // Keeps the name and builds the projection of the current type: none for
  // mptNone and mptPolar, a TUTM on the named ellipsoid in Zone for mptUTM.
  // An ellipsoid the lookup could not give raises EVesk (the name is kept,
  // the projection left empty).
  void SetProjectionName(const QString& Value);
  // The lookup's answer for the name; without a lookup a major axis of 0.
  // A lookup that cannot answer raises (EProjectionDatabase, with why).
  TProjectionParameters ProjectionParams() const;
  // Local grid to projection grid: translation, then rotation.
  TCoOrd TranslateCoOrd(const TCoOrd& CoOrd) const;
  TCoOrd GetUTMCoOrd(const TCoOrd& CoOrd) const { return TranslateCoOrd(CoOrd); }

  // Reading sets the stored fields and leaves the projection to be built
  // from them when it is first used (see TLazyMapProjection): a load never
  // waits on the projection database. When the ellipsoid cannot be found
  // then, the projection stays empty with the reason in Projection.Error(),
  // which the command that needed it shows; the stored fields are kept.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  std::shared_ptr<TRotation> Rotation;
  std::shared_ptr<TTranslation> Translation;
  int32_t Zone = 1;
  TProjectionType ProjectionType = mptNone;
  TLazyMapProjection Projection;

 protected:
  TGetProjectionParams GetProjectionParams;
  QString FProjectionName;
};
