// Writers checked by reading back what they write, and by layout details.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace sf = latx_structure_files;
namespace lsu = latx_string_utilities;

namespace {

std::string fixture(const char* name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

std::string scratch(const char* name) {
  return suite_testing::scratch_file(name);
}

std::vector<std::string> file_text(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Crystal {
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
};

Crystal read(const std::string& name, const char* mode) {
  Crystal c;
  sf::Read_Structure_File(name, c.cell, c.spg, c.atoms, mode);
  EXPECT_FALSE(sf::err_strfiles) << mode << ": " << sf::err_strfiles_mess;
  return c;
}

void expect_same(const Crystal& a, const Crystal& b, float tol, const char* what, bool symbols = true) {
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(a.cell.lengths[k], b.cell.lengths[k], tol) << what;
    EXPECT_NEAR(a.cell.angles[k], b.cell.angles[k], tol) << what;
  }
  EXPECT_EQ(a.spg.Multiplicity, b.spg.Multiplicity) << what;
  ASSERT_EQ(a.atoms.natoms, b.atoms.natoms) << what;
  for (int i = 1; i <= a.atoms.natoms; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.atoms.atoms(i).x[k], b.atoms.atoms(i).x[k], tol) << what;
    EXPECT_EQ(a.atoms.atoms(i).site_mult, b.atoms.atoms(i).site_mult) << what;
    if (symbols) {
      EXPECT_EQ(a.atoms.atoms(i).chem_symbol, b.atoms.atoms(i).chem_symbol) << what;
    }
  }
}

// A writer whose file cannot be opened (its folder does not exist) writes
// nothing and says so in the module's error state, naming the file and the
// system's reason, whole however long the name: the profile-CIF header writer
// returned in silence, and a message was cut at 150 characters.
TEST(StructureWriters, AFileThatCannotBeOpenedIsAnError) {
  const Crystal rutile = read(fixture("rutile.cif"), "CIF");
  const std::string name = scratch(("no_such_folder_" + std::string(150, 'x') + "/out.cif").c_str());
  const std::vector<std::pair<const char*, std::function<void()>>> writers{
      {"profile header", [&] { sf::Write_CIF_Profile_Header(name, 7); }},
      {"structure CIF", [&] { sf::Write_CIF_Structure(name, 2, "rut", rutile.cell, rutile.spg, rutile.atoms); }},
      {"SHELX", [&] { sf::Write_SHELX_Ins(name, 2, "rutile", 0.71073f, 2, rutile.cell, rutile.spg, rutile.atoms); }},
  };
  for (const auto& [what, write] : writers) {
    sf::init_err_strfiles();
    write();
    EXPECT_TRUE(sf::err_strfiles) << what;
    const std::string head = " => The file " + name + " cannot be written: ";
    EXPECT_EQ(sf::err_strfiles_mess.substr(0, head.size()), head) << what << ": " << sf::err_strfiles_mess;
    EXPECT_GT(lsu::trim(sf::err_strfiles_mess).size(), head.size()) << what << ": " << sf::err_strfiles_mess;
    EXPECT_FALSE(std::filesystem::exists(name)) << what;
  }
  sf::init_err_strfiles();
  sf::Write_CIF_Profile_Header(scratch("profile.cif"), 7);
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
}

// On a full disk (here a limit on the size of the files of a child process)
// the SHELX writer says which file it could not write, and leaves nothing of
// it in place: a file it was to replace keeps what it held, a new one is not
// made, and no temporary stays beside it. The writer left its unit open and
// said nothing, the failure coming out, if at all, at the program's end.
TEST(StructureWriters, AShelxFileOnAFullDiskIsAnErrorAndLeavesNothingInPlace) {
  const Crystal rutile = read(fixture("rutile.cif"), "CIF");
  const std::string folder = scratch("full_disk");
  const std::string report = scratch("full_disk_report.txt");
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "a file replaced" : "a new file");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string name = folder + "/job.ins";
    if (existed) std::ofstream(name) << "the good file\n";
    // A limit below the file's 694 bytes and above the report's.
    const int status = suite_testing::run_with_file_size_limit(400, [&] {
      sf::init_err_strfiles();
      sf::Write_SHELX_Ins(name, 2, "rutile", 0.71073f, 2, rutile.cell, rutile.spg, rutile.atoms);
      std::ofstream(report) << (sf::err_strfiles ? lsu::trim(sf::err_strfiles_mess) : "no error") << "\n";
      return 0;
    });
    ASSERT_EQ(status, 0);
    const std::vector<std::string> said = file_text(report);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(" => The file " + name + " was not written: "), std::string::npos) << said[0];
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, existed ? std::vector<std::string>{"job.ins"} : std::vector<std::string>{});
    if (existed) {
      EXPECT_EQ(file_text(name), std::vector<std::string>{"the good file"});
    }
  }
}

}  // namespace

TEST(StructureWriters, RutileRoundTripsThroughCflCifAndShelx) {
  const Crystal rutile = read(fixture("rutile.cif"), "CIF");
  ASSERT_EQ(rutile.atoms.natoms, 2);

  const std::string cfl = scratch("rutile.cfl");
  ASSERT_EQ(runtime_units::open(70, cfl, {.status = "replace"}), 0);
  sf::Write_CFL(70, rutile.cell, rutile.spg, rutile.atoms, "rutile");
  runtime_units::close(70);
  expect_same(rutile, read(cfl, "CFL"), 1e-4f, "CFL");

  const std::string cif = scratch("rutile_out.cif");
  sf::Write_CIF_Structure(cif, 2, "rutile", rutile.cell, rutile.spg, rutile.atoms);
  const Crystal from_cif = read(cif, "cif");
  expect_same(rutile, from_cif, 1e-4f, "CIF");
  EXPECT_NEAR(from_cif.atoms.atoms(2).occ, rutile.atoms.atoms(2).occ, 1e-5);
  EXPECT_NEAR(from_cif.atoms.atoms(1).biso, rutile.atoms.atoms(1).biso, 1e-3);

  const std::string ins = scratch("rutile.ins");
  sf::Write_SHELX_Ins(ins, 2, "rutile", 0.71073f, 2, rutile.cell, rutile.spg, rutile.atoms);
  expect_same(rutile, read(ins, "shx"), 1e-4f, "SHELX", false);  // the file carries no SFAC numbers
}

