// The viewer in-process, offscreen: its commands, dialogs and mouse driven as
// a user drives them, through the kit's messages and the viewer's dispatch.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui_kit.h"
#include "gui_testing.h"
#include "suite_testing.h"
#include "tdw_atoms.h"
#include "tdw_bonds.h"
#include "tdw_cell.h"
#include "tdw_dialogs.h"
#include "tdw_document.h"
#include "tdw_main.h"
#include "tdw_polyhedra.h"
#include "tdw_resources.h"
#include "tdw_scene_testing.h"
#include "tdw_shapes.h"
#include "tdw_view.h"

namespace {

namespace doc = tdw_document;
namespace gt = gui::testing;
namespace tm = tdw_main;
using namespace tdw_resources;

// TDW_FILES_DATA is a macro that must be defined when the tests are built; it names the folder of
// the fixtures.
std::string data(const std::string& name) { return std::string(TDW_FILES_DATA) + "/" + name; }

// Hands every message that comes within a short wait to the viewer, each followed by a redraw.
void pump(int wait_ms = 40) {
  // Returns once no message has come for wait_ms, so messages raised while others are handled are
  // taken too.
  gui::MessageRecord msg;
  for (int type; (type = gt::WaitMessageFor(msg, wait_ms)) != gui::MsgNone;) {
    // A fatal failure ends pump but not the test that called it. An exit command makes
    // dispatch_message return false and would fail here, so the exit cases call the dispatch
    // directly.
    ASSERT_TRUE(tm::dispatch_message(type, msg));
    tm::redraw();
  }
}

// A drag on the drawing area from one pixel to another, in n steps.
void drag(QPointF from, QPointF to, int steps = 1) {
  // Coordinates are pixels of the drawing area with y growing downwards. The moves are evenly
  // spaced and end exactly on the target: from (10, 10) to (40, 10) in two steps they go to x = 25
  // and x = 40.
  gt::SendCanvasMouse(gui::GlDialogField, DlgMain, FieldDrawing, QEvent::MouseButtonPress, Qt::LeftButton, from);
  for (int i = 1; i <= steps; ++i) {
    pump();  // the kit merges the moves still queued into one
    gt::SendCanvasMouse(gui::GlDialogField, DlgMain, FieldDrawing, QEvent::MouseMove, Qt::LeftButton,
                        from + (to - from) * (static_cast<double>(i) / steps));
  }
  // The last move must be handled before the release is sent, so that it still counts as part of
  // the drag.
  pump();
  gt::SendCanvasMouse(gui::GlDialogField, DlgMain, FieldDrawing, QEvent::MouseButtonRelease, Qt::LeftButton, to);
  pump();
}

// The position of a track bar or the value of an integer field.
int position(int dialog, int field) {
  gui::WDialogSelect(dialog);
  // Starts at -1, so a field the kit does not answer for fails the comparison instead of passing
  // as 0.
  int value = -1;
  gui::WDialogGetInteger(field, value);
  return value;
}

// Each test gets a freshly started viewer on an empty scene, with the scratch folder as working
// folder. The document and the viewer keep their state in namespace variables, so whatever a test
// leaves there would otherwise reach the next one.
class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    tdw_testing::reset_scene();
    previous_ = std::filesystem::current_path();
    // Done before the viewer starts, because it writes files such as temp.dat relative to the
    // working folder.
    std::filesystem::current_path(suite_testing::scratch_path());
    gui::WKitStart();
    tm::start_viewer();
    // Seen before any event is handled: the picture's two seconds may have
    // passed by the first pump on a loaded machine.
    startup_shown_ = gt::DialogShown(DlgStartup);
    pump();
  }
  // Takes things down in the reverse order of SetUp: the viewer goes while the kit it uses is
  // still running, and the scene is reset once neither is left.
  void TearDown() override {
    tm::end_viewer();
    gui::WKitShutdown();
    tdw_testing::reset_scene();
    std::filesystem::current_path(previous_);
  }

  // Copies a fixture into the scratch folder and opens it through the Open command.
  void open(const std::string& name) {
    // Tests save over, append to and delete the file they open, so they work on a copy.
    // Overwriting is needed because an earlier test may have left its altered copy behind.
    std::filesystem::copy_file(data(name), suite_testing::scratch_path() / name,
                               std::filesystem::copy_options::overwrite_existing);
    // The answer must be in place before the command runs, since the file chooser waits for it
    // inside the handling of the message.
    gt::Responder answers({{.kind = gt::RespondFile, .paths = {suite_testing::scratch_file(name)}}});
    ASSERT_TRUE(gt::TriggerCommand(0, CmdOpen));
    pump();
    // An answer still pending would mean that the file chooser never asked.
    ASSERT_EQ(answers.pending(), 0);
  }

  std::filesystem::path previous_;
  // Recorded in SetUp, since the picture may be gone by the time a test body runs.
  bool startup_shown_ = false;
};

// The cases cover quotes around a name with blanks in its folder, a bare name that gets ".tdw", an
// ending in mixed case that is kept as typed, and blanks after the closing quote.
TEST(TridrawCommandLine, QuotesAreDroppedAndTdwAppendedToANameWithoutItsKind) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"/data/my files/mnsi.cfl\"", "/data/my files/mnsi.cfl"},
      {"mnsi", "mnsi.tdw"},
      {"model.TdW", "model.TdW"},
      {"\"pbso4.CFL\"  ", "pbso4.CFL"},
  };
  for (const auto& [argument, name] : cases) EXPECT_EQ(tm::command_line_file(argument), name) << argument;
}

