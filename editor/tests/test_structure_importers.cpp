// The structure importers: a one-pattern, one-phase model from a CIF file
// (checked against an independent CIF reader), a SHELX file and a
// free-format file; files that cannot be used leave the model as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_main_window.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "structure_importers.h"

namespace {

namespace es = editor_state;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
namespace si = structure_importers;
using namespace control_model;
using editor_test_support::write_file;

// Feeds small structure files to the three importers and checks what they leave in the shared
// control_model. The CIF and SHELX importers find their input through the code given to
// Set_File_Code, which must therefore come first; the free-format importer is handed its file
// name. A Responder made before the import records the message boxes: none may appear in the CIF
// and SHELX imports that succeed, and exactly one in each import that fails. The main window is
// opened for every test, as the menu state is checked too.
class StructureImporters : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    editor_main_window::Open_Main_Window();
  }
  static std::string label(int k) { return lsu::trim(Atoms(k).Atom); }
};

// The PbSO4 starting model: cell, group and atoms as gemmi reads them, the
// occupancies in the control file's convention (site over general multiplicity).
TEST_F(StructureImporters, CifGivesTheModelAnIndependentReaderFinds) {
  // The copy is renamed to match the file code set next, since the importer looks for the code
  // with .cif added.
  std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/pbso4-start.cif", "pbso4.cif");
  es::Set_File_Code("pbso4");
  // No answers are prepared, so a box is a failure here, and its text becomes the failure message.
  const kt::Responder quiet({});
  si::Import_Cif_File();
  ASSERT_TRUE(quiet.seen().empty()) << quiet.seen().front().text;
  EXPECT_EQ(run_dimensions::NUM_PATT, 1);
  EXPECT_EQ(Job_Options.Nph, 1);
  EXPECT_EQ(Phase_Patterns(1, 1).Cont, 1);
  EXPECT_TRUE(Head.Single_Layout);
  ASSERT_EQ(Phases(1).Nat, 5);
  EXPECT_TRUE(kt::MenuState(0, editor_main_window::Cmd_Save).enabled);
  // Saved, the imported model is a control file the refinement program's reader reads.
  control_file_commands::Save_Control_File();
  ASSERT_EQ(read_with_reader("pbso4.pcr"), 0) << editor_test_support::reader_report();
  EXPECT_EQ(Phases(1).Nat, 5);
  EXPECT_EQ(lsu::trim(Phases(1).SpG_Symbol), "P n m a");
  EXPECT_NEAR(Phase_Patterns(1, 1).Cell_Par(2), 5.398, 1e-5);
  // The skip leaves the test at this point; the checks above have already counted.
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  std::ostringstream check;
  // Nine significant digits tell any two floats apart. The stream's default of six could round a
  // value by more than the tolerances below allow.
  check.precision(9);
  // The model's values are pasted into the script as Python literals, while the CIF file is passed
  // as its argument. The group passes if either form of gemmi's symbol matches.
  check << "import gemmi, sys\n"
           "s = gemmi.read_small_structure(sys.argv[1])\n"
           "g = gemmi.find_spacegroup_by_name(s.spacegroup_hm)\n"
           "assert g.hm == '" << lsu::trim(Phases(1).SpG_Symbol) << "'.replace(' ', '') or g.xhm().replace(' ', '') == '"
        << lsu::trim(Phases(1).SpG_Symbol) << "'.replace(' ', ''), (g.hm, g.xhm())\n"
           "cell = [s.cell.a, s.cell.b, s.cell.c, s.cell.alpha, s.cell.beta, s.cell.gamma]\n"
           "mine = [";
  for (int e = 1; e <= 6; ++e) check << Phase_Patterns(1, 1).Cell_Par(e) << ",";
  check << "]\n"
           "assert all(abs(a - b) < 1e-5 for a, b in zip(cell, mine)), (cell, mine)\n"
           "ops = g.operations()\n"
           "general = len(list(ops))\n"
           "atoms = [";
  // The parameters go out in the order x, y, z, Biso, occupancy, which the script unpacks by
  // position. The comma after the last tuple is valid in a Python list.
  for (int k = 1; k <= Phases(1).Nat; ++k) {
    const Atom_Type& a = Atoms(k);
    check << "('" << label(k) << "', '" << lsu::trim(a.Typ) << "', " << a.Atom_Par(1) << ", " << a.Atom_Par(2) << ", "
          << a.Atom_Par(3) << ", " << a.Atom_Par(4) << ", " << a.Atom_Par(5) << "),";
  }
  // The multiplicity is the number of distinct images of a site. Coordinates are rounded to four
  // places and reduced modulo 1 a second time, so that 0.99999, rounded to 1.0, counts as 0. In P
  // n m a, with 8 general positions, a full site on the mirror has 4 images and the occupancy 1 *
  // 4 / 8 = 0.5.
  check << "]\n"
           "assert len(atoms) == len(s.sites)\n"
           "for site, (lab, typ, x, y, z, biso, occ) in zip(s.sites, atoms):\n"
           "    assert site.label == lab and site.element.name == typ, (site.label, lab, typ)\n"
           "    assert max(abs(site.fract.x - x), abs(site.fract.y - y), abs(site.fract.z - z)) < 1e-6, lab\n"
           "    assert abs(8 * 3.14159265 ** 2 * site.u_iso - biso) < 1e-4, (lab, biso)\n"
           "    mult = len(set(tuple(round(c % 1.0, 4) % 1.0 for c in op.apply_to_xyz([site.fract.x, site.fract.y, site.fract.z])) for op in ops))\n"
           "    assert abs(site.occ * mult / general - occ) < 1e-6, (lab, occ, mult)\n";
  EXPECT_EQ(suite_testing::python_check(check.str(), "pbso4.cif"), "");
}

