/*
 * Keeps column indexes at or past FieldCount from the descendants' field methods: with 3 fields,
 * index 3 reads as empty and writes nothing.
 */
#include "core/ListDataEdit.h"

bool TListDataEdit::DoMouseUpdate(TMouseUpdate Action) { return Action == maAddDown; }

QString TListDataEdit::FieldToString(int, int) { return QString(); }

QString TListDataEdit::DataToString(int RecordNumber, int DataIndex) {
  if (DataIndex >= FieldCount()) return QString();
  return FieldToString(RecordNumber, DataIndex);
}

void TListDataEdit::StringToData(int Index, int DataIndex, const QString& Text) {
  if (DataIndex < FieldCount()) StringToField(Index, DataIndex, Text);
}