TEST_F(Viewer, StartsEmptyWithItsWindowMenuAndToolbars) {
  EXPECT_EQ(gt::WindowTitle(0), "Tridraw Ver-2.0");
  EXPECT_EQ(gt::FieldText(DlgMain, FieldStatusLine), "");
  // Without a space group fill_all_dialogs leaves the grid with no rows, not the single identity
  // row that an invalid group gets.
  EXPECT_EQ(gt::GridRows(DlgSymmetry, FieldOperatorGrid), 0);
  EXPECT_FALSE(gt::MenuState(0, CmdPolyhedra).enabled);
  EXPECT_EQ(gt::MenuState(0, CmdBoxLimits).text, "Box limits");
  // The whole sequence is compared, zeros included, so both the order and the grouping of the
  // buttons are fixed here.
  const std::vector<int> buttons = gt::ToolbarButtons(0);
  const std::vector<int> expected = {40115, 40117, 40118, 40119, 40120, 40121, 0, 40108, 0, 40103, 40104, 40102,
                                     40101, 0, 40107, 40105, 0, 40106, 40110, 40116, 40111, 0, 40109, 40112, 0,
                                     40114, 40113};
  EXPECT_EQ(buttons, expected);
  EXPECT_EQ(gt::MenuState(0, CmdHideCell).tooltip, "Hide Cell");
  EXPECT_TRUE(startup_shown_) << "the start-up picture, for two seconds";
  // The option dialogs show the program's settings.
  EXPECT_EQ(position(DlgMoment, FieldArrowLength), 30);
  EXPECT_EQ(position(DlgMoment, FieldArrowWidth), 27);
  // This bar counts hundredths: 7 stands for a radius of 0.07, as 12 gives 0.12 in the test of the
  // option dialogs.
  EXPECT_EQ(position(DlgMoment, FieldMomentRadius), 7);
  EXPECT_EQ(gt::FieldText(DlgLamp, FieldLampZ), "50.00");
  EXPECT_EQ(position(DlgLamp, FieldLampRed), 90);
  EXPECT_EQ(position(DlgGraphics, FieldQuality), 20);
  EXPECT_EQ(position(DlgGraphics, FieldShininess), 80);
}

TEST_F(Viewer, AnEmptyDocumentTakesEveryDialogAndCommand) {
  // Nothing loaded: the dialogs' Insert, Delete and Enter, and the commands that need a document.
  ASSERT_TRUE(gt::ChooseOption(DlgAtoms, FieldAtomList, 1));
  // In an empty document the new entry is the first option of the atom list, so Insert appends
  // what is typed here.
  ASSERT_TRUE(gt::TypeText(PageAtomGeneral, FieldAtomLabel, "Fe1"));
  ASSERT_TRUE(gt::TypeText(PageAtomGeneral, FieldAtomSpecies, "Fe"));
  ASSERT_TRUE(gt::PressButton(DlgAtoms, FieldAtomInsert));
  pump();
  ASSERT_EQ(doc::atom_list.size(), 1u);
  ASSERT_TRUE(gt::ChooseOption(DlgBonds, FieldBondList, 1));
  ASSERT_TRUE(gt::PressButton(DlgBonds, FieldBondInsert));
  // No rule exists to delete at this point, and in the next step no vector either; both presses
  // must pass without harm.
  ASSERT_TRUE(gt::PressButton(DlgBonds, FieldBondDelete));
  ASSERT_TRUE(gt::PressButton(DlgMagneticPhase, FieldKvectorDelete));
  ASSERT_TRUE(gt::PressButton(DlgMagneticPhase, FieldKvectorInsert));
  ASSERT_TRUE(gt::PressButton(DlgCell, ButtonApply));
  ASSERT_TRUE(gt::PressButton(DlgBox, ButtonApply));
  ASSERT_TRUE(gt::PressButton(DlgLamp, ButtonApply));
  // These commands are merely queued here and run in the pump below.
  for (int id : {CmdReloadFile, CmdClose, CmdEditFile, CmdListMoments, CmdHideCell, CmdHideAxes, CmdCellColour,
                 CmdShowMoments, CmdHideHydrogen, CmdNew, CmdMagneticAtoms})
    ASSERT_TRUE(gt::TriggerCommand(0, id)) << id;
  // Set up after the commands are queued but before they run: the cell colour command opens the
  // colour chooser, and the answer cancels it.
  gt::Responder answers({{.kind = gt::RespondColour, .confirm = false}});
  pump();
  EXPECT_TRUE(doc::bond_list.empty()) << "no atom named \"???\"";
  // Delete came first and found just the new entry, so the one vector is that of the Insert after
  // it.
  EXPECT_EQ(doc::magnetic_structure.mag_kvectors->size(), 1u);
  EXPECT_FALSE(doc::cell_object) << "a cell of zeros is no cell";
  EXPECT_FALSE(tm::editor_open);
  // Listing the moments may have written a list into the scratch folder; it is taken away so that
  // it cannot be mistaken for another test's output.
  if (!tm::moment_list_file.empty()) std::filesystem::remove(tm::moment_list_file);
}

TEST_F(Viewer, OpeningTheRefinementFileFillsTheDialogs) {
  open("pbso41.tdw");
  EXPECT_EQ(gt::FieldText(DlgMain, FieldStatusLine), suite_testing::scratch_file("pbso41.tdw"));
  EXPECT_EQ(doc::atom_list.size(), 5u);
  EXPECT_EQ(gt::FieldText(DlgSymmetry, FieldSymbol), "P n m a");
  EXPECT_EQ(gt::FieldText(DlgSymmetry, FieldCrystalSystem), "Orthorhombic");
  ASSERT_EQ(gt::GridRows(DlgSymmetry, FieldOperatorGrid), 8);
  // The row labels are formatted three wide, hence the two blanks before the 1.
  EXPECT_EQ(gt::RowLabel(DlgSymmetry, FieldOperatorGrid, 1), "  1");
  EXPECT_EQ(gt::CellText(DlgSymmetry, FieldOperatorGrid, 1, 5), "-x,-y,-z");
  EXPECT_EQ(gt::FieldText(DlgCell, FieldCellB), "5.3980");
  EXPECT_EQ(gt::FieldText(DlgBox, FieldXmin), "-0.15");
  // The last atom selected, its pages filled.
  EXPECT_EQ(gt::FieldOption(DlgAtoms, FieldAtomList), 5);
  // Entries of the atom list show the species first and the label after it.
  EXPECT_EQ(gt::FieldText(DlgAtoms, FieldAtomList), "O O3");
  EXPECT_EQ(gt::FieldText(PageAtomGeneral, FieldAtomLabel), "O3");
  EXPECT_EQ(gt::FieldText(PageAtomGeneral, FieldAtomZ), "0.80600");
  // Equal to the number of operators in the grid: this atom lies in a general position.
  EXPECT_EQ(gt::FieldText(PageAtomGeneral, FieldMultiplicity), "8");
  EXPECT_EQ(gt::FieldChecked(PageAtomDisplay, FieldFromTable), 1);
  // An atom coloured from the table has its colour bars greyed.
  EXPECT_EQ(gt::FieldState(PageAtomDisplay, FieldAtomRed), gui::FieldDisabled);
  // The scene is drawn into the drawing area: the lead atoms' yellow shows.
  const QImage picture = gt::GlPicture(gui::GlDialogField, DlgMain, FieldDrawing);
  // Shading varies the colour over a sphere, so pixels are accepted by range: strong red and green
  // with little blue. The count is a low bar for a visible patch, not an exact area.
  int yellow = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      yellow += c.red() > 150 && c.green() > 150 && c.blue() < 80;
    }
  EXPECT_GT(yellow, 500);
}

