// The viewer's resources: the numbers of its menu, toolbars, commands,
// dialogs and fields, and the tables that register them with the GUI kit.
#ifndef TDW_RESOURCES_H
#define TDW_RESOURCES_H

#include <array>

namespace tdw_resources {

// ---------------------------------------------------------------- menu and toolbars

inline constexpr int main_menu = 30001;
inline constexpr int display_toolbar = 30101;
inline constexpr int file_toolbar = 30102;

// Commands of the menu and the toolbars.
enum Command : int {
  CmdNew = 40002,
  CmdOpen = 40003,
  CmdSave = 40004,
  CmdSaveAs = 40005,
  CmdClose = 40006,
  CmdExit = 40007,
  CmdAbout = 40009,
  CmdKvectors = 40012,
  CmdSymmetry = 40013,
  CmdMomentOptions = 40014,
  CmdAtoms = 40015,
  CmdBonds = 40016,
  CmdListMoments = 40017,
  CmdPolyhedra = 40018,
  CmdMagneticOperators = 40019,
  CmdMagneticAtoms = 40020,
  CmdCell = 40021,
  CmdAxesOptions = 40023,
  CmdManual = 40024,
  CmdBoxLimits = 40025,
  CmdLamp = 40026,
  CmdExportGraphics = 40028,
  CmdGraphics = 40029,
  CmdCellColour = 40101,
  CmdMultipleCells = 40102,
  CmdHideCell = 40103,
  CmdSingleCell = 40104,
  CmdShowAxes = 40105,
  CmdHideAtoms = 40106,
  CmdHideAxes = 40107,
  CmdBackground = 40108,
  CmdHideBonds = 40109,
  CmdShowAtoms = 40110,
  CmdHideHydrogen = 40111,
  CmdShowBonds = 40112,
  CmdShowMoments = 40113,
  CmdHideMoments = 40114,
  CmdNewFile = 40115,
  CmdShowHydrogen = 40116,
  CmdOpenFile = 40117,
  CmdReloadFile = 40118,
  CmdSaveFile = 40119,
  CmdSaveFileAs = 40120,
  CmdEditFile = 40121,
};

// ---------------------------------------------------------------- dialogs

enum Dialog : int {
  DlgMain = 101,
  DlgSymmetry = 102,
  DlgBox = 103,
  DlgCell = 105,
  DlgAxes = 106,
  DlgAtoms = 107,
  DlgAbout = 108,
  PageAtomGeneral = 109,
  DlgMagneticPhase = 110,
  DlgMagneticOperators = 111,
  DlgBonds = 112,
  PageAtomThermal = 113,
  PageAtomDisplay = 114,
  PageBondGeneral = 115,
  PageBondDisplay = 116,
  DlgGraphics = 117,
  DlgLamp = 118,
  DlgStartup = 119,
  DlgMoment = 120,
};

// Push buttons every dialog shares.
inline constexpr int ButtonApply = 1;
inline constexpr int ButtonClose = 2;
inline constexpr int ButtonHelp = 9;

// ---------------------------------------------------------------- fields

enum Field : int {
  // 101, the main window's contents
  FieldDrawing = 1001,
  FieldRotate = 1002,
  FieldZoom = 1003,
  FieldPan = 1004,
  FieldResetPan = 1005,
  FieldStatusLine = 1006,
  FieldContinuous = 1208,
  // 102 symmetry
  FieldSymbolLabel = 1007,
  FieldSymbol = 1008,
  FieldBySymbol = 1009,
  FieldByGenerators = 1010,
  FieldGeneratorBox = 1011,
  FieldOperatorGrid = 1012,
  FieldHallSymbol = 1057,
  FieldCrystalSystem = 1059,
  FieldHmSymbol = 1061,
  // 103 box limits
  FieldXmin = 1015,
  FieldXmax = 1017,
  FieldYmin = 1019,
  FieldYmax = 1021,
  FieldZmin = 1023,
  FieldZmax = 1025,
  // 105 cell
  FieldCellA = 1029,
  FieldCellB = 1031,
  FieldCellC = 1033,
  FieldAlpha = 1035,
  FieldBeta = 1037,
  FieldGamma = 1039,
  // 106 axes
  FieldAxesX = 1041,
  FieldAxesY = 1043,
  FieldAxesZ = 1062,
  FieldAxesLabels = 1064,
  FieldAxesRgb = 1066,
  FieldAxesSingle = 1067,
  FieldAxesChange = 1068,
  // 107 atoms, with the pages 109, 114 and 113
  FieldAtomList = 1069,
  FieldAtomInsert = 1070,
  FieldAtomDelete = 1071,
  FieldAtomTabs = 1072,
  FieldAtomLabel = 1080,
  FieldAtomSpecies = 1081,
  FieldAtomX = 1082,
  FieldAtomY = 1083,
  FieldAtomZ = 1084,
  FieldMultiplicity = 1085,
  FieldIsotropic = 1086,
  FieldAnisotropic = 1087,
  FieldShowAtom = 1101,
  FieldAtomRadius = 1103,
  FieldAtomAlphaLabel = 1104,
  FieldAtomAlpha = 1105,
  FieldFromTable = 1107,
  FieldUserColour = 1108,
  FieldPageDelete = 1112,
  FieldAtomRedLabel = 1121,
  FieldAtomGreenLabel = 1122,
  FieldAtomBlueLabel = 1123,
  FieldAtomRed = 1124,
  FieldAtomGreen = 1125,
  FieldAtomBlue = 1126,
  // 110 magnetic phase
  FieldLatticeType = 1110,
  FieldKvectorDelete = 1112,
  FieldKvectorList = 1113,
  FieldKx = 1117,
  FieldKy = 1118,
  FieldKz = 1119,
  FieldKvectorInsert = 1120,
  // 111 magnetic operators
  FieldSymmList = 1127,
  FieldSymmText = 1130,
  FieldSymmInsert = 1131,
  FieldSymmDelete = 1132,
  FieldMsymList = 1134,
  FieldMsymText = 1136,
  FieldMsymInsert = 1137,
  FieldMsymDelete = 1138,
  // 112 bonds, with the pages 115 and 116
  FieldBondList = 1139,
  FieldBondDelete = 1140,
  FieldBondTabs = 1141,
  FieldBondInsert = 1142,
  FieldConnectBox = 1143,
  FieldBySpecies = 1144,
  FieldByLabel = 1145,
  FieldDmin = 1149,
  FieldDmax = 1150,
  FieldShowBond = 1154,
  FieldBondRadius = 1156,
  FieldFromAtoms = 1157,
  FieldBondUserColour = 1158,
  FieldBondRedLabel = 1159,
  FieldBondRed = 1163,
  FieldBondGreen = 1164,
  FieldBondBlue = 1165,
  FieldBondAlpha = 1166,
  FieldBondName1 = 1168,
  FieldBondName2 = 1169,
  // 117 graphics
  FieldQuality = 1171,
  FieldShininess = 1175,
  FieldSpecularRed = 1181,
  FieldSpecularGreen = 1182,
  FieldSpecularBlue = 1183,
  // 118 lamp
  FieldLampX = 1189,
  FieldLampY = 1190,
  FieldLampZ = 1191,
  FieldLampRed = 1196,
  FieldLampGreen = 1197,
  FieldLampBlue = 1198,
  // 120 magnetic moment
  FieldArrowLength = 1202,
  FieldArrowWidth = 1203,
  FieldMomentRadius = 1207,
};

// The six spinners of the box dialog, in the order of set_box_limits.
inline constexpr std::array<int, 6> box_fields = {FieldXmin, FieldXmax, FieldYmin, FieldYmax, FieldZmin, FieldZmax};
// The six cell fields: a, b, c, alpha, beta, gamma.
inline constexpr std::array<int, 6> cell_fields = {FieldCellA, FieldCellB, FieldCellC, FieldAlpha, FieldBeta, FieldGamma};

// Registers the menu, the toolbars and every dialog table with the kit.
void register_resources();

}  // namespace tdw_resources

#endif
