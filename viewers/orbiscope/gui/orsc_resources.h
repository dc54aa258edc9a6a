// The visualizer's resources: the numbers of its menu, toolbars, commands,
// dialogs and fields, and the tables that register them with the GUI kit.
#ifndef ORSC_RESOURCES_H
#define ORSC_RESOURCES_H

namespace orsc_resources {

// Menu and toolbars.
inline constexpr int main_menu = 30001;
inline constexpr int main_toolbar = 30101;
inline constexpr int toolbar_2d = 30102;
inline constexpr int toolbar_3d = 30103;

// Commands of the menu and the toolbars.
enum Command : int {
  CmdAbout = 40005,
  CmdHelp = 40006,
  CmdOpen = 40007,
  CmdExportPs = 40008,
  CmdExportMetafile = 40009,
  CmdClose = 40010,
  CmdCircles = 40012,
  CmdIObs = 40013,
  CmdICalc = 40014,
  CmdIDiff = 40017,
  CmdEditFile = 40018,
  CmdCells = 40019,
  CmdSpaceGroup = 40020,
  CmdDmin = 40021,
  CmdListReflections = 40022,
  CmdEdAngles = 40023,
  CmdDynamicCell = 40024,
  CmdLimitsXyz = 40025,
  CmdDetermineCell = 40027,
  CmdViewB = 40101,
  CmdViewC = 40102,
  CmdViewUser = 40103,
  CmdUp = 40104,
  CmdObserved = 40105,
  CmdAbsences = 40106,
  CmdPrint = 40107,
  CmdToolbarHelp = 40108,
  CmdRecipCell = 40109,
  CmdDown = 40110,
  CmdCirclesOnOff = 40111,
  Cmd3d = 40112,
  CmdExit = 40113,
  CmdViewA = 40114,
  CmdEditInput = 40115,
  CmdRotateZ = 40116,
  Cmd2d = 40117,
  CmdRotateXY = 40118,
  CmdZoom = 40119,
  CmdTranslate = 40120,
  CmdNewCentre = 40122,
};

// Dialogs.
enum Dialog : int {
  DlgCircleColumns = 101,
  DlgCircles = 103,
  DlgZoneAxis = 105,
  DlgRecipCells = 106,
  DlgSpaceGroup = 109,
  DlgDmin = 110,
  DlgCell = 111,
  DlgEdAngles = 112,
  DlgDynamicCell = 115,
  DlgLimitsXyz = 116,
  DlgAbout = 122,
  DlgExport = 123,
};

// Fields (numbers are per dialog; some repeat across dialogs).
enum Field : int {
  FieldCirclesDmin = 1005,
  GridCircles = 1009,
  FieldZoneUvw = 1034,
  GridPlotCells = 1035,
  GridMoveCells = 1036,
  ButtonExit = 1037,
  FieldSpaceGroup = 1039,
  FieldDmin = 1040,
  FieldWavelength = 1041,
  FieldCell1 = 1042,
  FieldCell2 = 1043,
  GridEdPlanes = 1043,
  FieldMultipleCells = 1044,
  FieldCell3 = 1045,
  GridCellRanges = 1046,
  BoxCheckAll = 1047,
  BoxUncheckAllExcept = 1048,
  SpinPlaneNumber = 1049,
  FieldDynSpaceGroup = 1050,
  FieldDynA = 1051,       // 1051 to 1056: a, b, c, alpha, beta, gamma
  SliderDynA = 1057,      // 1057 to 1062
  GridLimits = 1063,
  BoxDefaultLimits = 1064,
  FieldDmax = 1065,
  ButtonCalculateCell = 1066,
  FieldAboutCredit = 1179,
  FieldAboutVersion = 1180,
  FieldAboutDate = 1181,
  FieldExportReason = 1190,
  RadioExportPs = 1191,
  RadioExportPdf = 1192,
  RadioExportSvg = 1193,
  LabelEdPlanes = 1215,
  BoxDynFineA = 1507,     // 1507 to 1512: a, b, alpha, c, beta, gamma (see fine_box)
};

// The credit line of the About dialog; the dialog is laid out with room for it.
inline constexpr const char* about_credit = "Part of the Quarvel suite for crystallography and diffraction";

// The version texts of the program.
inline constexpr const char* version_text = "02.00";
inline constexpr const char* version_date = "June - 2013";

// The field numbers of parameter k (0 a .. 5 gamma) of dialog 115.
int value_field(int k);
int slider_field(int k);
int fine_box(int k);
int left_label(int k);
int right_label(int k);
// The parameter (0 to 5) of a slider or Fine box of dialog 115; -1 for other fields.
int parameter_of_slider(int field);
int parameter_of_fine_box(int field);

// Registers the menu, the toolbars and every dialog table with the kit.
void register_resources();

}  // namespace orsc_resources

#endif
