// Small records several subsystems share: where a validation message points
// (TDataNavigate, with the widget-free tree of messages the model checks
// fill), and where new nodes take their elevation from (TDataGenerate). The
// node snap request is TNodeSnapData (geometry/SnapNode.h).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StreamData.h"

// Which parts of a surface a surface check covers.
enum TSetSurfaceVerify : uint8_t { svsNodes, svsElements, svsElementShape };

struct TDataNavigateList {
  // The list within its array of lists.
  int32_t ListIndex = 0;
  // The item within its list; -1 when the message is about the list.
  int32_t DataIndex = -1;

  static TDataNavigateList Create(int ADataIndex, int AListIndex) { return {AListIndex, ADataIndex}; }
};

// The item a validation message takes the user to.
class TDataNavigate {
 public:
  TDataNavigate(int ADataIndex, int AListIndex, int ADataType)
      : ListData(TDataNavigateList::Create(ADataIndex, AListIndex)), FDataType(ADataType) {}

  // The kind of data, a code chosen by the check that made the record.
  int DataType() const { return FDataType; }

  TDataNavigateList ListData;

 private:
  int FDataType;
};

// Severity images of validation messages.
constexpr int VerifyImageValid = 0;
constexpr int VerifyImageError = 2;

// One message of the validation tree ("Data Validation" shows it); the
// model checks add one child per problem.
class TVerifyNode {
 public:
  explicit TVerifyNode(const QString& AText = QString()) : Text(AText) {}

  TVerifyNode& AddChild(const QString& AText) { return *Children.emplace_back(std::make_unique<TVerifyNode>(AText)); }
  // The image and the selected image.
  void SetImages(int Index) { ImageIndex = SelectedIndex = Index; }

  QString Text;
  int ImageIndex = -1;
  int SelectedIndex = -1;
  std::shared_ptr<TDataNavigate> Data;
  std::vector<std::unique_ptr<TVerifyNode>> Children;
};

enum TElevationSource : uint8_t { esModel, esFixed };

// Where new nodes of a list take their elevation: the model surface, or a
// known elevation.
class TDataGenerate {
 public:
  void AssignTo(TDataGenerate& DataGenerate) const {
    DataGenerate.ElevationSource = ElevationSource;
    DataGenerate.FixedElevation = FixedElevation;
  }
  // The source (1 byte, refused beyond esFixed) and the elevation (Double),
  // in every file version.
  void StreamData(TModeRW Action, TStream& Stream);

  TElevationSource ElevationSource = esModel;
  double FixedElevation = 0;
};