// The CELL line of a SHELX file is read as numbers between blanks: a
// hexagonal angle of 120 degrees fills its seven columns and ran into the 90
// before it ("90.000120.000"), and a cell edge of 10000 A overflowed its nine;
// each is now written after a blank, and reads back, by the library and by
// iotbx, as the cell written.
TEST(StructureWriters, ShelxCellLinesKeepEveryNumberApart) {
  Crystal c = read(fixture("rutile.cif"), "CIF");
  latx_crystallographic_symmetry::Set_SpaceGroup("P -1", c.spg);  // a group that takes any cell
  struct Case {
    std::array<float, 3> lengths, angles;
  };
  const Case cases[] = {{{4.9134f, 4.9134f, 5.4052f}, {90.0f, 90.0f, 120.0f}},
                        {{10000.5f, 120.25f, 1500.125f}, {100.0f, 110.5f, 120.0f}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lengths[0]);
    latx_crystal_metrics::set_crystal_cell(k.lengths, k.angles, c.cell);
    const std::string ins = scratch("cell.ins");
    sf::Write_SHELX_Ins(ins, 2, "wide", 0.71073f, 2, c.cell, c.spg, c.atoms);
    const std::vector<std::string> lines = file_text(ins);
    ASSERT_GT(lines.size(), 2u);
    const auto numbers = [](const std::string& line) {
      std::istringstream words(line.substr(4));
      std::vector<double> v;
      for (std::string w; words >> w;) {
        std::size_t used = 0;
        v.push_back(std::stod(w, &used));
        EXPECT_EQ(used, w.size()) << line;
      }
      return v;
    };
    const std::vector<double> values = numbers(lines[1]);
    ASSERT_EQ(values.size(), 7u) << lines[1];
    EXPECT_EQ(numbers(lines[2]).size(), 7u) << lines[2];
    EXPECT_NEAR(values[0], 0.71073, 1e-5);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(values[1 + i], k.lengths[i], 1e-3) << lines[1];
      EXPECT_NEAR(values[4 + i], k.angles[i], 1e-3) << lines[1];
    }
    const Crystal back = read(ins, "shx");
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(back.cell.lengths[i], k.lengths[i], 1e-3);
      EXPECT_NEAR(back.cell.angles[i], k.angles[i], 1e-3);
    }
    if (!suite_testing::have_python_module("iotbx.shelx")) continue;
    const std::string check = "import sys\nfrom iotbx.shelx import crystal_symmetry_from_ins\n"
                              "p = crystal_symmetry_from_ins.extract_from(sys.argv[1]).unit_cell().parameters()\n"
                              "want = [" + std::to_string(k.lengths[0]) + ", " + std::to_string(k.lengths[1]) + ", " +
                              std::to_string(k.lengths[2]) + ", " + std::to_string(k.angles[0]) + ", " +
                              std::to_string(k.angles[1]) + ", " + std::to_string(k.angles[2]) + "]\n"
                              "assert max(abs(a - b) for a, b in zip(p, want)) < 1e-3, p\n";
    EXPECT_EQ(suite_testing::python_check(check, ins), "");
  }
}

// A group the settings table does not hold was written "Spgr unknown" (or a
// blank symbol), which no reader could read back: its operators are written,
// as generators, so that it is built again with its class.
TEST(StructureWriters, CflOfAGroupOutsideTheTableReadsBack) {
  const std::vector<std::string> fixed{"x,y,z", "-x,-y,-z", "x+1/2,y,z+1/2", "-x+1/2,-y,-z+1/2"};
  Crystal c;
  latx_crystallographic_symmetry::Set_SpaceGroup(" ", c.spg, fixed, 4, "FIX");
  ASSERT_EQ(c.spg.SG_Num, 0);
  latx_crystal_metrics::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, c.cell);
  latx_atoms::Allocate_Atom_List(1, c.atoms);
  latx_atoms::Atom_Record_Type& a = c.atoms.atoms(1);
  a.label = lsu::fit_width("O1", 20);
  a.chem_symbol = "O ";
  a.scat_symbol = "O   ";
  a.x = {0.1f, 0.2f, 0.3f};
  a.site_mult = 4;
  a.occ = 1.0f;
  for (const char* shift : {"", "(0 0 1)"}) {
    if (*shift)
      latx_crystallographic_symmetry::Set_SpaceGroup(std::string("-P 2ybc ") + shift, c.spg, std::nullopt, std::nullopt,
                                                     "HAL");
    const std::string cfl = scratch("outside.cfl");
    ASSERT_EQ(runtime_units::open(71, cfl, {.status = "replace"}), 0);
    sf::Write_CFL(71, c.cell, c.spg, c.atoms, "outside the table");
    runtime_units::close(71);
    const std::string text = suite_testing::read_file(cfl);
    EXPECT_EQ(text.find("Spgr"), std::string::npos) << text;
    std::size_t generators = 0;
    for (std::size_t at = text.find("\nGENR  "); at != std::string::npos; at = text.find("\nGENR  ", at + 1)) ++generators;
    EXPECT_EQ(generators, 4u) << text;
    const Crystal back = read(cfl, "CFL");
    expect_same(c, back, 1e-4f, shift);
    EXPECT_TRUE(latx_crystallographic_symmetry::spgr_equal(c.spg, back.spg)) << shift;
    // its class, which the reflection lists need: the fixed list is B -1
    EXPECT_EQ(lsu::trim(back.spg.Laue_Symb), *shift ? "2/m" : "-1") << shift;
  }
  // The 192 operators of F m -3 m moved to another origin: 192 generator lines read back as the same group.
  namespace sym = latx_crystallographic_symmetry;
  sym::Space_Group_Type tabulated;
  sym::Set_SpaceGroup("F m -3 m", tabulated);
  std::vector<std::string> moved;
  for (int i = 1; i <= tabulated.Multiplicity; ++i) {
    const sym::Sym_Oper_Type& op = tabulated.SymOp(i);
    latx_math_3d::mat3<float> R;
    latx_math_3d::vec3<float> t;
    for (int k = 0; k < 9; ++k) R.e[k] = static_cast<float>(op.Rot_Mat.e[k]);
    for (int r = 0; r < 3; ++r) {
      // the origin moved to (1/12, 1/6, 1/4): t' = t + v - R v
      const float v[3] = {1.0f / 12.0f, 1.0f / 6.0f, 0.25f};
      t[r] = op.Transl[r] + v[r];
      for (int k = 0; k < 3; ++k) t[r] -= static_cast<float>(op.Rot_Mat(r + 1, k + 1)) * v[k];
      t[r] -= std::floor(t[r]);
    }
    std::string text(40, ' ');
    sym::get_symsymbr(R, t, text);
    moved.push_back(lsu::trim(text));
  }
  sym::Set_SpaceGroup(" ", c.spg, moved, static_cast<int>(moved.size()), "GEN");
  ASSERT_FALSE(sym::err_symm) << sym::err_symm_mess;
  ASSERT_EQ(c.spg.SG_Num, 0);
  latx_crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, c.cell);
  c.atoms.atoms(1).site_mult = 192;
  const std::string cfl = scratch("moved.cfl");
  ASSERT_EQ(runtime_units::open(71, cfl, {.status = "replace"}), 0);
  sf::Write_CFL(71, c.cell, c.spg, c.atoms, "F m -3 m moved");
  runtime_units::close(71);
  const Crystal back = read(cfl, "CFL");
  EXPECT_EQ(back.spg.Multiplicity, 192);
  EXPECT_TRUE(sym::spgr_equal(c.spg, back.spg));
  EXPECT_EQ(lsu::trim(back.spg.Laue_Symb), "m-3m");
  expect_same(c, back, 1e-4f, "F m -3 m moved");
}