// SHELX: the group from the SYMM texts and the centring of LATT (negative:
// no inversion), the wavelength of CELL, Biso from Uiso.
TEST_F(StructureImporters, ShelxGroupComesFromSymmAndLatt) {
  // Two SYMM lines are enough for four rotations: the identity is implied, and the product of the
  // two given is X, -Y, -Z. With the four F centring points of LATT 4 this makes 4 * 4 = 16
  // operators.
  write_file("nacl.ins", "TITL rock salt\nCELL 1.54056 5.6402 5.6402 5.6402 90 90 90\nZERR 4 0.001 0.001 0.001 0 0 0\n"
                         "LATT -4\nSYMM -X, -Y, Z\nSYMM -X, Y, -Z\nSFAC NA CL\nUNIT 4 4\nFVAR 1.0\n"
                         "NA1   1   0.00000   0.00000   0.00000  10.04167   0.0125\n"
                         "CL1   2   0.50000   0.50000   0.50000  10.04167   0.0125\nHKLF 4\nEND\n");
  // Both extensions exist for the code; the title checked below shows that the .ins file is taken.
  write_file("nacl.res", "TITL never read\n");
  es::Set_File_Code("nacl");
  const kt::Responder quiet({});
  si::Import_Shelx_File();
  ASSERT_TRUE(quiet.seen().empty()) << quiet.seen().front().text;
  EXPECT_EQ(lsu::trim(Head.Title), "COMM rock salt");
  EXPECT_EQ(lsu::trim(Phases(1).Phase_Name), "rock salt");
  EXPECT_FLOAT_EQ(Patterns(1).Lambda(1), 1.54056f);
  // CELL gives one wavelength, which fills both places.
  EXPECT_FLOAT_EQ(Patterns(1).Lambda(2), 1.54056f);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 1).Cell_Par(1), 5.6402f);
  EXPECT_EQ(Phases(1).Space_Group.Multiplicity, 16) << "F 2 2 2: four centrings of four rotations";
  EXPECT_EQ(Phases(1).Space_Group.Centre_Kind, 1) << "acentric";
  ASSERT_EQ(Phases(1).Nat, 2);
  EXPECT_EQ(label(2), "CL1");
  EXPECT_EQ(lsu::trim(Atoms(2).Typ), "Cl");
  // 8 * pi^2 * 0.0125 = 0.98696.
  EXPECT_NEAR(Atoms(1).Atom_Par(4), 0.98696, 1e-4) << "8 pi^2 Uiso";
  // The file holds 10.04167; the 10 is SHELX's mark for a fixed parameter and is taken off.
  EXPECT_NEAR(Atoms(1).Atom_Par(5), 0.04167, 1e-4) << "the site occupation factor as read";
  EXPECT_EQ(Atoms(1).N_t, 0);
}

