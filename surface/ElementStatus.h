// Which data objects (deposition fronts, runs) have processed a surface
// triangle. A barrier triangle counts as processed for every object; only
// Clear lifts a barrier.
#pragma once

#include <cstdint>
#include <vector>

enum TProcessedType : uint8_t { ptNone, ptBarrier, ptData };

class TElementStatus {
 public:
  // Processed for nobody.
  void Clear();
  // Data given: it leaves the list, and while others remain nothing else
  // changes. Nullptr empties the list. Then a data status with an empty list
  // becomes none; a barrier stays a barrier.
  void ClearData(const void* Data);
  // A data status becomes none with an empty list; others are kept.
  void ClearProcessedData();
  // A barrier holds for every Data (nullptr too); a data status for the
  // objects of the list.
  bool Processed(const void* Data) const;
  // Nothing while a barrier. Data given: joins the list (once) as a data
  // status. Nullptr: the list is emptied and the triangle becomes a barrier.
  void SetProcessed(const void* Data);

  TProcessedType ProcessedType = ptNone;
  // Not owned; each object at most once.
  std::vector<const void*> DataList;

 private:
  void AddProcessedData(const void* Data);
};
