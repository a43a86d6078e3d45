// The number and date formats of the raise result columns: one format per
// result quantity, answered by column through the output options, so that a
// column formats with the format of the option it shows. The raise result
// list installs one as its field formats and stores it with its block of
// the result file. Edit shows the "Data Formats" dialog that the result
// windows install (date pattern and sixteen of the decimals).
#pragma once

#include <functional>
#include <memory>

#include "core/FormatData.h"
#include "deposition/run/DepositionOutputOptions.h"

class TDepositionResultFormats : public TFormatData {
 public:
  // Every format at its default (as SetOutputOptions makes them); no
  // columns until the output options are attached.
  TDepositionResultFormats();

  // Keeps Value (not owned) and makes every format afresh: the date as
  // "yyyy/mm/dd", each number format with the program's default decimals of
  // its quantity.
  void SetOutputOptions(TDepositionOutputOptions* Value);
  TDepositionOutputOptions* OutputOptions() const { return FOutputOptions; }

  // The number of columns; 0 without output options.
  int Count() const override;
  // Shows the formats dialog; nothing when none is installed.
  void Edit() override;
  // Date when column DataIndex shows ooDate; otherwise none.
  TDateTimeFormat* GetFormatDateTime(int DataIndex) override;
  // The format of the quantity in column DataIndex; none for ooDate, ooNone
  // and columns outside the choice.
  TDoubleFormat* GetFormatDouble(int DataIndex) override;
  // The format serving Option; none for ooDate and ooNone.
  TDoubleFormat* FormatOf(TOutputOption Option) const;
  // Date and the sixteen first number formats always; the beach, cyclone
  // and underflow formats from 1.9; the pond formats from 1.20. Formats an
  // older file lacks keep their defaults.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TDateTimeFormat& Date() const { return *FDate; }
  TElevationFormat& MaxElevation() const { return *FMaxElevation; }
  TElevationFormat& MinElevation() const { return *FMinElevation; }
  TElevationFormat& MaxDepositionElevation() const { return *FMaxDepositionElevation; }
  TTimeFormat& FillTime() const { return *FFillTime; }
  TAreaFormat& PlanArea() const { return *FPlanArea; }
  TVolumeFormat& SubAerialVolume() const { return *FSubAerialVolume; }
  TVolumeFormat& SubAqueousVolume() const { return *FSubAqueousVolume; }
  TVolumeFormat& LiftVolume() const { return *FLiftVolume; }
  TVolumeFormat& CumulativeVolume() const { return *FCumulativeVolume; }
  TTonnageFormat& SubAerialTonnage() const { return *FSubAerialTonnage; }
  TTonnageFormat& SubAqueousTonnage() const { return *FSubAqueousTonnage; }
  TTonnageFormat& LiftTonnage() const { return *FLiftTonnage; }
  TTonnageFormat& CumulativeTonnage() const { return *FCumulativeTonnage; }
  TGeneralDoubleFormat& RateOfRise() const { return *FRateOfRise; }
  TElevationFormat& MinBeachhead() const { return *FMinBeachhead; }
  TElevationFormat& MaxBeachhead() const { return *FMaxBeachhead; }
  TElevationFormat& CycloneBeachhead() const { return *FCycloneBeachhead; }
  TElevationFormat& SubAerialBeachhead() const { return *FSubAerialBeachhead; }
  TElevationFormat& SubAqueousBeachhead() const { return *FSubAqueousBeachhead; }
  TLengthFormat& CycloneBeachLength() const { return *FCycloneBeachLength; }
  TLengthFormat& SubAerialBeachLength() const { return *FSubAerialBeachLength; }
  TLengthFormat& SubAqeousBeachLength() const { return *FSubAqeousBeachLength; }
  TVolumeFormat& CycloneVolume() const { return *FCycloneVolume; }
  TTonnageFormat& CycloneTonnage() const { return *FCycloneTonnage; }
  TGeneralDoubleFormat& PercentUnderflow() const { return *FPercentUnderflow; }
  TElevationFormat& PondElevation() const { return *FPondElevation; }
  TAreaFormat& PondAreaPlan() const { return *FPondAreaPlan; }
  TAreaFormat& PondAreaSlope() const { return *FPondAreaSlope; }
  TVolumeFormat& PondVolume() const { return *FPondVolume; }

 private:
  void CreateFormats();
  // The option of column DataIndex; ooNone outside the choice.
  TOutputOption ColumnOption(int DataIndex) const;

  TDepositionOutputOptions* FOutputOptions = nullptr;
  std::unique_ptr<TDateTimeFormat> FDate;
  std::unique_ptr<TElevationFormat> FMaxElevation;
  std::unique_ptr<TElevationFormat> FMinElevation;
  std::unique_ptr<TElevationFormat> FMaxDepositionElevation;
  std::unique_ptr<TTimeFormat> FFillTime;
  std::unique_ptr<TAreaFormat> FPlanArea;
  std::unique_ptr<TVolumeFormat> FSubAerialVolume;
  std::unique_ptr<TVolumeFormat> FSubAqueousVolume;
  std::unique_ptr<TVolumeFormat> FLiftVolume;
  std::unique_ptr<TVolumeFormat> FCumulativeVolume;
  std::unique_ptr<TTonnageFormat> FSubAerialTonnage;
  std::unique_ptr<TTonnageFormat> FSubAqueousTonnage;
  std::unique_ptr<TTonnageFormat> FLiftTonnage;
  std::unique_ptr<TTonnageFormat> FCumulativeTonnage;
  std::unique_ptr<TGeneralDoubleFormat> FRateOfRise;
  std::unique_ptr<TElevationFormat> FMinBeachhead;
  std::unique_ptr<TElevationFormat> FMaxBeachhead;
  std::unique_ptr<TElevationFormat> FCycloneBeachhead;
  std::unique_ptr<TElevationFormat> FSubAerialBeachhead;
  std::unique_ptr<TElevationFormat> FSubAqueousBeachhead;
  std::unique_ptr<TLengthFormat> FCycloneBeachLength;
  std::unique_ptr<TLengthFormat> FSubAerialBeachLength;
  std::unique_ptr<TLengthFormat> FSubAqeousBeachLength;
  std::unique_ptr<TVolumeFormat> FCycloneVolume;
  std::unique_ptr<TTonnageFormat> FCycloneTonnage;
  std::unique_ptr<TGeneralDoubleFormat> FPercentUnderflow;
  std::unique_ptr<TElevationFormat> FPondElevation;
  std::unique_ptr<TAreaFormat> FPondAreaPlan;
  std::unique_ptr<TAreaFormat> FPondAreaSlope;
  std::unique_ptr<TVolumeFormat> FPondVolume;
};

// How Edit shows the formats dialog. Answers the editor it replaces, so that
// a caller (a test) can put it back.
using TDepositionResultFormatsEditor = std::function<void(TDepositionResultFormats& Formats)>;
TDepositionResultFormatsEditor SetDepositionResultFormatsEditor(TDepositionResultFormatsEditor Editor);