TEST_F(StructureImporters, FreeFormatTakesItsKeywordLines) {
  // The atom lines differ in their optional ends: Magnesium1 gives neither Biso nor occupancy, O1
  // gives Biso, Al1 gives both. A value left out becomes 1. The word atomic must not pass for
  // atom, although it begins with it.
  write_file("free.txt", "! a comment\nTitle  Spinel\ncell 8.08 8.08 8.08 90 90 90\nspgr F d -3 m\n"
                         "atom  Magnesium1 Mg 0.125 0.125 0.125\natom O1 O 0.26 0.26 0.26 0.5\n"
                         "atom Al1 Al 0.5 0.5 0.5 0.4 0.9\natom X1 X 0.1 0.2\natomic nothing 1 2 3\n");
  si::Import_Ascii_Structure("free.txt");
  EXPECT_EQ(lsu::trim(Head.Title), "COMM Spinel");
  EXPECT_EQ(lsu::trim(Phases(1).SpG_Symbol), "F d -3 m");
  ASSERT_EQ(Phases(1).Nat, 3) << "the line of two numbers and the other keyword are skipped";
  // Labels are cut to six characters.
  EXPECT_EQ(label(1), "Magnes");
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(4), 1.0f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(4), 0.5f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(5), 1.0f);
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Par(5), 0.9f);
}

// Files that cannot be used: their message, and the model kept.
TEST_F(StructureImporters, FilesThatCannotBeUsedLeaveTheModel) {
  // Both text files have their title line before the faulty one, so an importer that stored values
  // while reading would already have overwritten the title.
  write_file("nocell.txt", "title broken\ncell 1 2 3\natom A A 0 0 0\n");
  write_file("nogroup.txt", "title broken\ncell 5 5 5 90 90 90\nspgr Q 9 z\natom A A 0 0 0\n");
  write_file("empty.cif", "");
  write_file("bad.cif", "data_x\n_cell_length_a 5\n_cell_length_b -5\n_cell_length_c 5\n");
  // Marks to recognise the old model by: a successful import would set Nph to 1 and replace the
  // title.
  Job_Options.Nph = 2;
  lsu::assign_text(Head.Title, "kept");
  struct Case {
    const char* what;
    std::function<void()> import;
    const char* message;
  };
  // The marks are not set again between cases, so a case that changes them can make the later ones
  // fail as well. No file is written for the code missing.
  for (const Case& c : {Case{"no cell", [] { si::Import_Ascii_Structure("nocell.txt"); }, "Cannot read Cell parameters!"},
                        Case{"no group", [] { si::Import_Ascii_Structure("nogroup.txt"); },
                             "Unknown space-group symbol: Q 9 z (spgr of nogroup.txt)"},
                        Case{"no file", [] { es::Set_File_Code("missing"); si::Import_Cif_File(); },
                             "The required input file wasn't found"},
                        Case{"no lines", [] { es::Set_File_Code("empty"); si::Import_Cif_File(); }, "No lines could be read"},
                        Case{"refused", [] { es::Set_File_Code("bad"); si::Import_Cif_File(); }, "bad.cif cannot be read"}}) {
    // A new Responder for each case, so its count covers that case's box alone.
    const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}});
    c.import();
    // Asserted, not expected, because the next line reads the first entry.
    ASSERT_EQ(box.seen().size(), 1u) << c.what;
    EXPECT_NE(box.seen()[0].text.find(c.message), std::string::npos) << c.what << ": " << box.seen()[0].text;
    EXPECT_EQ(Job_Options.Nph, 2) << c.what;
    EXPECT_EQ(lsu::trim(Head.Title), "kept") << c.what;
  }
}

}  // namespace