// A CFL file read and written again, many times over, stays the file of its
// first writing: the information text after "#" gained a blank at every
// cycle and was lost after forty; the occupancies (m/M of the site) and the
// deviations stay as they are.
TEST(StructureWriters, CflReadAndWrittenManyTimesKeepsItsTextAndValues) {
  std::ofstream(scratch("cycle_0.cfl"))
      << "TITLE cycles\nCELL 8.48 5.398(2) 6.958 90 90 90\nSPGR P n m a\n"
         "ATOM Pb Pb2+ 0.1882(3) 0.25 0.167 1.4 0.5 # on the mirror, full\n"
         "ATOM S S 0.063 0.25 0.686 0.7 0.25(1) #half of the site\n"
         "ATOM O3 O 0.085 0.026 0.806 1.4 1.0 #   three blanks ahead\n"
         "ATOM O4 O 0.1 0.2 0.3 1.0 1.0\n";
  const Crystal first = read(scratch("cycle_0.cfl"), "CFL");
  std::string previous = scratch("cycle_0.cfl"), written;
  for (int cycle = 1; cycle <= 50; ++cycle) {
    const Crystal c = read(previous, "CFL");
    ASSERT_EQ(c.atoms.natoms, 4);
    const std::string name = "cycle_" + std::to_string(cycle) + ".cfl";
    ASSERT_EQ(runtime_units::open(70, scratch(name.c_str()), {.status = "replace"}), 0);
    sf::Write_CFL(70, c.cell, c.spg, c.atoms, "cycles");
    runtime_units::close(70);
    previous = scratch(name.c_str());
    if (cycle == 1) written = previous;
  }
  EXPECT_EQ(file_text(previous), file_text(written));
  const Crystal last = read(previous, "CFL");
  const char* infos[] = {"on the mirror, full", "half of the site", "  three blanks ahead", "None"};
  for (int i = 1; i <= 4; ++i) {
    const auto& a = first.atoms.atoms(i);
    const auto& b = last.atoms.atoms(i);
    SCOPED_TRACE(lsu::trim(a.label));
    EXPECT_EQ(lsu::trim(b.info), infos[i - 1]);
    EXPECT_EQ(b.info, a.info);
    EXPECT_FLOAT_EQ(b.occ, a.occ);
    EXPECT_FLOAT_EQ(b.occ_std, a.occ_std);
    EXPECT_FLOAT_EQ(b.x_std[0], a.x_std[0]);
    EXPECT_FLOAT_EQ(b.charge, a.charge);
  }
  EXPECT_FLOAT_EQ(last.atoms.atoms(1).occ, 0.5f);
  EXPECT_FLOAT_EQ(last.atoms.atoms(4).occ, 1.0f);
  EXPECT_FLOAT_EQ(last.cell.lengths_std[1], first.cell.lengths_std[1]);
}

TEST(StructureWriters, CflAtomTableLayout) {
  sf::Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(2, atoms);
  atoms.atoms(1).label = lsu::fit_width("O1", 20);
  atoms.atoms(1).chem_symbol = "O ";
  atoms.atoms(2).label = lsu::fit_width("Fe12", 20);
  atoms.atoms(2).thermal_kind = "aniso";
  atoms.atoms(2).u_kind = "beta";
  const std::string name = scratch("table.cfl");
  ASSERT_EQ(runtime_units::open(70, name, {.status = "replace"}), 0);
  sf::Write_CFL_Atom_List(atoms, 70);
  atoms.atoms(1).label = lsu::fit_width("A234567890123", 20);
  sf::Write_CFL_Atom_List(atoms, 70);
  sf::Write_CFL_Atom_List(sf::Atom_List_Type{}, 70);
  runtime_units::close(70);
  const auto lines = file_text(name);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_TRUE(lines[0].starts_with("!      Atom  Type     x/a")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("Atom      O1  O ")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("# None" + std::string(36, ' '))) << lines[1];
  EXPECT_TRUE(lines[3].starts_with("Beta    0.00000       0.00000")) << lines[3];  // no cell: no converted comment line
  EXPECT_TRUE(lines[4].starts_with("!" + std::string(15, ' ') + "Atom")) << lines[4];
  EXPECT_TRUE(lines[5].starts_with("Atom    A234567890123  ")) << lines[5];
  EXPECT_EQ(lines[8], "!  No atoms ...");
}