// The box of the pixels of exactly one colour in a picture; empty when there are none.
QRect pixels_of(const QImage& picture, QColor colour) {
  // Starts empty, and uniting it with a one-pixel rectangle gives that pixel. Matches at (3, 4)
  // and (7, 6) give a box at (3, 4), 5 wide and 3 high. Because the colour must match exactly,
  // shaded or blended pixels do not count.
  QRect box;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

// In the default view the labels of the axes stand upright in the flat colours of their axes:
// "b" taller than wide (on its side it would be wider), and "c", whose axis points at the eye,
// seen as well.
TEST_F(Viewer, TheAxisLabelsReadUprightInTheirColours) {
  open("pbso41.tdw");
  const QImage picture = gt::GlPicture(gui::GlDialogField, DlgMain, FieldDrawing);
  const QRect a = pixels_of(picture, QColor(255, 0, 0)), b = pixels_of(picture, QColor(0, 255, 0)),
              c = pixels_of(picture, QColor(0, 0, 255));
  ASSERT_FALSE(b.isEmpty()) << "the label b in the green of its axis";
  // Integer arithmetic: a label 8 wide must be more than 10 high, so at least 11.
  EXPECT_GT(b.height(), b.width() * 5 / 4) << b.width() << " x " << b.height();
  EXPECT_FALSE(a.isEmpty());
  EXPECT_FALSE(c.isEmpty());
  // A label seen edge-on would shrink to a thin strip. With b at 8 by 12 the box of c has to cover
  // more than 32 pixels.
  EXPECT_GT(c.width() * c.height(), b.width() * b.height() / 3) << "c is drawn facing the eye, not edge-on";
}

TEST_F(Viewer, TheSymmetryDialogAppliesTheSymbolOnEnter) {
  open("pbso41.tdw");
  ASSERT_TRUE(gt::TriggerCommand(0, CmdSymmetry));
  pump();
  EXPECT_TRUE(gt::DialogShown(DlgSymmetry));
  // With "Generators" chosen the symbol field is greyed, yet Enter applies its symbol.
  ASSERT_TRUE(gt::ClickCheck(DlgSymmetry, FieldByGenerators));
  pump();
  EXPECT_EQ(gt::FieldState(DlgSymmetry, FieldSymbol), gui::FieldDisabled);
  // The field is greyed at this point, so the text is put in through the kit and not typed.
  gui::WDialogSelect(DlgSymmetry);
  gui::WDialogPutString(FieldSymbol, "F m -3 m");
  ASSERT_TRUE(gt::PressButton(DlgSymmetry, ButtonApply));
  pump();
  // The full count of F m -3 m, which includes its centring translations.
  EXPECT_EQ(gt::GridRows(DlgSymmetry, FieldOperatorGrid), 192);
  EXPECT_EQ(gt::RowLabel(DlgSymmetry, FieldOperatorGrid, 192), "192");
  EXPECT_EQ(gt::FieldText(DlgSymmetry, FieldCrystalSystem), "Cubic");
  // Filling the dialog from the new group puts the choice back on the symbol, although
  // "Generators" was chosen before Enter.
  EXPECT_EQ(gt::FieldChecked(DlgSymmetry, FieldBySymbol), 1);
  EXPECT_EQ(gt::FieldText(PageAtomGeneral, FieldMultiplicity), "192") << "the atom pages follow the group";
  // A symbol the symmetry module refuses gives P 1 and its single operator.
  ASSERT_TRUE(gt::TypeText(DlgSymmetry, FieldSymbol, "Q 9 z"));
  ASSERT_TRUE(gt::PressButton(DlgSymmetry, ButtonApply));
  pump();
  // The field shows the group that was set in place of the text typed.
  EXPECT_EQ(gt::FieldText(DlgSymmetry, FieldSymbol), "P 1");
  ASSERT_EQ(gt::GridRows(DlgSymmetry, FieldOperatorGrid), 1);
  // The lower case tells that the row was written from a real group; the placeholder for an
  // invalid one is "X,Y,Z".
  EXPECT_EQ(gt::CellText(DlgSymmetry, FieldOperatorGrid, 1, 1), "x,y,z");
}

TEST_F(Viewer, TheCellDialogSetsTheCellOnEnter) {
  open("pbso41.tdw");
  // Just one of the six fields is typed. Enter reads them all, so the other five go back as the
  // load filled them.
  ASSERT_TRUE(gt::TypeText(DlgCell, FieldCellA, "10.0"));
  ASSERT_TRUE(gt::PressButton(DlgCell, ButtonApply));
  pump();
  EXPECT_FLOAT_EQ(doc::cell_object->lengths[0], 10.0f);
  // Checks that the matrix was recomputed along with the lengths: with a along the first axis, its
  // first element is the length a itself.
  EXPECT_FLOAT_EQ(doc::cell_object->M(1, 1), 10.0f);
}

TEST_F(Viewer, AtomsAreInsertedChangedAndColouredFromTheirDialog) {
  open("pbso41.tdw");
  // With "-New atom-" chosen, Insert appends the atom typed and selects it.
  ASSERT_TRUE(gt::ChooseOption(DlgAtoms, FieldAtomList, 6));
  pump();
  // The starting label of the new entry, read by refresh_atom_pages for position 0.
  EXPECT_EQ(gt::FieldText(PageAtomGeneral, FieldAtomLabel), "???");
  ASSERT_TRUE(gt::TypeText(PageAtomGeneral, FieldAtomLabel, "Cu1"));
  ASSERT_TRUE(gt::TypeText(PageAtomGeneral, FieldAtomSpecies, "Cu"));
  ASSERT_TRUE(gt::TypeText(PageAtomGeneral, FieldAtomX, "0.5"));
  ASSERT_TRUE(gt::PressButton(DlgAtoms, FieldAtomInsert));
  pump();
  ASSERT_EQ(doc::atom_list.size(), 6u);
  // The label is stored padded to 10 characters, so the blanks are part of the comparison.
  EXPECT_EQ(doc::atom_list.back().label, "Cu1       ");
  EXPECT_EQ(gt::FieldOption(DlgAtoms, FieldAtomList), 6);
  EXPECT_EQ(gt::FieldText(DlgAtoms, FieldAtomList), "Cu Cu1");
  // Half of the eight operators, so the atom lies on a special position and the operators map it
  // onto itself in pairs.
  EXPECT_EQ(gt::FieldText(PageAtomGeneral, FieldMultiplicity), "4");
  // Red 50 with "User defined": the atom's red is 0.5, the rest from the other track bars.
  const doc::colour4 before = doc::atom_list.back().colour;
  ASSERT_TRUE(gt::ClickCheck(PageAtomDisplay, FieldUserColour));
  pump();
  EXPECT_EQ(gt::FieldState(PageAtomDisplay, FieldAtomRed), gui::FieldEnabled);
  ASSERT_TRUE(gt::SetValue(PageAtomDisplay, FieldAtomRed, 50));
  pump();
  const doc::colour4 after = doc::atom_list.back().colour;
  EXPECT_FLOAT_EQ(after[0], 0.5f);
  // Green comes back from its bar at whole hundredths, truncated. The expected value repeats that
  // truncation, as a plain comparison with the old colour would fail for something like 0.996.
  EXPECT_FLOAT_EQ(after[1], static_cast<float>(static_cast<int>(before[1] * 100.0f)) / 100.0f);
  EXPECT_FALSE(doc::atom_list.back().default_colour);
  // "From table" restores the species' colour and greys the track bars.
  ASSERT_TRUE(gt::ClickCheck(PageAtomDisplay, FieldFromTable));
  pump();
  // An exact comparison: the colour comes straight from the table and not by way of the bars.
  EXPECT_EQ(doc::atom_list.back().colour, tdw_elements::element_colour("Cu"));
  EXPECT_EQ(gt::FieldState(PageAtomDisplay, FieldAtomRed), gui::FieldDisabled);
  EXPECT_EQ(gt::FieldState(PageAtomDisplay, FieldAtomAlpha), gui::FieldDisabled);
  // "Show atom" hides it at once; the radius spinner sets its radius.
  ASSERT_TRUE(gt::ClickCheck(PageAtomDisplay, FieldShowAtom));
  ASSERT_TRUE(gt::SetValue(PageAtomDisplay, FieldAtomRadius, 2.5));
  pump();
  // Both changes reached the atom without Insert being pressed.
  EXPECT_TRUE(doc::atom_list.back().nodisplay);
  EXPECT_FLOAT_EQ(doc::atom_list.back().radius, 2.5f);
  // An existing atom takes its typed position on Insert; Delete removes the one chosen.
  ASSERT_TRUE(gt::ChooseOption(DlgAtoms, FieldAtomList, 1));
  pump();
  // The label and the other coordinates are still those the page was filled with, so Insert
  // changes y alone.
  ASSERT_TRUE(gt::TypeText(PageAtomGeneral, FieldAtomY, "0.75"));
  ASSERT_TRUE(gt::PressButton(DlgAtoms, FieldAtomInsert));
  pump();
  EXPECT_FLOAT_EQ(doc::atom_list.front().position[1], 0.75f);
  // The size shows that the atom was changed in place and no copy was appended.
  EXPECT_EQ(doc::atom_list.size(), 6u);
  // The earlier Insert left the last atom chosen, so the second has to be chosen again. No pump is
  // needed in between, since Delete reads the list when it is handled.
  ASSERT_TRUE(gt::ChooseOption(DlgAtoms, FieldAtomList, 2));
  ASSERT_TRUE(gt::PressButton(DlgAtoms, FieldAtomDelete));
  pump();
  ASSERT_EQ(doc::atom_list.size(), 5u);
  EXPECT_EQ(doc::atom_list[1].label, "O1        ");
  // Hide atoms from the toolbar: every atom hidden, the page unticked.
  ASSERT_TRUE(gt::TriggerCommand(0, CmdHideAtoms));
  pump();
  for (const doc::Atom_Node& a : doc::atom_list) EXPECT_TRUE(a.nodisplay);
  // The command acts from outside the dialog, so its page has to be refreshed as well.
  EXPECT_EQ(gt::FieldChecked(PageAtomDisplay, FieldShowAtom), 0);
}

TEST_F(Viewer, BondRulesAreInsertedOnlyFromTheNewEntry) {
  open("pbso41.tdw");
  // With no rule nothing is chosen; the user chooses "-New bond-".
  EXPECT_EQ(gt::FieldOption(DlgBonds, FieldBondList), 0);
  ASSERT_TRUE(gt::ChooseOption(DlgBonds, FieldBondList, 1));
  pump();
  EXPECT_EQ(gt::FieldText(DlgBonds, FieldBondList), "-New bond-");
  EXPECT_EQ(gt::FieldChecked(PageBondDisplay, FieldFromAtoms), 1);
  ASSERT_TRUE(gt::TypeText(PageBondGeneral, FieldBondName1, "Pb"));
  ASSERT_TRUE(gt::TypeText(PageBondGeneral, FieldBondName2, "O"));
  ASSERT_TRUE(gt::SetValue(PageBondGeneral, FieldDmin, 2.5));
  ASSERT_TRUE(gt::SetValue(PageBondGeneral, FieldDmax, 3.3));
  ASSERT_TRUE(gt::PressButton(DlgBonds, FieldBondInsert));
  pump();
  ASSERT_EQ(doc::bond_list.size(), 1u);
  // No radio button was clicked: a new rule starts as one by species.
  EXPECT_TRUE(doc::bond_list[0].is_conn);
  EXPECT_FLOAT_EQ(doc::bond_list[0].dmax, 3.3f);
  EXPECT_EQ(gt::FieldText(DlgBonds, FieldBondList), "Pb--O");
  // With that rule chosen, Insert changes nothing.
  ASSERT_TRUE(gt::TypeText(PageBondGeneral, FieldBondName1, "S"));
  ASSERT_TRUE(gt::PressButton(DlgBonds, FieldBondInsert));
  pump();
  ASSERT_EQ(doc::bond_list.size(), 1u);
  // Names are stored padded to their width, so just the leading characters are compared.
  EXPECT_EQ(doc::bond_list[0].name1.substr(0, 2), "Pb");
  // By label, then the first rule deleted.
  ASSERT_TRUE(gt::ChooseOption(DlgBonds, FieldBondList, 2));
  pump();
  // This switches the rule to atom labels, so the names typed next are taken at the width of a
  // label and may hold "O1".
  ASSERT_TRUE(gt::ClickCheck(PageBondGeneral, FieldByLabel));
  ASSERT_TRUE(gt::TypeText(PageBondGeneral, FieldBondName1, "S"));
  ASSERT_TRUE(gt::TypeText(PageBondGeneral, FieldBondName2, "O1"));
  ASSERT_TRUE(gt::SetValue(PageBondGeneral, FieldDmin, 1.0));
  ASSERT_TRUE(gt::SetValue(PageBondGeneral, FieldDmax, 1.7));
  ASSERT_TRUE(gt::PressButton(DlgBonds, FieldBondInsert));
  pump();
  ASSERT_EQ(doc::bond_list.size(), 2u);
  EXPECT_FALSE(doc::bond_list[1].is_conn);
  // Choosing the first rule matters, because the Insert before it left the second one selected.
  ASSERT_TRUE(gt::ChooseOption(DlgBonds, FieldBondList, 1));
  ASSERT_TRUE(gt::PressButton(DlgBonds, FieldBondDelete));
  pump();
  ASSERT_EQ(doc::bond_list.size(), 1u);
  // The rule left over is the one by label, which shows that the chosen rule went and not the
  // last.
  EXPECT_EQ(doc::bond_list[0].name2.substr(0, 2), "O1");
  ASSERT_TRUE(gt::TriggerCommand(0, CmdHideBonds));
  pump();
  EXPECT_TRUE(doc::bond_list[0].nodisplay);
  EXPECT_EQ(gt::FieldChecked(PageBondDisplay, FieldShowBond), 0);
}

TEST_F(Viewer, PropagationVectorsAreAddedReplacedAndDeleted) {
  open("afm_k_half.cfl");
  // Option 1 is the lattice letter P.
  EXPECT_EQ(gt::FieldOption(DlgMagneticPhase, FieldLatticeType), 1);
  EXPECT_EQ(gt::FieldText(DlgMagneticPhase, FieldKvectorList), "-New k vector-");
  // The number, the dash and three values of width 7 make 25 characters; the 55 blanks fill the
  // entry to 80.
  EXPECT_EQ(tdw_dialogs::kvector_entry(1), std::string(" 1-   0.500  0.000  0.000").append(55, ' '));
  EXPECT_EQ(gt::FieldText(DlgMagneticOperators, FieldMsymList), "");
  // Choosing a vector shows it; Insert on it replaces it.
  ASSERT_TRUE(gt::ChooseOption(DlgMagneticPhase, FieldKvectorList, 1));
  pump();
  EXPECT_EQ(gt::FieldText(DlgMagneticPhase, FieldKx), "0.5000");
  // Kx and Kz keep the values put there when the vector was chosen, so the replacement differs in
  // its second component alone.
  ASSERT_TRUE(gt::TypeText(DlgMagneticPhase, FieldKy, "0.25"));
  ASSERT_TRUE(gt::PressButton(DlgMagneticPhase, FieldKvectorInsert));
  pump();
  ASSERT_EQ(doc::magnetic_structure.mag_kvectors->size(), 1u);
  EXPECT_FLOAT_EQ((*doc::magnetic_structure.mag_kvectors)[0][1], 0.25f);
  // "-New k vector-" is chosen after the fill: Insert appends.
  ASSERT_TRUE(gt::PressButton(DlgMagneticPhase, FieldKvectorInsert));
  pump();
  // The fields were not cleared by the refill, so the second vector is a copy of the first.
  ASSERT_EQ(doc::magnetic_structure.mag_kvectors->size(), 2u);
  // Goes from the last to the first, so each position still names the vector it is meant for after
  // the one behind it has gone.
  for (int n = 2; n >= 1; --n) {
    ASSERT_TRUE(gt::ChooseOption(DlgMagneticPhase, FieldKvectorList, n));
    ASSERT_TRUE(gt::PressButton(DlgMagneticPhase, FieldKvectorDelete));
    pump();
  }
  // The vectors are still present as an empty list, not absent, which is why they can be
  // dereferenced here.
  EXPECT_TRUE(doc::magnetic_structure.mag_kvectors->empty());
  gui::WDialogSelect(DlgMagneticPhase);
  int option = 0;
  std::string text;
  gui::WDialogGetMenu(FieldKvectorList, option, &text);
  // With no vector left the new entry is the first and sole one, and it is chosen.
  EXPECT_EQ(option, 1);
  EXPECT_EQ(text, "-New k vector-");
}

TEST_F(Viewer, OptionDialogsSetTheBoxTheMeshesTheLampAndTheArrows) {
  open("pbso41.tdw");
  ASSERT_TRUE(gt::SetValue(DlgGraphics, FieldShininess, 128));
  ASSERT_TRUE(gt::SetValue(DlgGraphics, FieldQuality, 8));
  ASSERT_TRUE(gt::SetValue(DlgGraphics, FieldSpecularGreen, 40));
  pump();
  EXPECT_EQ(tdw_view::shininess, 128);
  EXPECT_EQ(tdw_shapes::sphere_slices, 8);
  // The bar counts hundredths, so 40 becomes 0.4.
  EXPECT_FLOAT_EQ(tdw_view::specular_colour[1], 0.4f);
  ASSERT_TRUE(gt::SetValue(DlgGraphics, FieldQuality, 3));
  pump();
  // The value set before stays; the refused position is not rounded up to a limit.
  EXPECT_EQ(tdw_shapes::sphere_slices, 8) << "positions below 6 change nothing";
  ASSERT_TRUE(gt::SetValue(DlgLamp, FieldLampBlue, 100));
  ASSERT_TRUE(gt::SetValue(DlgLamp, FieldLampX, 12.5));
  pump();
  EXPECT_FLOAT_EQ(tdw_view::lamp_colour[2], 1.0f);
  EXPECT_FLOAT_EQ(tdw_view::lamp_position[0], 12.5f);
  ASSERT_TRUE(gt::SetValue(DlgMoment, FieldMomentRadius, 12));
  pump();
  EXPECT_NEAR(tdw_shapes::shaft_radius, 0.12, 1e-6);
  ASSERT_TRUE(gt::SetValue(DlgAxes, FieldAxesY, 0.5));
  pump();
  // Just y was changed, so the other two components show the origin the axes had before.
  EXPECT_EQ(tdw_cell::axes_object->origin, (latx_math_3d::vec3<float>{-0.3f, 0.5f, -0.3f}));
  // The box limits are passed on as they are, also xmin above xmax.
  ASSERT_TRUE(gt::TriggerCommand(0, CmdBoxLimits));
  ASSERT_TRUE(gt::SetValue(DlgBox, FieldXmin, 2.0));
  // No Enter is pressed: changing the field is enough to hand the limits on.
  pump();
  ASSERT_TRUE(doc::box_limits);
  EXPECT_FLOAT_EQ((*doc::box_limits)[0], 2.0f);
  EXPECT_FLOAT_EQ((*doc::box_limits)[1], 1.15f);
  // The x range is 1.15 - 2.0, negative, so that axis cannot give the extent. The other ranges are
  // 1.15 + 0.15 = 1.3, and c at 6.958 outweighs b at 5.398: 6.958001 * 1.3 is about 9.045.
  EXPECT_NEAR(tdw_box::box_extent, 6.958001 * 1.3, 1e-4) << "the extent from the larger of the other two axes";
}

TEST_F(Viewer, TheMouseRotatesZoomsAndPansTheView) {
  open("pbso41.tdw");
  const int w = tdw_view::drawing_width, h = tdw_view::drawing_height;
  // The drags below are computed from this size, so a drawing area never laid out must stop the
  // test here.
  ASSERT_GT(w, 0);
  // Rotate: from the centre to the middle of the right edge turns about y.
  drag({w / 2.0, h / 2.0}, {w - 1.0, h / 2.0});
  float angle = 0.0f;
  latx_math_3d::vec3<float> axis{};
  tdw_quaternions::quaternion_to_axis_angle(doc::view_quaternion, angle, axis);
  // A rotation may be written about an axis or its opposite with the angle reversed, so the sign
  // of the component is left open.
  EXPECT_NEAR(std::abs(axis[1]), 1.0f, 1e-3);
  EXPECT_GT(angle, 100.0f);
  EXPECT_FALSE(tm::dragging);
  EXPECT_EQ(tdw_shapes::sphere_slices, 20) << "the chosen quality back after the drag";
  // Zoom: purely sideways shrinks by 0.95 a step.
  ASSERT_TRUE(gt::ClickCheck(DlgMain, FieldZoom));
  pump();
  ASSERT_EQ(tm::mouse_mode, 2);
  // Two moves without vertical movement give two factors of 0.95, that is 0.9025.
  drag({10, 10}, {40, 10}, 2);
  EXPECT_NEAR(tdw_view::zoom_scale, 0.95f * 0.95f, 1e-6);
  // One downward move multiplies the scale reached so far by 1.05, to about 0.9476; the zoom
  // carries over from drag to drag.
  drag({10, 10}, {10, 30});
  EXPECT_NEAR(tdw_view::zoom_scale, 0.95f * 0.95f * 1.05f, 1e-6);
  // Pan: the movement in pixels, y upwards; the centre button resets it.
  ASSERT_TRUE(gt::ClickCheck(DlgMain, FieldPan));
  pump();
  drag({10, 10}, {30, 4}, 3);
  // From (10, 10) to (30, 4) is 20 to the right and 6 up, and upwards counts as positive. The
  // three steps have fractional lengths, yet must add up to the whole distance.
  EXPECT_EQ(tdw_view::pan_offset, (std::array<int, 2>{20, 6}));
  ASSERT_TRUE(gt::PressButton(DlgMain, FieldResetPan));
  pump();
  EXPECT_EQ(tdw_view::pan_offset, (std::array<int, 2>{0, 0}));
}

TEST_F(Viewer, CloseAsksToSaveAndClearsTheSceneKeepingTheName) {
  open("pbso41.tdw");
  // The polyhedra about S are built on this rule for its bonds to O.
  tdw_bonds::add_connection_rule("S ", "O ", 1.0f, 1.8f, 1.0f, false);
  tdw_polyhedra::add_polyhedron("S", false);
  // Makes sure that there is a polyhedron to clear, so the check after closing means something.
  ASSERT_EQ(doc::polyhedron_list.size(), 1u);
  const std::string before = suite_testing::read_file(suite_testing::scratch_file("pbso41.tdw"));
  // Prepared before the command, because the question appears while the command is handled. Button
  // 2 is the No.
  const auto box = gt::AnswerNextMessageBox(2);
  ASSERT_TRUE(gt::TriggerCommand(0, CmdClose));
  pump();
  ASSERT_TRUE(box->answered);
  EXPECT_EQ(box->text, "Do you want to save the changes ?");
  EXPECT_EQ(box->title, "Save");
  EXPECT_TRUE(doc::atom_list.empty());
  EXPECT_TRUE(doc::bond_list.empty());
  EXPECT_TRUE(doc::polyhedron_list.empty()) << "no polyhedra left about atoms that are gone";
  EXPECT_EQ(gt::FieldText(DlgSymmetry, FieldSymbol), "P 1");
  // The name outlives the closed document, and the reload below depends on it.
  EXPECT_EQ(gt::FieldText(DlgMain, FieldStatusLine), suite_testing::scratch_file("pbso41.tdw"));
  EXPECT_EQ(suite_testing::read_file(suite_testing::scratch_file("pbso41.tdw")), before) << "No saves nothing";
  // Reload reads the closed file again.
  ASSERT_TRUE(gt::TriggerCommand(0, CmdReloadFile));
  pump();
  EXPECT_EQ(doc::atom_list.size(), 5u);
  // Exit ends the loop at once, asking nothing; so does the main window's close box.
  EXPECT_FALSE(tm::dispatch_message(gui::MsgCommand, {.value1 = CmdExit}));
  EXPECT_FALSE(tm::dispatch_message(gui::MsgCloseRequest, {.win = 0}));
}

TEST_F(Viewer, ARefusedFileKeepsTheDocumentAndItsName) {
  open("pbso41.tdw");
  // This file has no CELL line, unlike the one loaded successfully further down.
  std::ofstream(suite_testing::scratch_path() / "broken.tdw") << "SPACEG P 1\nATOM O1 O 0 0 0\n";
  {
    // The answers are used in order, the file chooser first and the error box second, so seen()[1]
    // is the box. The block ends the life of this responder before the next one is set up.
    gt::Responder answers({{.kind = gt::RespondFile, .paths = {suite_testing::scratch_file("broken.tdw")}},
                           {.kind = gt::RespondBox, .button = 1}});
    ASSERT_TRUE(gt::TriggerCommand(0, CmdOpenFile));
    pump();
    ASSERT_EQ(answers.pending(), 0);
    EXPECT_EQ(answers.seen()[1].title, "Error Message");
    EXPECT_NE(answers.seen()[1].text.find("broken.tdw"), std::string::npos) << answers.seen()[1].text;
  }
  EXPECT_EQ(doc::atom_list.size(), 5u);
  EXPECT_EQ(doc::document_file_name, suite_testing::scratch_file("pbso41.tdw"));
  // Lines passed over are listed after a load.
  std::ofstream(suite_testing::scratch_path() / "remarks.tdw") << "CELL 5 5 5 90 90 90\nSPACEG P 1\nFROB 1 2\n"
                                                                  "ATOM O1 O 0.1 0.1 0.1\n";
  gt::Responder more({{.kind = gt::RespondFile, .paths = {suite_testing::scratch_file("remarks.tdw")}},
                      {.kind = gt::RespondBox, .button = 1}});
  ASSERT_TRUE(gt::TriggerCommand(0, CmdOpenFile));
  pump();
  ASSERT_EQ(more.pending(), 0);
  // The unknown keyword FROB stands on the third line of the file just written, and the remark
  // names it by that number.
  EXPECT_NE(more.seen()[1].text.find("Line 3"), std::string::npos) << more.seen()[1].text;
  // A line passed over does not stop the load: the atom after it is there.
  EXPECT_EQ(doc::atom_list.size(), 1u);
}

TEST_F(Viewer, ExportWritesThePictureAndSaveStillWritesTheStructure) {
  open("pbso41.tdw");
  // The name ends in .png although the command speaks of a bitmap; reading the picture back checks
  // that the file holds an image.
  const std::string picture = suite_testing::scratch_file("scene.png");
  gt::Responder answers({{.kind = gt::RespondFile, .paths = {picture}}});
  ASSERT_TRUE(gt::TriggerCommand(0, CmdExportGraphics));
  pump();
  ASSERT_EQ(answers.pending(), 0);
  EXPECT_EQ(answers.seen()[0].title, "Save as Bitmap");
  EXPECT_EQ(answers.seen()[0].proposed, "pbso41.bmp") << "not the structure file's own name";
  const QImage image(QString::fromStdString(picture));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(600, 480));
  // The tolerance covers the rounding of 0.9 to one of 256 levels, which gives about 0.898 or
  // 0.902.
  EXPECT_NEAR(image.pixelColor(2, 2).redF(), 0.9, 0.01) << "the background of the scene";
  // Removing the file first means that what is read afterwards must come from this save. It also
  // shows that the export did not turn the picture into the document's file.
  std::filesystem::remove(suite_testing::scratch_file("pbso41.tdw"));
  ASSERT_TRUE(gt::TriggerCommand(0, CmdSaveFile));
  pump();
  EXPECT_NE(suite_testing::read_file(suite_testing::scratch_file("pbso41.tdw")).find("SPACEG"), std::string::npos);
  EXPECT_EQ(doc::document_file_name, suite_testing::scratch_file("pbso41.tdw"));
}

