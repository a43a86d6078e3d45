#include "surface/ElementStatus.h"

#include <algorithm>

void TElementStatus::Clear() {
  ProcessedType = ptNone;
  DataList.clear();
}

void TElementStatus::ClearData(const void* Data) {
  if (Data) {
    const auto it = std::find(DataList.begin(), DataList.end(), Data);
    if (it != DataList.end()) DataList.erase(it);
    if (!DataList.empty()) return;
  } else {
    DataList.clear();
  }
  if (ProcessedType == ptData) ProcessedType = ptNone;
}

void TElementStatus::ClearProcessedData() {
  if (ProcessedType != ptData) return;
  ProcessedType = ptNone;
  DataList.clear();
}

bool TElementStatus::Processed(const void* Data) const {
  switch (ProcessedType) {
    case ptBarrier:
      return true;
    case ptData:
      return std::find(DataList.begin(), DataList.end(), Data) != DataList.end();
    case ptNone:
      break;
  }
  return false;
}

void TElementStatus::SetProcessed(const void* Data) {
  if (ProcessedType == ptBarrier) return;
  if (Data) {
    AddProcessedData(Data);
    ProcessedType = ptData;
  } else {
    DataList.clear();
    ProcessedType = ptBarrier;
  }
}

void TElementStatus::AddProcessedData(const void* Data) {
  if (ProcessedType == ptBarrier) return;
  ProcessedType = ptData;
  if (std::find(DataList.begin(), DataList.end(), Data) == DataList.end()) DataList.push_back(Data);
}