TEST(StructureWriters, CifFormsAndColumns) {
  const Crystal rutile = read(fixture("rutile.cif"), "CIF");
  const std::string name = scratch("forms.cif");
  sf::Write_CIF_Structure(name, 2, "   ", rutile.cell, rutile.spg, rutile.atoms);
  auto lines = file_text(name);
  EXPECT_EQ(lines[0], std::string(66, '#'));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "data_?"), lines.end());
  const auto volume = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("_cell_volume"); });
  ASSERT_NE(volume, lines.end());
  EXPECT_EQ(volume->size(), 45u);
  const auto a = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("_cell_length_a"); });
  EXPECT_TRUE(a->substr(36).starts_with(" 4.5937")) << *a;  // the number starts in column 38
  EXPECT_EQ(lines.back().substr(0, 5), " O1  ");

  sf::Write_CIF_Structure(name, 1, " rut", rutile.cell, rutile.spg, rutile.atoms);
  lines = file_text(name);
  EXPECT_EQ(lines[0], "# PROCESSING SUMMARY (IUCr Office Use Only)");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "data_ rut"), lines.end());
  EXPECT_EQ(lines.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
  for (const std::string& l : lines)
    if (l.starts_with("_journal_") && l.ends_with("?") && l.find('#') == std::string::npos) {
      EXPECT_EQ(l.size(), 38u) << l;
    }

  sf::Write_CIF_Structure(name, 0, "rut", rutile.cell, rutile.spg, rutile.atoms);
  lines = file_text(name);
  EXPECT_EQ(lines[1], "###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
  const auto gt = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("_reflns_number_gt"); });
  ASSERT_NE(gt, lines.end());
  EXPECT_EQ(gt->find('#'), 40u);

  sf::Write_CIF_Profile_Header(name, 7);
  lines = file_text(name);
  EXPECT_EQ(lines[2], "_pd_block_id" + std::string(9, ' ') + "7");
  sf::Write_CIF_Profile_Header(name, 1000);
  EXPECT_EQ(file_text(name)[2], "_pd_block_id       ***");
  sf::Write_CIF_Profile_Header(name, 0);
  EXPECT_EQ(file_text(name)[2], "_pd_block_id      ?");
}

