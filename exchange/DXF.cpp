/*
 * Writes an ASCII DXF drawing as pairs of lines, a group code followed by its value. The calls
 * have a fixed order: OpenFile, Initialise, the entity writers, Finalise. Initialise writes the
 * header and the tables and leaves the ENTITIES section open for the entities; Finalise closes it.
 * All output goes through the one public text file, which other writers append to as well, so each
 * must leave complete pairs behind or a reader takes values for codes from there on.
 */
#include "exchange/DXF.h"

#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

using TPair = std::pair<const char*, const char*>;

// The general number form: up to 15 significant digits, no trailing zeros.
QString General(double Value) { return DXFNumber(Value); }

}  // namespace

QString DXFOpenFileErrorText() { return QStringLiteral("An error occurred while attempting to open the file."); }

QString DXFNumber(double Value, const QString& Pattern) {
  if (Pattern.isEmpty()) return FloatToStr(Value, InvariantFormatSettings());
  return FormatFloat(Pattern, Value, InvariantFormatSettings());
}

TDXF::TDXF() = default;

TDXF::~TDXF() = default;

// Any mode other than rwRead ends in OpenWrite.
bool TDXF::OpenFile(const QString& FileName, TModeRW Mode) {
  return Mode == rwRead ? DXF.OpenRead(FileName) : DXF.OpenWrite(FileName);
}

void TDXF::WritePair(const char* Code, const QString& Value) {
  DXF.WriteLine(QLatin1String(Code));
  DXF.WriteLine(Value);
}

// Literals take this overload and go to the file as they are, without a QString being built for
// them.
void TDXF::WritePair(const char* Code, const char* Value) {
  DXF.WriteLine(Code, static_cast<int>(std::strlen(Code)));
  DXF.WriteLine(Value, static_cast<int>(std::strlen(Value)));
}

// Formats into a buffer on the stack, which spares an allocation for each coordinate. With 3
// decimals, 2.5 is written as 2.500.
void TDXF::WriteFixed(const char* Code, double Value, int Decimals) {
  char text[64];
  const int length = FormatFixedAscii(Value, Decimals, text, sizeof text);
  DXF.WriteLine(Code, static_cast<int>(std::strlen(Code)));
  DXF.WriteLine(text, length);
}

namespace {

void WritePairs(TDXF& DXF, std::initializer_list<TPair> Pairs) {
  for (const TPair& pair : Pairs) DXF.WritePair(pair.first, pair.second);
}

}  // namespace

