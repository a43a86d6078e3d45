// The flow models of a document: an owning list with an active model,
// stored with the project from file version 1.25 (the count, each model's
// stream, the active index).
#pragma once

#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/GenericList.h"
#include "core/IUpdateUI.h"
#include "core/Stream.h"
#include "flow/FVSW.h"

class TThreadPool;

template <class T>
class TListNumericalMethod : public TObject {
 public:
  // Empty, no active model; the pool is kept for the list's owner.
  explicit TListNumericalMethod(TThreadPool* AThreadPool) : ThreadPool(AThreadPool) {}

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EArgumentOutOfRange outside the list.
  T* Items(int Index) const {
    if (Index < 0 || Index >= Count()) GenericList::RaiseIndex(Index, Count());
    return FItems[static_cast<size_t>(Index)].get();
  }
  // The model at ActiveIndex; nullptr below 0, EArgumentOutOfRange at or
  // past the count.
  T* Active() const { return FActiveIndex < 0 ? nullptr : Items(FActiveIndex); }
  int ActiveIndex() const { return FActiveIndex; }
  // Taken as given, without a range check.
  virtual void SetActiveIndex(int Value) { FActiveIndex = Value; }
  // Appends; the first model becomes active. The new position.
  int Add(std::unique_ptr<T> Value) {
    FItems.push_back(std::move(Value));
    if (FActiveIndex == -1) FActiveIndex = 0;
    return Count() - 1;
  }
  void Clear() {
    FItems.clear();
    FActiveIndex = -1;
  }

  // A new model for reading.
  virtual std::unique_ptr<T> NewItem() = 0;
  // The first file version that stores the list.
  virtual TFileVersion ValidVersion() const = 0;
  // Before ValidVersion nothing (False). Writing: Int32 count, each model,
  // Int32 active index. Reading appends the models read after those held;
  // a stream that ends before the count is reached raises (the models read
  // stay); the active index is taken as stored.
  virtual bool StreamData(TModeRW Action, TFileVerify& Verify, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
    if (Verify.Version < ValidVersion()) return false;
    if (Action == rwWrite) {
      Stream.WriteValue(static_cast<int32_t>(Count()));
      for (const auto& model : FItems) model->StreamData(rwWrite, Stream, UpdateUI);
      Stream.WriteValue(static_cast<int32_t>(FActiveIndex));
    } else if (Action == rwRead) {
      const auto count = Stream.ReadAs<int32_t>();
      for (int32_t i = 0; i < count; ++i) {
        if (Stream.Position() >= Stream.Size()) throw EReadError(QStringLiteral("Numerical method data read error"));
        std::unique_ptr<T> model = NewItem();
        T* read = model.get();
        Add(std::move(model));
        read->StreamData(rwRead, Stream, UpdateUI);
      }
      FActiveIndex = Stream.ReadAs<int32_t>();
    }
    return true;
  }

  TThreadPool* ThreadPool;

 protected:
  std::vector<std::unique_ptr<T>> FItems;
  int FActiveIndex = -1;
};

class TListFVSW : public TListNumericalMethod<TFVSW> {
 public:
  TListFVSW(TThreadPool* AThreadPool, TFileVerify* AFileVerify, TArraySurface* ASurfaces,
            TGetProjectionParams AProjectionParams)
      : TListNumericalMethod<TFVSW>(AThreadPool),
        FileVerify(AFileVerify),
        ProjectionParams(std::move(AProjectionParams)),
        Surfaces(ASurfaces) {}

  // A new model over the list's surfaces, appended (the first one active).
  TFVSW* AddModel() {
    std::unique_ptr<TFVSW> model = NewItem();
    TFVSW* added = model.get();
    Add(std::move(model));
    return added;
  }
  std::unique_ptr<TFVSW> NewItem() override {
    return TNumericalMethodDynamic::Create<TFVSW>(FileVerify, Surfaces, ProjectionParams);
  }
  // Every model's DeleteValue.
  void DeleteValue(const ISurfacePtr& Surface, int Index) {
    for (const auto& model : FItems) model->DeleteValue(Surface, Index);
  }
  TFileVersion ValidVersion() const override { return TFileVersion::Create(1, 25); }

  TFileVerify* FileVerify;
  TGetProjectionParams ProjectionParams;
  TArraySurface* Surfaces;
};