namespace {

std::string padded(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// The four character-set test lines that close the submission forms and the
// profile header.
const std::vector<std::string> character_set_block = {
    padded("# The following lines are used to test the character set of files sent by", 78),
    padded("# network email or other means. They are not part of the CIF data set.", 78),
    padded("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78),
    "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ "};

bool ends_with_character_set(const std::vector<std::string>& lines) {
  return lines.size() >= 4 && std::equal(character_set_block.begin(), character_set_block.end(), lines.end() - 4);
}

}  // namespace

// The profile header is the listed file, line for line, blanks included.
TEST(StructureWriters, CifProfileHeaderLines) {
  const std::string name = scratch("profile_lines.cif");
  for (const auto& [id, block] : std::vector<std::pair<int, std::string>>{
           {0, "_pd_block_id      ?"}, {-99, "_pd_block_id       -99"}, {-100, "_pd_block_id       ***"}}) {
    sf::Write_CIF_Profile_Header(name, id);
    std::vector<std::string> expected = {"data_profile",
                                         " ",
                                         block,
                                         " ",
                                         "loop_",
                                         "_pd_proc_point_id",
                                         padded("_pd_proc_2theta_corrected", 38) + "# one of ",
                                         padded("_pd_proc_energy_incident", 38) + "# these ",
                                         padded("_pd_proc_d_spacing", 38) + "# three",
                                         "_pd_proc_intensity_net",
                                         "_pd_calc_intensity_net ",
                                         "_pd_proc_ls_weight      ",
                                         "?     ?     ?     ?     ?     ?     ?",
                                         " "};
    expected.insert(expected.end(), character_set_block.begin(), character_set_block.end());
    EXPECT_EQ(file_text(name), expected) << id;
  }
}

// The fixed lines of the submission forms against their layout: the blocks
// each form has, the items only one form carries, the columns of the "?" and
// of the comments, the text fields, the loops and their rows, the separators
// and the closing character-set lines.
TEST(StructureWriters, CifSubmissionFormTemplate) {
  const Crystal rutile = read(fixture("rutile.cif"), "CIF");
  const std::string name = scratch("template.cif");
  std::vector<std::string> forms[3];
  for (int form : {0, 1, 2}) {
    sf::Write_CIF_Structure(name, form, "rut", rutile.cell, rutile.spg, rutile.atoms);
    forms[form] = file_text(name);
  }
  const std::string separator = "#" + std::string(77, '=');
  const std::vector<std::string> block_a = {std::string(78, '#'),
                                            "###    CIF submission form for molecular structure report (Acta Cryst. C)  ###",
                                            std::string(78, '#'), " ", separator, "data_global", separator, " "};
  ASSERT_GE(forms[0].size(), block_a.size());
  EXPECT_TRUE(std::equal(block_a.begin(), block_a.end(), forms[0].begin()));
  EXPECT_EQ(forms[0][8], "# PROCESSING SUMMARY (IUCr Office Use Only)");
  EXPECT_EQ(forms[1][0], "# PROCESSING SUMMARY (IUCr Office Use Only)");
  ASSERT_GE(forms[2].size(), 3u);
  EXPECT_EQ(forms[2][1], "###    CIF file from Lattix, contains only structural data    ###");
  EXPECT_EQ(forms[2][2], std::string(66, '#'));
  EXPECT_TRUE(ends_with_character_set(forms[0]));
  EXPECT_TRUE(ends_with_character_set(forms[1]));
  for (const std::string& l : forms[2]) EXPECT_EQ(l.find("character set"), std::string::npos) << l;

  // Items of one form only: the single-crystal ones of form 0, the powder (_pd_) ones of form 1.
  const auto item_names = [](const std::vector<std::string>& lines) {
    std::set<std::string> names;
    for (const std::string& l : lines) {
      const std::size_t start = l.find_first_not_of(' ');
      if (start != std::string::npos && l[start] == '_') names.insert(l.substr(start, l.find(' ', start) - start));
    }
    return names;
  };
  const std::set<std::string> in0 = item_names(forms[0]), in1 = item_names(forms[1]);
  std::set<std::string> all = in0;
  all.insert(in1.begin(), in1.end());
  for (const std::string& item : all) {
    bool single_crystal = false;
    for (const char* prefix : {"_cell_measurement_reflns_used", "_cell_measurement_theta_", "_exptl_crystal_",
                               "_diffrn_reflns_", "_diffrn_measured_fraction_", "_diffrn_standard", "_reflns_"})
      single_crystal |= item.starts_with(prefix);
    EXPECT_EQ(in0.count(item) && !in1.count(item), single_crystal) << item;
    EXPECT_EQ(in1.count(item) && !in0.count(item), item.starts_with("_pd_")) << item;
  }

  for (int form : {0, 1}) {
    SCOPED_TRACE("form " + std::to_string(form));
    const std::vector<std::string>& lines = forms[form];
    std::map<std::string, std::size_t> not_in_2_0_1;  // item -> column of its "#"
    int long_separators = 0;
    std::vector<std::string> sections;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const std::string item = l.substr(0, l.find(' '));
      // the "?" of a ?-item: column 35 for the chemical and powder items (but the scan method), else 38
      if (item.starts_with("_") && l.find('?') != std::string::npos &&
          l.find_first_not_of(' ', item.size()) == l.find('?')) {
        const bool at_35 = (item.starts_with("_chemical_") || item.starts_with("_pd_")) && item != "_pd_meas_scan_method";
        EXPECT_EQ(l.find('?') + 1, at_35 ? 35u : 38u) << l;
      }
      if (l.find("# Not in version 2.0.1") != std::string::npos && item.starts_with("_"))
        not_in_2_0_1[item] = l.find('#') + 1;
      // a comment carried on to the next lines keeps the column of its "#"
      if (l.starts_with(" ") && l.find('#') != std::string::npos && l.find_first_not_of(' ') == l.find('#')) {
        ASSERT_GT(i, 0u);
        EXPECT_EQ(l.find('#'), lines[i - 1].find('#')) << l;
      }
      if (l == "; ?" || l == ";  ?") {
        ASSERT_LT(i + 1, lines.size());
        EXPECT_EQ(lsu::trim(lines[i + 1]), ";") << i;
      }
      if (l.starts_with("#=")) {
        EXPECT_TRUE(l == separator || l == "#" + std::string(78, '=')) << l;
        if (l.size() == 79) {
          ++long_separators;
          EXPECT_TRUE(lines[i - 1].starts_with("_publ_requested_category")) << lines[i - 1];
        }
      }
      if (l.size() > 3 && l.starts_with("# ") && std::isdigit(static_cast<unsigned char>(l[2]))) sections.push_back(l);
    }
    EXPECT_EQ(long_separators, 1);
    std::map<std::string, std::size_t> marked = {{"_diffrn_detector_area_resol_mean", 42},
                                                 {"_refine_ls_R_factor_gt", 42},
                                                 {"_refine_ls_wR_factor_ref", 42},
                                                 {"_refine_ls_goodness_of_fit_ref", 42},
                                                 {"_refine_ls_shift/su_max", 42},
                                                 {"_refine_ls_shift/su_mean", 42}};
    if (form == 0)
      marked.insert({{"_diffrn_reflns_theta_full", 42},
                     {"_diffrn_measured_fraction_theta_max", 42},
                     {"_diffrn_measured_fraction_theta_full", 42},
                     {"_reflns_number_gt", 41},
                     {"_reflns_threshold_expression", 41}});
    EXPECT_EQ(not_in_2_0_1, marked);
    const std::vector<std::string> template_sections = {"# 1. SUBMISSION DETAILS", "# 3. TITLE AND AUTHOR LIST",
                                                        "# 4. TEXT",       "# 5. CHEMICAL DATA",
                                                        "# 7. EXPERIMENTAL DATA", "# 8. REFINEMENT DATA",
                                                        "# 10. MOLECULAR GEOMETRY"};
    auto next = sections.begin();  // in this order, among the sections the structure adds
    for (const std::string& section : template_sections) {
      next = std::find(next, sections.end(), section);
      EXPECT_NE(next, sections.end()) << section;
    }

    // Loops: first item, indentation, width of the item lines, items, row of "?".
    const auto row = [](int n, const char* lead, const char* gap) {
      std::string r = lead;
      for (int k = 0; k < n; ++k) r += (k ? gap : "") + std::string("?");
      return r;
    };
    const struct {
      const char* first;
      int indent;
      std::size_t width;
      int items;
      std::string row;
    } loops[] = {
        {"_atom_type_symbol", 4, 36, 6, "    ?    ?    ?    ?    ?      ?    "},
        {"_geom_bond_atom_site_label_1", 4, 34, 6, row(6, "    ", "   ")},
        {"_geom_contact_atom_site_label_1", 4, 36, 6, row(6, "    ", "   ")},
        {"_geom_angle_atom_site_label_1", 0, 30, 8, row(8, "", "   ")},
        {"_geom_torsion_atom_site_label_1", 0, 32, 10, row(10, "", "   ")},
        {"_geom_hbond_atom_site_label_D", 0, 30, 11, row(11, "", "   ")},
    };
    for (const auto& loop : loops) {
      const auto at = std::find(lines.begin(), lines.end(), padded(std::string(loop.indent, ' ') + loop.first, loop.width));
      ASSERT_NE(at, lines.end()) << loop.first;
      ASSERT_LT(at - lines.begin() + loop.items, static_cast<long>(lines.size()));
      EXPECT_EQ(*(at - 1), "loop_") << loop.first;
      for (int k = 0; k < loop.items; ++k) {
        const std::string& l = at[k];
        EXPECT_EQ(l.find_first_not_of(' '), static_cast<std::size_t>(loop.indent)) << l;
        if (l.find('#') == std::string::npos) {
          EXPECT_EQ(l.size(), loop.width) << l;
        }
      }
      EXPECT_EQ(at[loop.items], loop.row) << loop.first;
    }
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "?   ?   ?") != lines.end(), form == 0);  // standard reflections
    // the author loop with its row and text fields, and the text items whose field lines differ
    const std::vector<std::vector<std::string>> runs = {
        {"loop_", "    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address",
         padded("?", 36) + "#<--'Last name, first name' ", "; ?", ";", "; ?", ";"},
        {"_publ_section_synopsis", ";  ?", ";", "_publ_section_abstract", "; ?", ";" + std::string(10, ' '),
         "_publ_section_comment", "; ?", ";"},
        {padded("    _atom_type_scat_source", 36), padded("    _atom_type_scat_length_neutron", 41) + "# include if applicable",
         "    ?    ?    ?    ?    ?      ?    "}};
    for (const auto& run : runs)
      EXPECT_NE(std::search(lines.begin(), lines.end(), run.begin(), run.end()), lines.end()) << run[0];
  }
}