// Needs an open file. Only the plan extent of Limits is used: the z of the insertion base and of
// both extents is written as 0.
void TDXF::Initialise(const TLocationLimits& Limits) {
  const TCoOrd& lo = Limits.Minimum;
  const TCoOrd& hi = Limits.Maximum;
  WritePairs(*this, {{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$ACADVER"}, {"1", "AC1009"}, {"9", "$INSBASE"}});
  WritePair("10", General(lo.x));
  WritePair("20", General(lo.y));
  WritePairs(*this, {{"30", "  0"}, {"9", "$EXTMIN"}});
  WritePair("10", General(lo.x));
  WritePair("20", General(lo.y));
  WritePairs(*this, {{"30", "  0"}, {"9", "$EXTMAX"}});
  WritePair("10", General(hi.x));
  WritePair("20", General(hi.y));
  // The drawing limits are two-dimensional, so no z pair (code 30) follows here.
  WritePairs(*this, {{"30", "  0"}, {"9", "$LIMMIN"}});
  WritePair("10", General(lo.x));
  WritePair("20", General(lo.y));
  WritePair("9", "$LIMMAX");
  WritePair("10", General(hi.x));
  WritePair("20", General(hi.y));
  WritePairs(*this, {{"9", "$ORTHOMODE"},
                     {"70", "     1"},
                     {"9", "$DIMSCALE"},
                     {"40", "8.0"},
                     {"9", "$DIMSTYLE"},
                     {"2", "STANDARD"},
                     {"9", "$FILLETRAD"},
                     {" 40", "0.0"},
                     {"9", "$PSLTSCALE"},
                     {" 70", "  1000"},
                     {"0", "ENDSEC"}});

  InitialiseTables();
  // Centres the view on the data and makes it as high as the data: limits from (0, 0) to (200,
  // 100) give the centre (100, 50) and the height 100.
  WriteViewPort((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, hi.y - lo.y);
  // Written before the layers, which refer to this line type by its name.
  WriteLineType(QStringLiteral("CONTINUOUS"));
  // Each row is a layer name and the colour number that goes out under code 62. The count in the
  // table header is taken from this array, so another layer needs only another row.
  static constexpr std::pair<const char*, int> Layers[] = {
      {DXFLayers::Default, 7},        {DXFLayers::Nodes, 7},         {DXFLayers::Elements, 3},
      {DXFLayers::MinorContours, 42}, {DXFLayers::MajorContours, 7}, {DXFLayers::Strings, 5},
  };
  // The table header holds the number of entries that follow.
  InitialiseLayerTable(static_cast<int>(std::size(Layers)));
  for (const auto& [name, colour] : Layers) WriteLayer(QLatin1String(name), QStringLiteral("CONTINUOUS"), colour);
  FinaliseLayerTable();
  WriteViewTable();
  WriteDimensionStyleTable();
  FinaliseTables();

  // The section stays open on purpose: entities are appended here until Finalise writes its
  // ENDSEC.
  WritePairs(*this, {{"0", "SECTION"}, {"2", "ENTITIES"}});
}

void TDXF::InitialiseTables() { WritePairs(*this, {{"0", "SECTION"}, {"  2", "TABLES"}}); }

void TDXF::FinaliseTables() { WritePair("0", "ENDSEC"); }

// Writes the complete table with the single entry *ACTIVE, the view a reader shows on opening.
// Only the centre and the height depend on the data.
void TDXF::WriteViewPort(double x, double y, double Height) {
  WritePairs(*this, {{"0", "TABLE"},
                     {"2", "VPORT"},
                     {"70", "     2"},
                     {"0", "VPORT"},
                     {"2", "*ACTIVE"},
                     {"70", "     0"},
                     {"10", "0.0"},
                     {"20", "0.0"},
                     {"11", "1.0"},
                     {"21", "1.0"}});
  WritePair("12", General(x));
  WritePair("22", General(y));
  WritePairs(*this, {{"13", "0.0"},
                     {"23", "0.0"},
                     {"14", "1.0"},
                     {"24", "1.0"},
                     {"15", "0.0"},
                     {"25", "0.0"},
                     {"16", "0.0"},
                     {"26", "0.0"},
                     {"36", "1.0"},
                     {"17", "0.0"},
                     {"27", "0.0"},
                     {"37", "0.0"}});
  WritePair("40", General(Height));
  // Code 41 is the ratio of width to height, so a view 100 high is 155 wide.
  WritePairs(*this, {{"41", "1.55"},
                     {"42", "50.0"},
                     {"43", "0.0"},
                     {"44", "0.0"},
                     {"50", "0.0"},
                     {"51", "0.0"},
                     {"71", "     0"},
                     {"72", "   100"},
                     {"73", "     1"},
                     {"74", "     1"},
                     {"75", "     0"},
                     {"76", "     0"},
                     {"77", "     0"},
                     {"78", "     0"},
                     {"  0", "ENDTAB"}});
}

// Writes a whole table with one entry. With no dash elements (73) and a pattern length of 0 (40)
// the line is solid.
void TDXF::WriteLineType(const QString& Name) {
  WritePairs(*this, {{"0", "TABLE"}, {"2", "LTYPE"}, {"70", "     1"}, {"0", "LTYPE"}});
  WritePair("2", Name);
  WritePairs(*this, {{"70", " 0"}, {"3", "Solid Line"}, {"72", "    65"}, {"73", "     0"}, {"40", "0.0"}, {"  0", "ENDTAB"}});
}

// Leaves the table open: exactly LayerCount calls of WriteLayer must follow, then
// FinaliseLayerTable.
void TDXF::InitialiseLayerTable(int LayerCount) {
  WritePairs(*this, {{"0", "TABLE"}, {"2", "LAYER"}});
  WritePair("70", QString::number(LayerCount));
}

// LineName must be a line type that WriteLineType has already put into the file.
void TDXF::WriteLayer(const QString& Name, const QString& LineName, int Colour) {
  WritePair("0", "LAYER");
  WritePair("2", Name);
  WritePair("70", "     0");
  WritePair("62", QString::number(Colour));
  WritePair("6", LineName);
}

void TDXF::FinaliseLayerTable() { WritePair("0", "ENDTAB"); }

// A table without entries: the count is 0 and ENDTAB follows at once.
void TDXF::WriteViewTable() { WritePairs(*this, {{"0", "TABLE"}, {"2", "VIEW"}, {"70", "     0"}, {"0", "ENDTAB"}}); }

// Holds one style, STANDARD. The $DIMSTYLE variable in the header refers to it by that name, so
// the two must change together.
void TDXF::WriteDimensionStyleTable() {
  WritePairs(*this, {{"0", "TABLE"}, {"2", "DIMSTYLE"}, {"70", "     1"}, {"0", "DIMSTYLE"}, {"2", "STANDARD"}, {"70", "     0"},
                     {"3", ""},     {"4", ""},         {"5", ""},         {"6", ""},        {"7", ""},         {"40", "1.0"},
                     {"41", "0.18"}, {"42", "0.0625"}, {"43", "0.38"},   {"44", "0.18"},   {"45", "0.0"},     {"46", "0.0"},
                     {"47", "0.0"}, {"48", "0.0"},     {"140", "0.18"},  {"141", "0.09"},  {"142", "0.0"},    {"143", "25.4"},
                     {"144", "1.0"}, {"145", "0.0"},   {"146", "1.0"},   {"147", "0.09"},  {"71", "     0"},  {"72", "     0"},
                     {"73", "     1"}, {"74", "     1"}, {"75", "     0"}, {"76", "     0"}, {"77", "     0"}, {"78", "     0"},
                     {"170", "     0"}, {"171", "     2"}, {"172", "     0"}, {"173", "     0"}, {"174", "     0"},
                     {"175", "     0"}, {"176", "     0"}, {"177", "     0"}, {"178", "     0"}, {"  0", "ENDTAB"}});
}

void TDXF::WritePoint(const TCoOrd& CoOrd, const QString& Layer) {
  WritePairs(*this, {{"0", "POINT"}, {"100", "AcDbEntity"}});
  WritePair("8", Layer);
  WritePair("100", "AcDbPoint");
  CoOrd.WriteDXF(DXF);
}

// The start point writes its own pairs through WriteDXF. The end point needs the codes 11, 21 and
// 31 instead, so its pairs are written here.
void TDXF::WriteLine(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, const QString& Layer) {
  WritePairs(*this, {{"0", "LINE"}, {"100", "AcDbEntity"}});
  WritePair("8", Layer);
  WritePair("100", "AcDbLine");
  StartCoOrd.WriteDXF(DXF);
  WriteFixed("11", EndCoOrd.x, 3);
  WriteFixed("21", EndCoOrd.y, 3);
  WriteFixed("31", EndCoOrd.z, 3);
}

void TDXF::Write3DFace(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2, const TCoOrd& CoOrd3, const QString& Layer) {
  WritePair("0", "3DFACE");
  WritePair("8", Layer);
  // The last digit of a code is the corner and the first digit the axis: 22 is the y of the third
  // corner.
  static constexpr const char* Codes[4][3] = {{"10", "20", "30"}, {"11", "21", "31"}, {"12", "22", "32"}, {"13", "23", "33"}};
  const TCoOrd* corners[4] = {&CoOrd1, &CoOrd2, &CoOrd3, &CoOrd1};
  for (int i = 0; i < 4; ++i)
    for (int axis = 0; axis < 3; ++axis) WriteFixed(Codes[i][axis], (*corners[i])[axis], 4);
}

void TDXF::Finalise() {
  // A call after a failed OpenFile, or a second call, finds no open file and writes nothing.
  if (!DXF.IsOpen()) return;
  WritePairs(*this, {{"0", "ENDSEC"}, {"0", "EOF"}});
  DXF.Close();
}
