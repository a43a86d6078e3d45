#include "core/Data.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "core/FileData.h"
#include "core/ListData.h"

// Every item of a terrain pays for each byte here three times (a node and
// its two triangles).
static_assert(sizeof(TData) <= 40, "the data item grew");

double TData::GetDataValue(int) const { return std::numeric_limits<double>::quiet_NaN(); }

TUndoPtr TData::GetUndoPaste(const TOnUndo&) { return nullptr; }

bool TData::StreamValue(TModeRW Action, TStream& Stream, void* Buffer, int Count) {
  if (Action == rwRead) return Stream.Read(Buffer, Count) == Count;
  if (Action == rwWrite) return Stream.Write(Buffer, Count) == Count;
  return false;
}

void TData::SetDataValue(int, double) {}

QString TData::ASCIIText() const { return QString(); }

void TData::AssignTo(IData* Data) {
  if (auto* data = dynamic_cast<TData*>(Data)) data->Marked = Marked;
}

TUndoPtr TData::ClipboardPaste(bool GetUndo, QString&, const TOnUndo& OnUndo) {
  ModelDataChanged = true;
  return GetUndo ? GetUndoPaste(OnUndo) : nullptr;
}

bool TData::CoOrdValid(const TCoOrd&) const { return true; }

QString TData::CSVText() const { return QString(); }

bool TData::Dependent(const TData*) const { return false; }

QString TData::Descriptor() const { return QStringLiteral("Data"); }

QString TData::GetText() const { return QString(); }

QStringList TData::PrintText() const { return {}; }

void TData::StreamData(TModeRW, TFileVersion, TStream&) {}

void TData::SetParent(TListData* Value) {
  FParent = Value;
  if (Value && Value->InitialiseChild) Value->InitialiseChild(this);
}

namespace {

// The links of items outside lists that have any (few at a time: items an
// undo item holds, chains made by hand).
struct TOwnLinks {
  TData* Next;
  TData* Previous;
};

std::mutex& OwnLinksLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<const TData*, TOwnLinks>& OwnLinksTable() {
  static auto* table = new std::unordered_map<const TData*, TOwnLinks>();  // outlives every item
  return *table;
}

}  // namespace

TData* TData::OwnNext() const {
  const std::lock_guard<std::mutex> guard(OwnLinksLock());
  const auto found = OwnLinksTable().find(this);
  return found == OwnLinksTable().end() ? nullptr : found->second.Next;
}

TData* TData::OwnPrevious() const {
  const std::lock_guard<std::mutex> guard(OwnLinksLock());
  const auto found = OwnLinksTable().find(this);
  return found == OwnLinksTable().end() ? nullptr : found->second.Previous;
}

void TData::StoreOwnLinks(TData* ANext, TData* APrevious) {
  const std::lock_guard<std::mutex> guard(OwnLinksLock());
  if (ANext == nullptr && APrevious == nullptr && FListIndex < 0) {
    // No links is what an item outside a list answers without its own.
    if (FOwnLinks) OwnLinksTable().erase(this);
    FOwnLinks = false;
    return;
  }
  OwnLinksTable()[this] = {ANext, APrevious};
  FOwnLinks = true;
}

void TData::DropOwnLinks() {
  const std::lock_guard<std::mutex> guard(OwnLinksLock());
  OwnLinksTable().erase(this);
  FOwnLinks = false;
}

namespace {

// The drawing options of items that have their own (items outside lists
// that were given options, items whose options differ from their list's).
// The options are not owned. Items made in parallel (a water plane's
// triangles read on every core) each take an entry before entering their
// list, so the table is split by item address into stripes with a lock
// each: threads working on different items seldom meet on one lock.
struct alignas(64) TOwnOptionsStripe {
  std::mutex Lock;
  std::unordered_map<const TData*, TRenderOptions*> Table;
};

constexpr int OwnOptionsStripeBits = 6;

TOwnOptionsStripe& OwnOptionsStripe(const TData* Item) {
  static auto* stripes = new TOwnOptionsStripe[std::size_t{1} << OwnOptionsStripeBits];  // outlive every item
  // Items lie in pools a few dozen bytes apart: a multiplicative hash
  // spreads neighbours over all stripes.
  const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(Item));
  return stripes[(key * 0x9E3779B97F4A7C15ull) >> (64 - OwnOptionsStripeBits)];
}

}  // namespace

TRenderOptions* TData::OwnOptions() const {
  TOwnOptionsStripe& stripe = OwnOptionsStripe(this);
  const std::lock_guard<std::mutex> guard(stripe.Lock);
  const auto found = stripe.Table.find(this);
  return found == stripe.Table.end() ? nullptr : found->second;
}

void TData::StoreOwnOptions(TRenderOptions* Value) {
  TOwnOptionsStripe& stripe = OwnOptionsStripe(this);
  const std::lock_guard<std::mutex> guard(stripe.Lock);
  stripe.Table[this] = Value;
  FOwnOptions = true;
}

void TData::DropOwnOptions() {
  TOwnOptionsStripe& stripe = OwnOptionsStripe(this);
  const std::lock_guard<std::mutex> guard(stripe.Lock);
  stripe.Table.erase(this);
  FOwnOptions = false;
}

void TData::HandOptions(TRenderOptions* Value) {
  TRenderOptions* listed = FListIndex >= 0 && FParent ? FParent->ItemOptions() : nullptr;
  if (Value != listed) {
    StoreOwnOptions(Value);
  } else if (FOwnOptions) {
    DropOwnOptions();
  }
}

void TData::SetNextData(TData* Value) { StoreOwnLinks(Value, Previous()); }

void TData::SetPreviousData(TData* Value) { StoreOwnLinks(Next(), Value); }

void TData::SetNext(IData* Value) { SetNextData(dynamic_cast<TData*>(Value)); }

void TData::SetPrevious(IData* Value) { SetPreviousData(dynamic_cast<TData*>(Value)); }

IData* TData::BaseData() {
  IData* data = this;
  while (IData* previous = data->GetPrevious()) data = previous;
  return data;
}

IData* TData::FinalData() {
  IData* data = this;
  while (IData* next = data->GetNext()) data = next;
  return data;
}

bool TData::CoIncident(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2) {
  return std::fabs(CoOrd1.x - CoOrd2.x) < 1e-5 && std::fabs(CoOrd1.y - CoOrd2.y) < 1e-5;
}

bool TData::HasMarkedCondition(TMarkedCondition MC) const {
  switch (MC) {
    case mcMarked: return Marked;
    case mcNotMarked: return !Marked;
    case mcDontCare: return true;
  }
  return false;
}

TWhichSide TData::WhichSide(const TCoOrd& CoOrd, const TCoOrd& LineCoOrd1, const TCoOrd& LineCoOrd2) {
  const double c = (CoOrd.y - LineCoOrd1.y) * (LineCoOrd2.x - LineCoOrd1.x) -
                   (LineCoOrd2.y - LineCoOrd1.y) * (CoOrd.x - LineCoOrd1.x);
  if (std::fabs(c) <= 1e-5) return wsOn;
  return c > 0 ? wsLeft : wsRight;
}