TEST_F(Viewer, EditOpensOneEditorAtATime) {
  open("pbso41.tdw");
  ASSERT_TRUE(gt::TriggerCommand(0, CmdEditFile));
  pump();
  ASSERT_TRUE(tm::editor_open);
  // The handle identifies the editor window, so comparing it later tells a reused editor from a
  // new one.
  const int first = tm::child_handle;
  EXPECT_EQ(gt::WindowTitle(first), "Edition of file: " + suite_testing::scratch_file("pbso41.tdw"));
  EXPECT_NE(gt::EditorText(first).find("SPACEG P n m a"), std::string::npos);
  ASSERT_TRUE(gt::TriggerCommand(0, CmdEditFile));
  pump();
  EXPECT_EQ(tm::child_handle, first) << "no second editor";
  gt::RequestClose(first);
  pump();
  EXPECT_FALSE(tm::editor_open);
  // The window itself is gone and not merely hidden.
  EXPECT_EQ(gt::WindowWidget(first), nullptr);
  ASSERT_TRUE(gt::TriggerCommand(0, CmdEditFile));
  pump();
  EXPECT_TRUE(tm::editor_open);
  EXPECT_NE(tm::child_handle, first);
}

TEST_F(Viewer, TheMomentListIsTempDatOfTheWorkingFolderAndIsShown) {
  open("afm_k_half.cfl");
  const std::filesystem::path listed = suite_testing::scratch_path() / "temp.dat";
  // An older list is put in place so that the test can tell replacing from appending.
  std::ofstream(listed) << "an older list\n";
  ASSERT_TRUE(gt::TriggerCommand(0, CmdListMoments));
  pump();
  EXPECT_EQ(tm::moment_list_file, "temp.dat");
  const std::string list = suite_testing::read_file(listed);
  EXPECT_NE(list.find("Fe1"), std::string::npos) << list;
  EXPECT_EQ(list.find("an older list"), std::string::npos) << "replaced";
  EXPECT_EQ(gt::WindowTitle(tm::child_handle), "Tridraw Magnetic list");
  EXPECT_NE(gt::EditorText(tm::child_handle).find("Fe1"), std::string::npos);
  // A working folder where the list cannot be written says so.
  std::filesystem::remove(listed);
  // A folder by the name of the list makes opening it for writing fail whatever the user's rights
  // are. The file had to be removed first, as the two cannot share a name.
  std::filesystem::create_directory(listed);
  const int shown = tm::child_handle;
  gt::Responder box({{.kind = gt::RespondBox, .button = 1}});
  ASSERT_TRUE(gt::TriggerCommand(0, CmdListMoments));
  pump();
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "The list of the moments cannot be written to temp.dat");
  // The child window is still the one of the first list, so the failure left it alone.
  EXPECT_EQ(tm::child_handle, shown) << "no window of a list";
  // Removes the folder, which would otherwise keep later lists from being written.
  std::filesystem::remove(listed);
}

