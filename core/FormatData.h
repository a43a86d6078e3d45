// The format set of a data list: one number, date or integer format per
// field (grid column), stored with the list in project files.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/DataFormat.h"

class TFormatData {
 public:
  virtual ~TFormatData() = default;

  // The number of fields.
  virtual int Count() const = 0;
  // Lets the user edit the formats (usually EditFormatData with the field
  // names).
  virtual void Edit() = 0;
  // The format of field DataIndex (from 0) when it is of that type, else
  // nullptr; the set keeps it.
  virtual TBooleanFormat* GetFormatBoolean(int DataIndex);
  virtual TDateTimeFormat* GetFormatDateTime(int DataIndex);
  virtual TDoubleFormat* GetFormatDouble(int DataIndex);
  virtual TIntegerFormat* GetFormatInteger(int DataIndex);
  virtual TStringFormat* GetFormatString(int DataIndex);
  // The formats one after the other in the set's field order.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
};

// A format set over a list of field formats given in field order: Count,
// the getters and StreamData follow the list. Descendants add their fields
// in their constructor and implement Edit.
class TFieldFormatData : public TFormatData {
 public:
  int Count() const override { return static_cast<int>(FFields.size()); }
  TBooleanFormat* GetFormatBoolean(int DataIndex) override { return Field<TBooleanFormat>(DataIndex); }
  TDateTimeFormat* GetFormatDateTime(int DataIndex) override { return Field<TDateTimeFormat>(DataIndex); }
  TDoubleFormat* GetFormatDouble(int DataIndex) override { return Field<TDoubleFormat>(DataIndex); }
  TIntegerFormat* GetFormatInteger(int DataIndex) override { return Field<TIntegerFormat>(DataIndex); }
  TStringFormat* GetFormatString(int DataIndex) override { return Field<TStringFormat>(DataIndex); }
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

 protected:
  // Appends a field; returns the format.
  template <class F>
  F& AddField(std::unique_ptr<F> Format) {
    F& format = *Format;
    FFields.push_back(std::move(Format));
    return format;
  }

 private:
  template <class F>
  F* Field(int DataIndex) const {
    if (DataIndex < 0 || DataIndex >= Count()) return nullptr;
    return dynamic_cast<F*>(FFields[static_cast<size_t>(DataIndex)].get());
  }

  std::vector<std::unique_ptr<TDataFormatBase>> FFields;
};

// Shows the formats of a set for editing, one row per field named by
// FieldNames; True when the user accepted the changes. The program installs
// the dialog (core/ui); without one nothing is shown and the answer is False.
// Answers the editor it replaces.
using TFormatDataEditor = std::function<bool(TFormatData& Formats, const QStringList& FieldNames)>;
TFormatDataEditor SetFormatDataEditor(TFormatDataEditor Editor);
bool EditFormatData(TFormatData& Formats, const QStringList& FieldNames);
