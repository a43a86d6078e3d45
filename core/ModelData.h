// The abstract root of a model's data: the object a data file is streamed
// into and out of. Make models with TModelData::Create<T>(), which runs
// CreateData once the object is built and FreeData before it is destroyed.
#pragma once

#include <memory>
#include <utility>

#include "core/IUpdateUI.h"
#include "core/Object.h"
#include "core/StreamData.h"

class IGLRender;
class TFileVerify;

class TModelData : public TObject {
 public:
  // Creates the model's collections.
  virtual void CreateData() = 0;
  // Frees them.
  virtual void FreeData() = 0;
  // Adds the model's drawable lists to a view.
  virtual void RenderAddData(IGLRender& GLRender) = 0;
  // Empties the model.
  virtual void ClearModelData() = 0;
  // Streams the whole model, with the version taken from FileVerify.Version.
  virtual bool StreamData(TModeRW Action, TFileVerify& FileVerify, TStream& Stream, const IUpdateUIPtr& UpdateUI) = 0;

  template <class T, class... TArgs>
  static std::shared_ptr<T> Create(TArgs&&... Args) {
    auto model = std::make_unique<T>(std::forward<TArgs>(Args)...);
    model->CreateData();
    return std::shared_ptr<T>(model.release(), [](T* Model) {
      Model->FreeData();
      delete Model;
    });
  }
};