TEST_F(Viewer, ColoursFromTheChooserAreScaledBy256) {
  open("pbso41.tdw");
  // The chooser packs a colour as red + 256 * green + 65536 * blue. Full red gives 255 / 256 =
  // 0.99609375 and 128 gives 0.5; such fractions are exact in a float, so the colours can be
  // compared with ==.
  gt::Responder answers({{.kind = gt::RespondColour, .colour = 255 + 256 * 255 + 65536 * 255},
                         {.kind = gt::RespondColour, .colour = 128}});
  ASSERT_TRUE(gt::TriggerCommand(0, CmdBackground));
  pump();
  EXPECT_EQ(doc::background_colour, (doc::colour4{0.99609375f, 0.99609375f, 0.99609375f, 1.0f}));
  ASSERT_TRUE(gt::TriggerCommand(0, CmdCellColour));
  pump();
  EXPECT_EQ(doc::cell_object->colour, (doc::colour4{0.5f, 0.0f, 0.0f, 1.0f}));
  // The cell and axes commands.
  ASSERT_TRUE(gt::TriggerCommand(0, CmdHideCell));
  ASSERT_TRUE(gt::TriggerCommand(0, CmdHideAxes));
  pump();
  EXPECT_TRUE(doc::cell_object->nodisplay);
  EXPECT_TRUE(tdw_cell::axes_object->nodisplay);
  ASSERT_TRUE(gt::TriggerCommand(0, CmdMultipleCells));
  pump();
  // Choosing several cells shows the cell again after it was hidden.
  EXPECT_FALSE(doc::cell_object->nodisplay);
  EXPECT_TRUE(doc::cell_object->multiple);
  ASSERT_TRUE(gt::TriggerCommand(0, CmdSingleCell));
  pump();
  EXPECT_FALSE(doc::cell_object->multiple);
}