TEST(StructureWriters, CifIsReadByAnIndependentParser) {
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  const Crystal rutile = read(fixture("rutile.cif"), "CIF");
  // The powder form opens with the processing summary ahead of any data_ line,
  // as its layout is defined, which a strict parser refuses; forms 0 and 2 are checked.
  for (int form : {0, 2}) {
    const std::string name = scratch(("gemmi" + std::to_string(form) + ".cif").c_str());
    sf::Write_CIF_Structure(name, form, "rutile", rutile.cell, rutile.spg, rutile.atoms);
    const std::string check =
        "/usr/bin/python3 -c \"import gemmi,sys; d=gemmi.cif.read_file(sys.argv[1]); b=d.find_block('rutile'); "
        "s=gemmi.make_small_structure_from_block(b); "
        "assert abs(s.cell.a-4.5937)<1e-4 and len(s.sites)==2 and s.spacegroup_hm.replace(' ','')=='P42/mnm'\" " +
        name;
    EXPECT_EQ(std::system(check.c_str()), 0) << "form " << form;
  }
}

TEST(StructureWriters, ShelxInstructionLines) {
  const Crystal rutile = read(fixture("rutile.cif"), "CIF");
  const std::string name = scratch("job.ins");
  sf::Write_SHELX_Ins(name, 2, "rutile", 0.71073f, 2, rutile.cell, rutile.spg, rutile.atoms);
  sf::Write_SHELX_Ins(name, 2, "rutile", 0.71073f, 2, rutile.cell, rutile.spg, rutile.atoms);  // replaces the first
  EXPECT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  EXPECT_FALSE(runtime_units::unit_opened(61));  // the writer closes its file
  const auto lines = file_text(name);
  EXPECT_EQ(lines[0], "TITL rutile");
  EXPECT_EQ(lines[1], "CELL  0.71073   4.5937   4.5937   2.9587 90.000 90.000 90.000");
  EXPECT_EQ(lines[3], "LATT  1");
  EXPECT_EQ(lines[4].size(), 55u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FVAR 1.0"), lines.end());
  EXPECT_EQ(lines[lines.size() - 3], "O1    0    0.30480    0.30480    0.00000   10.25000");
  EXPECT_EQ(lines.back(), "END ");

  sf::Space_Group_Type off_origin = rutile.spg;
  off_origin.Centre_Kind = 0;
  sf::Write_SHELX_Ins(name, 2, "t", 1.0f, 1, rutile.cell, off_origin, rutile.atoms);
  EXPECT_EQ(file_text(name).size(), 4u);
}

// Whole instruction files for each job: the sigma line, the lattice value and
// its sign, the symmetry lines of the reduced set after the identity, the bare
// SFAC and UNIT lines, the job's lines, and the atom lines with the label cut
// to 4 characters and the fixed-occupancy code.
TEST(StructureWriters, ShelxInstructionFilesOfEachJob) {
  sf::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.5f, 90.0f}, cell, std::nullopt,
                                         latx_math_3d::vec3<float>{0.001f, 0.002f, 0.003f},
                                         latx_math_3d::vec3<float>{0.01f, 0.02f, 0.03f});
  sf::Atom_List_Type one, none;
  latx_atoms::Allocate_Atom_List(1, one);
  one.atoms(1).label = lsu::fit_width("Fe12345", 20);
  one.atoms(1).x = {0.1f, 0.2f, 0.3f};
  one.atoms(1).occ = 0.5f;
  const std::vector<std::string> head = {"TITL test", "CELL  0.71073   5.0000   6.0000   7.0000 90.000 100.500 90.000",
                                         "ZERR   4       0.0010  0.0020  0.0030  0.010  0.020  0.030"};
  const std::vector<std::string> refinement = {"L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2"};
  const std::string atom = "Fe12  0    0.10000    0.20000    0.30000   10.50000";
  const struct {
    const char* group;
    int job;
    const sf::Atom_List_Type& atoms;
    std::vector<std::string> rest;  // after ZERR
  } cases[] = {
      {"C c", 0, one, {"LATT -7", padded("SYMM X,-Y,Z+1/2", 55), "SFAC ", "UNIT ", "PATT ", "HKLF 4", "END "}},
      {"P -1", 1, one, {"LATT  1", "SFAC ", "UNIT ", "TREF ", "HKLF 4", "END "}},
      {"P 1", 2, one, {"LATT -1", "SFAC ", "UNIT ", "L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2", atom, "HKLF 4", "END "}},
      {"P 1", 2, none, {"LATT -1", "SFAC ", "UNIT ", "L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2", "HKLF 4", "END "}},
      {"P -1", 5, one, {"LATT  1", "SFAC ", "UNIT ", "HKLF 4", "END "}},
  };
  const std::string name = scratch("jobs.ins");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " job " + std::to_string(c.job));
    sf::Space_Group_Type spg;
    latx_crystallographic_symmetry::Set_SpaceGroup(c.group, spg);
    sf::Write_SHELX_Ins(name, c.job, "test   ", 0.71073f, 4, cell, spg, c.atoms);
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(file_text(name), expected);
  }
  // a centred group: its lattice value, and one SYMM line per operator of the reduced set but the identity
  for (const auto& [group, latt] : std::vector<std::pair<const char*, const char*>>{
           {"F m -3 m", "LATT  4"}, {"I -4 2 d", "LATT -2"}, {"R -3 c", "LATT  3"}, {"A m m 2", "LATT -5"},
           {"B b a b", "LATT  6"}}) {
    sf::Space_Group_Type spg;
    latx_crystallographic_symmetry::Set_SpaceGroup(group, spg);
    sf::Write_SHELX_Ins(name, 1, "t", 1.0f, 1, cell, spg, one);
    const auto lines = file_text(name);
    ASSERT_GT(lines.size(), 3u) << group;
    EXPECT_EQ(lines[3], latt) << group;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("SYMM "); }),
              spg.Num_Red_Ops - 1)
        << group;
  }
}

