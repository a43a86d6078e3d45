// Objects that show and edit their settings as name=value lines in the
// property editor. Rows whose name contains "Properties" (any letter case)
// head a group; rows whose name contains "Colour" hold a colour name.
#pragma once

class TValueListStrings;

class IProperty {
 public:
  virtual ~IProperty() = default;

  // Reads the (edited) values back from the editor's rows and applies them.
  virtual void GetProperties(TValueListStrings& Editor) = 0;
  // Appends the object's rows to the editor.
  virtual void SetProperties(TValueListStrings& Editor) = 0;
};