TEST_F(Viewer, TheManualLiesBelowTheSuiteFolder) {
  // The suite folder at the start depends on the machine, so both a set and an empty one are
  // accepted before the test sets its own.
  EXPECT_EQ(tm::manual_path(), tm::suite_directory.empty() ? "" : tm::suite_directory + "/Html/tridraw.html");
  tm::suite_directory = "/opt/quarvel";
  ASSERT_TRUE(gt::TriggerCommand(0, CmdManual));
  pump();
  EXPECT_EQ(gt::HelpFile(), "/opt/quarvel/Html/tridraw.html");
}

TEST_F(Viewer, ContinuousReadingTakesTheFileAndTheBoxWhenIdle) {
  open("pbso41.tdw");
  ASSERT_TRUE(gt::ClickCheck(DlgMain, FieldContinuous));
  pump();
  ASSERT_TRUE(tm::continuous_read);
  EXPECT_EQ(gt::FieldText(DlgMain, FieldStatusLine), "READ CONTINUOUS");
  // The file changes behind the viewer's back, as when another program rewrites it during
  // continuous reading.
  std::ofstream(suite_testing::scratch_path() / "pbso41.tdw", std::ios::app) << "ATOM Pb2 Pb 0.5 0.5 0.5\n";
  gui::WDialogSelect(DlgBox);
  gui::WDialogPutReal(FieldZmax, 2.0);
  // pump waits on the kit directly and does not pass through next_message, where the idle reading
  // takes place. One call with nothing queued reads both the file and the box.
  ASSERT_TRUE(tm::next_message());
  EXPECT_EQ(doc::atom_list.size(), 6u);
  EXPECT_FLOAT_EQ((*doc::box_limits)[5], 2.0f);
  ASSERT_TRUE(gt::ClickCheck(DlgMain, FieldContinuous));
  pump();
  EXPECT_FALSE(tm::continuous_read);
  // Leaving continuous reading brings the file name back to the status line.
  EXPECT_EQ(gt::FieldText(DlgMain, FieldStatusLine), suite_testing::scratch_file("pbso41.tdw"));
}

// On a screen of 1366 by 768 the main window and every dialog lie on the screen with all their
// fields in view.
TEST(ViewerScreen, TheWindowAndEveryDialogFitASmallScreen) {
  // Repeats the steps of the Viewer fixture by hand, because the small screen has to be in place
  // before the kit starts and the fixture would have started it already.
  tdw_testing::reset_scene();
  const suite_testing::in_scratch_dir here;
  const gt::SmallScreen screen;
  gui::WKitStart();
  tm::start_viewer();
  pump();
  const gt::ScreenFit window = gt::WindowFit(0);
  EXPECT_TRUE(window.on_screen) << window.size.width() << " x " << window.size.height();
  EXPECT_FALSE(window.scrolls);
  // Goes over whatever dialogs are registered, so a new one is checked without changing this test.
  for (const auto& [dialog, fit] : gt::RegisteredDialogFits()) {
    EXPECT_TRUE(fit.on_screen) << dialog << ": " << fit.size.width() << " x " << fit.size.height();
    EXPECT_FALSE(fit.scrolls) << dialog;
  }
  tm::end_viewer();
  gui::WKitShutdown();
  tdw_testing::reset_scene();
}

}  // namespace