// One SHELX name to each atom, SHELX comparing names in any case: a label
// that repeats one met before (Ni, Ni of a published CIF) takes a number as a
// cut label taken by another does, where both were written as given and
// SHELX's readers refuse the file.
TEST(StructureWriters, ShelxAtomNamesAreOneToEachAtom) {
  const struct {
    std::vector<std::string> labels, elements, names;
  } cases[] = {
      {{"Ni", "Ni", "S", "S"}, {"Ni", "Ni", "S", "S"}, {"Ni", "Ni1", "S", "S1"}},
      {{"O1", "o1", "O11", "O1"}, {"O", "O", "O", "O"}, {"O1", "o12", "O11", "O13"}},
      {{"Fe12345", "Fe12", "1", "1"}, {"Fe", "Fe", "C", "C"}, {"Fe11", "Fe12", "C1", "C11"}},
  };
  for (const auto& c : cases) EXPECT_EQ(sf::SHELX_Atom_Names(c.labels, c.elements), c.names) << c.labels[0];
}

// The LATT and SYMM lines give the group of the setting, read by cctbx's
// SHELX reader, whatever its symbol's letter says: R on rhombohedral axes
// is primitive, and a centring SHELX has no number for (R -3 m on reverse
// axes, built from its generators) is written in full, where its LATT 1 and
// reduced operators lost the centring (a group of order 12 for 36).
TEST(StructureWriters, ShelxLattAndSymmGiveTheGroupOfTheSetting) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  const struct {
    const char* symbol;  // a symbol, or operators that generate the group, parted by ";"
    std::array<float, 6> cell;
  } cases[] = {
      {"R -3 m:R", {5, 5, 5, 70, 70, 70}}, {"R 3:R", {5, 5, 5, 70, 70, 70}},     {"R 3 c:R", {5, 5, 5, 70, 70, 70}},
      {"R -3 m", {5, 5, 13, 90, 90, 120}}, {"R 3 2", {5, 5, 13, 90, 90, 120}},   {"R -3 c", {5, 5, 13, 90, 90, 120}},
      {"-y,x-y,z;-x,-y,-z;y,x,-z;x+1/3,y+2/3,z+1/3", {5, 5, 13, 90, 90, 120}},
      {"-y,x-y,z;y,x,-z;x+1/3,y+2/3,z+1/3", {5, 5, 13, 90, 90, 120}},
      {"C 1 2/c 1", {9, 7, 8, 90, 110, 90}}, {"F d d 2", {8, 9, 10, 90, 90, 90}}, {"P 21 21 21", {6, 7, 8, 90, 90, 90}},
  };
  sf::Atom_List_Type none;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    sf::Cell_Type cell;
    latx_crystal_metrics::set_crystal_cell({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]}, cell);
    sf::Space_Group_Type spg;
    const std::string symbol = c.symbol;
    if (symbol.find(';') == std::string::npos) {
      latx_crystallographic_symmetry::Set_SpaceGroup(symbol, spg);
    } else {
      std::vector<std::string> generators;
      std::istringstream parts(symbol);
      for (std::string g; std::getline(parts, g, ';');) generators.push_back(g);
      latx_crystallographic_symmetry::Set_SpaceGroup("", spg, std::span<const std::string>(generators),
                                                     int(generators.size()), "GEN");
    }
    ASSERT_FALSE(latx_crystallographic_symmetry::err_symm);
    const std::string name = scratch("setting.ins");
    sf::Write_SHELX_Ins(name, 1, "setting", 0.71073f, 1, cell, spg, none);
    const std::string check = "symbol = '" + symbol + "'\n" + R"(import sys
from iotbx.shelx import crystal_symmetry_from_ins
from cctbx import sgtbx
g = crystal_symmetry_from_ins.extract_from(sys.argv[1]).space_group()
if ';' in symbol:
    want = sgtbx.space_group()
    for s in symbol.split(';'):
        want.expand_smx(sgtbx.rt_mx(s))
else:
    want = sgtbx.space_group_info(symbol).group()
assert g == want, (g.order_z(), want.order_z(), g.info())
)";
    EXPECT_EQ(suite_testing::python_check(check, name), "");
  }
}

// The structure CIF writes each atom's chemical occupancy, its stored one (m / M
// of its site times the factor of the occupancies times the chemical one)
// over the fraction m / M of its own site and over the factor, which the
// fullest site sets when it is full or more than full, the deviation
// likewise, whatever the first site holds: a La/Ca site on the mirror of
// P n m a with a third of it vacant (La 0.5, Ca 1/6), given first, where
// occupancies taken relative to the first site (the first two atoms sharing
// it) gave 0.75 and 0.25; the same atoms with every occupancy doubled, the
// factor 2; and fluorapatite in P 63/m, m/M typed to five decimals (1/6 as
// 0.16667, 1/3 as 0.33333), each site full within that precision, where F's
// 1.00002 set the factor and the others were written 0.99997 and 0.99998.
// A structure with no full site keeps its occupancies: the same atoms with
// every occupancy halved, and an atom alone on half its site, where the
// fullest site was made full (La 0.500, Pb 1.00000).
// gemmi reads the cell contents, the suite's reader the stored occupancies
// over the factor.
TEST(StructureWriters, CifOccupanciesAreChemicalOnesOfTheFullestSiteFull) {
  struct Site {
    const char *label, *symbol;
    float x, y, z, occ, occ_std;
    int mult;
  };
  const struct {
    const char* name;
    std::vector<Site> sites;
    std::vector<std::string> rows;  // occupancy texts
    const char* cell_contents;
    float factor;  // of the stored occupancies
    const char* group = "P n m a";
    std::array<float, 6> cell = {5.4f, 7.7f, 5.5f, 90.0f, 90.0f, 90.0f};
  } cases[] = {
      {"shared",
       {{"La", "La", 0.02f, 0.25f, 0.99f, 0.25f, 0.005f, 4},
        {"Ca", "Ca", 0.02f, 0.25f, 0.99f, 0.0833333f, 0.005f, 4},
        {"O1", "O", 0.1f, 0.2f, 0.3f, 1.0f, 0.0f, 8}},
       {"0.500(10)", "0.167(10)", "1.00000"},
       "{'La': 2, 'Ca': 0.6667, 'O': 8}",
       1.0f},
      {"doubled",
       {{"La", "La", 0.02f, 0.25f, 0.99f, 0.5f, 0.01f, 4},
        {"Ca", "Ca", 0.02f, 0.25f, 0.99f, 0.1666667f, 0.01f, 4},
        {"O1", "O", 0.1f, 0.2f, 0.3f, 2.0f, 0.0f, 8}},
       {"0.500(10)", "0.167(10)", "1.00000"},
       "{'La': 2, 'Ca': 0.6667, 'O': 8}",
       2.0f},
      {"halved",
       {{"La", "La", 0.02f, 0.25f, 0.99f, 0.125f, 0.0025f, 4},
        {"Ca", "Ca", 0.02f, 0.25f, 0.99f, 0.0416667f, 0.0025f, 4},
        {"O1", "O", 0.1f, 0.2f, 0.3f, 0.5f, 0.0f, 8}},
       {"0.250(5)", "0.083(5)", "0.50000"},
       "{'La': 1, 'Ca': 0.3333, 'O': 4}",
       1.0f},
      {"alone", {{"Pb", "Pb", 0.1879f, 0.25f, 0.167f, 0.25f, 0.0f, 4}}, {"0.50000"}, "{'Pb': 2}", 1.0f},
      {"apatite",  // m/M typed to five decimals
       {{"Ca1", "Ca", 0.33333f, 0.66667f, 0.001f, 0.33333f, 0.0f, 4},
        {"Ca2", "Ca", -0.00712f, 0.24227f, 0.25f, 0.5f, 0.0f, 6},
        {"P", "P", 0.36895f, 0.3985f, 0.25f, 0.5f, 0.0f, 6},
        {"O1", "O", 0.485f, 0.32725f, 0.25f, 0.5f, 0.0f, 6},
        {"O2", "O", 0.4667f, 0.58837f, 0.25f, 0.5f, 0.0f, 6},
        {"O3", "O", 0.25762f, 0.34175f, 0.07044f, 1.0f, 0.0f, 12},
        {"F", "F", 0.0f, 0.0f, 0.25f, 0.16667f, 0.0f, 2}},
       {"1.00000", "1.00000", "1.00000", "1.00000", "1.00000", "1.00000", "1.00000"},
       "{'Ca': 10, 'P': 6, 'O': 24, 'F': 2}",
       1.0f,
       "P 63/m",
       {9.3684f, 9.3684f, 6.8841f, 90.0f, 90.0f, 120.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Crystal w;
    latx_crystallographic_symmetry::Set_SpaceGroup(c.group, w.spg);
    latx_crystal_metrics::set_crystal_cell({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]},
                                           w.cell);
    latx_atoms::Allocate_Atom_List(static_cast<int>(c.sites.size()), w.atoms);
    for (std::size_t i = 0; i < c.sites.size(); ++i) {
      latx_atoms::Atom_Record_Type& a = w.atoms.atoms(static_cast<int>(i) + 1);
      const Site& s = c.sites[i];
      a.label = lsu::fit_width(s.label, 20);
      a.chem_symbol = lsu::fit_width(s.symbol, 2);
      a.scat_symbol = lsu::fit_width(s.symbol, 4);
      a.x = {s.x, s.y, s.z};
      a.occ = s.occ;
      a.occ_std = s.occ_std;
      a.site_mult = s.mult;
      a.biso = 0.5f;
    }
    const std::string name = scratch((std::string(c.name) + ".cif").c_str());
    sf::Write_CIF_Structure(name, 2, c.name, w.cell, w.spg, w.atoms);
    std::vector<std::string> written;
    bool in_loop = false;
    for (const std::string& l : file_text(name)) {
      if (l.starts_with("    _atom_site_type_symbol")) in_loop = true;
      else if (in_loop && !l.empty() && l[0] == ' ' && l.size() > 1 && l[1] != ' ') {
        std::istringstream words(l);
        std::string label, x, y, z, u, occ;
        words >> label >> x >> y >> z >> u >> occ;
        written.push_back(occ);
      } else if (in_loop) in_loop = false;
    }
    EXPECT_EQ(written, c.rows);
    const Crystal back = read(name, "CIF");
    ASSERT_EQ(back.atoms.natoms, w.atoms.natoms);
    for (int i = 1; i <= w.atoms.natoms; ++i)
      EXPECT_NEAR(back.atoms.atoms(i).occ * c.factor, w.atoms.atoms(i).occ, 5e-4) << i;
    if (!suite_testing::have_python_module("gemmi")) continue;
    const std::string check = std::string("import gemmi, sys\nwant = ") + c.cell_contents + R"(
s = gemmi.make_small_structure_from_block(gemmi.cif.read_file(sys.argv[1]).sole_block())
counts = {}
for site in s.get_all_unit_cell_sites():
    counts[site.element.name] = counts.get(site.element.name, 0) + site.occ
assert set(counts) == set(want) and all(abs(counts[k] - want[k]) < 2e-3 for k in want), counts
)";
    EXPECT_EQ(suite_testing::python_check(check, name), "");
  }
}
