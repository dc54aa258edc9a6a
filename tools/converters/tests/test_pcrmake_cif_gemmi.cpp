// pcrmake on CIF files that gemmi, an independent reader, reads too: the
// control file it writes, read back with the control-file reader, holds the
// cell, group, labels, species, positions, occupancies and displacements that
// gemmi reads; and a group that no symbol names in its setting is given by
// its operators, which qvrun reads as the group they form.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "control_reader.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace cm = control_model;
namespace lsu = latx_string_utilities;

// The published CIF files and the reader's script of the structure-file tests.
std::string structure_data(const std::string& name) { return std::string(STRUCTFILES_TEST_DATA) + "/" + name; }

int run_pcrmake(const std::string& cif, std::string& console) {
  suite_testing::in_scratch_dir here;
  int status = -1;
  runtime_system::execute_program_to_file(PCRMAKE_PROGRAM, {cif}, "console.txt", &status);
  console = suite_testing::read_file("console.txt");
  return status;
}

bool read_control_file(const std::string& path) {
  control_reader::Ask_Data_File = false;
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(1, path, options) != runtime_iostat::iostat_ok) return false;
  lsu::findfmt_error = 0;
  control_defaults::Reset_Control_Defaults();
  control_reader::Read_Control_File();
  runtime_units::close(1);
  for (int k = 0; k < lsu::findfmt_messages.nlines; ++k)
    ADD_FAILURE() << lsu::trim(lsu::findfmt_messages.lines[static_cast<std::size_t>(k)]);
  return lsu::findfmt_error == 0;
}

struct Site {
  std::string label, element;
  std::array<double, 3> x{};
  double occ = 0, u_iso = 0;
  int mult = 0, aniso = 0;
  std::array<double, 6> u{};
};

struct Reading {
  std::array<double, 6> cell{};
  int group = 0, operators = 0;
  std::vector<Site> sites;
};

bool gemmi_reading(const std::string& file, Reading& r) {
  const std::string out = suite_testing::scratch_file("gemmi_sites.txt");
  if (std::system(("/usr/bin/python3 " + structure_data("gemmi_sites.py") + " " + file + " > " + out + " 2>&1").c_str()) !=
      0) {
    ADD_FAILURE() << file << ": " << suite_testing::read_file(out);
    return false;
  }
  std::ifstream in(out);
  std::string word;
  in >> word;
  for (double& v : r.cell) in >> v;
  in >> word >> r.group >> r.operators;
  while (in >> word) {
    Site s;
    in >> s.label >> s.element >> s.x[0] >> s.x[1] >> s.x[2] >> s.occ >> s.mult >> s.u_iso >> s.aniso;
    for (double& v : s.u) in >> v;
    r.sites.push_back(s);
  }
  return true;
}

// The lengths of the reciprocal cell.
std::array<double, 3> reciprocal_lengths(const std::array<double, 6>& c) {
  const double d = M_PI / 180.0;
  const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d);
  const double v = c[0] * c[1] * c[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  return {c[1] * c[2] * std::sin(c[3] * d) / v, c[0] * c[2] * std::sin(c[4] * d) / v,
          c[0] * c[1] * std::sin(c[5] * d) / v};
}

// The files: labels sharing their first four characters, each with its own
// tensor; a structure of 56 sites with riding hydrogens; a global block with a
// disordered pair and half-occupied sites; a mineral whose anisotropic loop
// comes before its atom sites, with mixed Fe/Mg sites; and files that were
// refused or read as another group: a symbol without quotes (Pnma), the
// symbol of the reference setting alone, a monoclinic file whose comments
// name an orthorhombic symbol, six operators of P 63 m c that gemmi completes
// to the twelve of the group, a sum formula in parentheses, cell values on
// the lines after their items, the 192 operators of F m -3 m listed
// twice (each taken once), and a Hall symbol alone whose change of basis is
// an operator, '-P 2ybc (x-z,y,z)'.
TEST(PcrmakeAsGemmiReads, ControlFileHoldsTheStructureOfTheCif) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  for (const char* name :
       {"shared_label_prefix.cif", "real/cu3182sup1.cif", "real/thpp.cif", "real/grunerite_9000000.cif",
        "robustness/cif_hm_unquoted.cif", "robustness/cif_hm_ref_only.cif", "robustness/cif_commented_symbol.cif",
        "robustness/cif_six_of_twelve_operators.cif", "robustness/cif_formula_in_parentheses.cif",
        "robustness/cif_cell_on_next_lines.cif", "robustness/cif_operators_listed_twice.cif",
        "robustness/cif_hall_basis_operator.cif"}) {
    SCOPED_TRACE(name);
    const std::string base = fs::path(name).stem().string();
    fs::copy_file(structure_data(name), suite_testing::scratch_path() / (base + ".cif"),
                  fs::copy_options::overwrite_existing);
    Reading g;
    ASSERT_TRUE(gemmi_reading(structure_data(name), g));
    std::string console;
    ASSERT_EQ(run_pcrmake(base + ".cif", console), 0) << console;
    ASSERT_TRUE(read_control_file(suite_testing::scratch_file(base + ".pcr")));
    const cm::Phase_Type& phase = cm::Phases(1);
    EXPECT_EQ(phase.Space_Group.SG_Num, g.group);
    EXPECT_EQ(phase.Space_Group.Multiplicity, g.operators);
    for (int e = 1; e <= 6; ++e) EXPECT_NEAR(cm::Phase_Patterns(1, 1).Cell_Par(e), g.cell[e - 1], 1e-4);
    ASSERT_EQ(phase.Nat, static_cast<int>(g.sites.size()));
    const std::array<double, 3> r = reciprocal_lengths(g.cell);
    const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int i = 1; i <= phase.Nat; ++i) {
      const cm::Atom_Type& a = cm::Atoms(i);
      const Site& s = g.sites[static_cast<std::size_t>(i - 1)];
      SCOPED_TRACE(s.label);
      EXPECT_EQ(lsu::trim(a.Atom), s.label.substr(0, 6));
      EXPECT_EQ(lsu::trim(a.Typ), s.element);
      // the reader puts atoms less than 0.001 A apart on one site (C3 and N3 of thpp)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.Atom_Par(1 + k), s.x[k], 1e-4);
      EXPECT_NEAR(a.Atom_Par(5), s.occ * s.mult / g.operators, 1e-5);
      ASSERT_EQ(a.N_t, s.aniso ? 2 : 0);
      if (s.aniso) {
        for (int k = 0; k < 6; ++k)
          EXPECT_NEAR(a.Atom_Par(13 + k), 2 * M_PI * M_PI * r[pairs[k][0]] * r[pairs[k][1]] * s.u[k], 6e-6)
              << "beta " << k + 1;
      } else {
        const double b = 8 * M_PI * M_PI * s.u_iso;
        EXPECT_NEAR(a.Atom_Par(4), b < 0.005 ? 1.0 : b, 1e-4);
      }
    }
  }
}

// How the operators gave the group is said on the console: operators that
// do not form a group give the group they generate (the file was refused,
// "do not form a group"); operators listed twice are taken once, and the
// bound of a space group counts the distinct ones (the file was refused, "384
// (at most 192)").
TEST(PcrmakeAsGemmiReads, HowTheOperatorsGaveTheGroupIsSaid) {
  const struct {
    const char* fixture;
    const char* console;
    const char* symbol_line;
  } cases[] = {
      {"robustness/cif_six_of_twelve_operators.cif",
       " => x.cif: The 6 symmetry operators of the file do not form a group: the group they generate, P 63 m c of 12 "
       "operators, is used\n",
       "P 63 m c"},
      {"robustness/cif_operators_listed_twice.cif",
       " => x.cif: 192 of the 384 symmetry operators of the file repeat others (up to whole cells): each is taken "
       "once\n",
       "F m -3 m"},
      {"robustness/cif_hm_unquoted.cif", "", "P n m a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    fs::copy_file(structure_data(c.fixture), suite_testing::scratch_path() / "x.cif",
                  fs::copy_options::overwrite_existing);
    std::string console;
    ASSERT_EQ(run_pcrmake("x.cif", console), 0) << console;
    EXPECT_EQ(console, c.console);
    const std::string text = suite_testing::read_file(suite_testing::scratch_path() / "x.pcr");
    EXPECT_NE(text.find("\n" + lsu::fit_width(c.symbol_line, 25) + "<--Space group symbol\n"), std::string::npos)
        << text;
  }
}

// What the reading of a CIF did is said on the console, and only that: a
// symbol of another group than its operators form (P 1 21/c 1 named, the
// operators of P 1 21/n 1 listed) gives way to them, said as the calculator
// says it, where the control file got P 1 21/n 1 in silence; iodine on 2d of
// P -3 m 1 written 0.3333 0.6667, on its site within the rounding of its
// coordinates, is no atom near a site ("Two images of atom I1 0.000 A apart,
// closer than any bond" was said) and has the occupancy m/M of that site.
TEST(PcrmakeAsGemmiReads, TheConsoleSaysWhatTheReadingDidAndOnlyThat) {
  const struct {
    const char* what;
    std::string cif;
    const char* console;
    const char* symbol_line;
    const char* atom_line;
  } cases[] = {
      {"a symbol of another group than its operators",
       "data_x\n_cell_length_a 5.1\n_cell_length_b 6.2\n_cell_length_c 7.3\n_cell_angle_alpha 90\n"
       "_cell_angle_beta 97.5\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n"
       "_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x+1/2,y+1/2,-z+1/2'\n'-x,-y,-z'\n'x+1/2,-y+1/2,z+1/2'\nloop_\n"
       "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
       "Na1 0.1 0.2 0.3 0.01\n",
       " => x.cif: The symmetry operators of the file are not those of P 1 21/c 1, the group of its symbol: the group "
       "they form, P 1 21/n 1, is used\n",
       "P 1 21/n 1", "Na1    Na      0.10000  0.20000  0.30000  0.78957   1.00000"},
      {"an atom on its site as written",
       "data_x\n_cell_length_a 4.24\n_cell_length_b 4.24\n_cell_length_c 6.84\n_cell_angle_alpha 90\n"
       "_cell_angle_beta 90\n_cell_angle_gamma 120\n_symmetry_space_group_name_H-M 'P -3 m 1'\nloop_\n"
       "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
       "_atom_site_U_iso_or_equiv\nCd1 Cd 0 0 0 0.02\nI1 I 0.3333 0.6667 0.2500 0.02\n",
       "", "P -3 m 1", "I1     I       0.33330  0.66670  0.25000  1.57914   0.16667"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(suite_testing::scratch_path() / "x.cif") << c.cif;
    std::string console;
    ASSERT_EQ(run_pcrmake("x.cif", console), 0) << console;
    EXPECT_EQ(console, c.console);
    const std::string text = suite_testing::read_file(suite_testing::scratch_path() / "x.pcr");
    EXPECT_NE(text.find("\n" + lsu::fit_width(c.symbol_line, 25) + "<--Space group symbol\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("\n") + c.atom_line), std::string::npos) << text;
  }
}

// The space group of a file comes from its operator loop when its symbol is
// not one of the tables; operators that form a group of no setting of the
// tables (here a two-fold axis off the origin by an eighth of a) are written
// as the operator lines of the control file (Isy -1), which its reader takes
// as the group again.
TEST(PcrmakeAsGemmiReads, GroupFromTheOperatorsOrByTheOperatorLines) {
  const auto cif = [](const char* symbol, std::initializer_list<const char*> ops) {
    std::ofstream f(suite_testing::scratch_path() / "ops.cif");
    f << "data_ops\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 95\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M '"
      << symbol << "'\nloop_\n_symmetry_equiv_pos_as_xyz\n";
    for (const char* op : ops) f << "'" << op << "'\n";
    f << "\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_U_iso_or_equiv\nNa1 0.1 0.2 0.3 0.01\n";
  };
  std::string console;
  cif("P 1 21/a 1 (setting of the authors)", {"x,y,z", "-x+1/2,y+1/2,-z", "-x,-y,-z", "x+1/2,-y+1/2,z"});
  ASSERT_EQ(run_pcrmake("ops.cif", console), 0) << console;
  ASSERT_TRUE(read_control_file(suite_testing::scratch_file("ops.pcr")));
  EXPECT_EQ(lsu::trim(cm::Phases(1).SpG_Symbol), "P 1 21/a 1");
  EXPECT_EQ(cm::Phases(1).Isy, 0);
  EXPECT_EQ(cm::Phases(1).Space_Group.SG_Num, 14);

  fs::remove(suite_testing::scratch_path() / "ops.pcr");
  cif("X 1 2 1", {"x,y,z", "-x+1/4,y,-z"});
  ASSERT_EQ(run_pcrmake("ops.cif", console), 0) << console;
  EXPECT_EQ(console, "");
  const std::string text = suite_testing::read_file(suite_testing::scratch_path() / "ops.pcr");
  EXPECT_NE(text.find("\nSYMM x,y,z\nSYMM -x+1/4,y,-z\n"), std::string::npos) << text;
  ASSERT_TRUE(read_control_file(suite_testing::scratch_file("ops.pcr")));
  const cm::Phase_Type& phase = cm::Phases(1);
  EXPECT_EQ(phase.Isy, -1);
  ASSERT_EQ(phase.Space_Group.Multiplicity, 2);
  const auto& two = phase.Space_Group.SymOp(2);
  EXPECT_EQ(two.Rot_Mat, (latx_math_3d::mat3<int>{{-1, 0, 0, 0, 1, 0, 0, 0, -1}}));
  EXPECT_NEAR(two.Transl[0], 0.25f, 1e-6f);
  EXPECT_NEAR(two.Transl[2], 0.0f, 1e-6f);
}

// The reflection lines (h, k, l, multiplicity, 2theta, Icalc) and the site
// multiplicities of a qvrun listing.
struct Listing {
  std::vector<std::string> reflections, sites;
};

Listing listing_of(const fs::path& out) {
  Listing l;
  std::istringstream in(suite_testing::read_file(out));
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (line.find("No.  Code     H   K   L  Mult") != std::string::npos) {
      table = true;
      continue;
    }
    if (table && w.size() > 10)
      l.reflections.push_back(w[2] + " " + w[3] + " " + w[4] + " " + w[5] + " " + w[7] + " " + w[8]);
    else if (!table && w.size() == 11 &&
             (w[0] == "Pb1" || w[0] == "S1" || w[0].starts_with("O") || w[0].starts_with("Na")))
      l.sites.push_back(w[0] + " " + w[10]);
  }
  return l;
}

// The pattern calculated by qvrun (Job 2) from a control file that pcrmake
// wrote, over the range of a data file written beside it.
Listing calculated_listing(const std::string& code) {
  const fs::path pcr = suite_testing::scratch_path() / (code + ".pcr");
  std::string text = suite_testing::read_file(pcr);
  const std::size_t job = text.find("!Job");
  if (job == std::string::npos) {
    ADD_FAILURE() << text;
    return {};
  }
  const std::size_t values = text.find('\n', job) + 1;
  EXPECT_EQ(text.substr(values, 4), "   0");
  text[values + 3] = '2';
  std::ofstream(pcr) << text;
  std::ofstream(suite_testing::scratch_path() / (code + ".dat")) << "   10.0 0.05 120.0\n";
  suite_testing::in_scratch_dir here;
  int status = -1;
  runtime_system::execute_program_to_file(QVRUN_PROGRAM, {code}, "qvrun.log", &status);
  EXPECT_EQ(status, 0) << suite_testing::read_file("qvrun.log");
  return listing_of(suite_testing::scratch_path() / (code + ".out"));
}

// PbSO4 in P n m a, and in the same group with its origin moved by
// (1/8, 1/8, 1/8) and the atoms with it: the moved group is no setting of the
// tables, pcrmake gives it by its operators, and qvrun, calculating the
// pattern of both control files, lists the same reflections with the same
// multiplicities and intensities and the same site multiplicities.
TEST(PcrmakeAsGemmiReads, GroupByOperatorsGivesThePatternOfTheTabulatedGroup) {
  // P n m a's operators as gemmi gives them, and conjugated by the shift s = (1/8, 1/8, 1/8): x -> R(x - s) + t + s
  const std::vector<std::string> tabulated{"x,y,z",          "-x+1/2,-y,z+1/2", "x+1/2,-y+1/2,-z+1/2", "-x,y+1/2,-z",
                                           "-x,-y,-z",       "x+1/2,y,-z+1/2",  "-x+1/2,y+1/2,z+1/2",  "x,-y+1/2,z"};
  const std::vector<std::string> moved{"x,y,z",           "-x+3/4,-y+1/4,z+1/2", "x+1/2,-y+3/4,-z+3/4", "-x+1/4,y+1/2,-z+1/4",
                                       "-x+1/4,-y+1/4,-z+1/4", "x+1/2,y,-z+3/4", "-x+3/4,y+1/2,z+1/2",  "x,-y+3/4,z"};
  const double sites[5][3] = {{0.188, 0.25, 0.167}, {0.437, 0.25, 0.685}, {0.595, 0.25, 0.908}, {0.319, 0.25, 0.051},
                              {0.418, 0.027, 0.810}};
  const char* labels[5] = {"Pb1", "S1", "O1", "O2", "O3"};
  const auto write = [&](const std::string& code, const std::vector<std::string>& ops, double shift) {
    std::ofstream f(suite_testing::scratch_path() / (code + ".cif"));
    f << "data_" << code << "\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n"
      << "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      << "_symmetry_space_group_name_H-M 'P n m a'\nloop_\n_symmetry_equiv_pos_as_xyz\n";
    for (const std::string& op : ops) f << "'" << op << "'\n";
    f << "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n";
    for (int a = 0; a < 5; ++a) {
      f << labels[a] << " " << std::string(labels[a]).substr(0, labels[a][1] == 'b' ? 2 : 1);
      for (double x : sites[a]) f << " " << std::fmod(x + shift, 1.0);
      f << " 1.0\n";
    }
  };
  Listing listings[2];
  const char* codes[2] = {"tabulated", "moved"};
  write(codes[0], tabulated, 0.0);
  write(codes[1], moved, 0.125);
  for (int c = 0; c < 2; ++c) {
    std::string console;
    ASSERT_EQ(run_pcrmake(std::string(codes[c]) + ".cif", console), 0) << console;
    const fs::path pcr = suite_testing::scratch_path() / (std::string(codes[c]) + ".pcr");
    std::string text = suite_testing::read_file(pcr);
    if (c == 1) {
      EXPECT_NE(text.find("  -1   0   0          0.000"), std::string::npos) << text;  // Isy -1
      for (const std::string& op : moved) EXPECT_NE(text.find("\nSYMM " + op + "\n"), std::string::npos) << op;
    }
    // a calculated pattern (Job 2) over the range of the data file
    const std::size_t job = text.find("!Job");
    ASSERT_NE(job, std::string::npos);
    const std::size_t values = text.find('\n', job) + 1;
    ASSERT_EQ(text.substr(values, 4), "   0");
    text[values + 3] = '2';
    std::ofstream(pcr) << text;
    std::ofstream(suite_testing::scratch_path() / (std::string(codes[c]) + ".dat")) << "   10.0 0.05 120.0\n";
    suite_testing::in_scratch_dir here;
    int status = -1;
    runtime_system::execute_program_to_file(QVRUN_PROGRAM, {codes[c]}, "qvrun.log", &status);
    ASSERT_EQ(status, 0) << suite_testing::read_file("qvrun.log");
    listings[c] = listing_of(suite_testing::scratch_path() / (std::string(codes[c]) + ".out"));
  }
  EXPECT_GT(listings[0].reflections.size(), 200u);
  EXPECT_EQ(listings[1].reflections, listings[0].reflections);
  EXPECT_EQ(listings[0].sites, (std::vector<std::string>{"Pb1 4", "S1 4", "O1 4", "O2 4", "O3 8"}));
  EXPECT_EQ(listings[1].sites, listings[0].sites);
}

// One operator: its rotation and its translation reduced into [0, 1).
struct Operator {
  latx_math_3d::mat3<int> rotation{};
  std::array<double, 3> translation{};
};

bool same_operator(const Operator& a, const Operator& b, double tolerance) {
  if (a.rotation != b.rotation) return false;
  for (int k = 0; k < 3; ++k) {
    const double d = a.translation[k] - b.translation[k];
    if (std::abs(d - std::round(d)) > tolerance) return false;
  }
  return true;
}

// Each operator of one list is one of the other, and the lists have the same length.
void expect_same_operators(const std::vector<Operator>& got, const std::vector<Operator>& expected, double tolerance) {
  EXPECT_EQ(got.size(), expected.size());
  for (const Operator& e : expected) {
    const auto n = std::count_if(got.begin(), got.end(), [&](const Operator& g) { return same_operator(g, e, tolerance); });
    EXPECT_EQ(n, 1) << "operator with translation " << e.translation[0] << " " << e.translation[1] << " "
                    << e.translation[2];
  }
}

Operator operator_of(const std::string& text) {
  Operator op;
  latx_math_3d::vec3<float> t{};
  latx_crystallographic_symmetry::read_xsym(text, 1, op.rotation, &t);
  EXPECT_FALSE(latx_crystallographic_symmetry::err_symm) << text;
  for (int k = 0; k < 3; ++k) op.translation[k] = t[k] - std::floor(t[k]);
  return op;
}

// A group whose centring no lattice letter names (a translation of a third
// along c alone, of -x,-y,z+1/3 twice), which a control file cannot give, is
// refused, where the operator lines of its reduced set were written under
// "Z" and read as the group without its centring; and operators of no crystal
// lattice in the cell (-x,-y,z+1/5 twice: 2/5 of c) are refused naming the
// operator, where the group of 10 was said to be used and a file of two
// operators written. No control file is written.
TEST(PcrmakeAsGemmiReads, GroupsThatNoControlFileHoldsAreRefused) {
  const struct {
    const char* screw;
    const char* console;
  } cases[] = {
      {"-x,-y,z+1/3",
       "ops.cif: The centring translations of its group (x,y,z+2/3, x,y,z+1/3) are of no lattice letter P, A, B, C, "
       "I, R or F, by which a control file gives a centring: no control file holds the group\n"},
      {"-x,-y,z+1/5",
       "ops.cif: => The symmetry operator '-x,-y,z+1/5' repeated 2 times translates by (0,0,2/5), no translation of "
       "a crystal lattice in this cell (whole twelfths of its edges): it is an operator of no crystallographic space "
       "group\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(suite_testing::scratch_path() / "ops.cif")
        << "data_ops\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 9\nloop_\n_symmetry_equiv_pos_as_xyz\n"
           "'x,y,z'\n'"
        << c.screw << "'\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                      "_atom_site_U_iso_or_equiv\nNa1 0.1 0.2 0.3 0.01\n";
    std::string console;
    EXPECT_EQ(run_pcrmake("ops.cif", console), 1) << console;
    EXPECT_NE(console.find(c.console), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "ops.pcr")) << c.screw;
  }
}

// The Hall symbols that cctbx writes for origin choice 1 of the d-glide
// groups, their change of basis moving the origin by eighths, were refused
// ("no ... translation in twelfths"): a CIF that gives its group by one gives
// a control file of the group's symbol, which the control-file reader builds
// with the operators of the Hall symbol (those of cctbx, as the symmetry
// tests check them).
TEST(PcrmakeAsGemmiReads, HallSymbolsOfOriginChoiceOneGiveTheirGroup) {
  const struct {
    const char* hall;
    const char* symbol;
    int number, order;
  } cases[] = {{"-F 4vw 2vw 3 (x+1/8,y+1/8,z+1/8)", "F d -3 m:1", 227, 192},
               {"-I 4ad (x,y+1/4,z+1/8)", "I 41/a:1", 88, 16},
               {"-F 2uv 2vw 3 (x+1/8,y+1/8,z+1/8)", "F d -3:1", 203, 96},
               {"-F 4ud 2vw 3 (x-1/8,y-1/8,z-1/8)", "F d -3 c:1", 228, 192},
               {"-F 2uv 2vw (x+1/8,y+1/8,z+1/8)", "F d d d:1", 70, 32},
               {"-I 4bd 2 (x+1/2,y+1/4,z+1/8)", "I 41/a m d:1", 141, 32},
               {"-I 4bd 2c (x+1/2,y+1/4,z-3/8)", "I 41/a c d:1", 142, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hall);
    fs::remove(suite_testing::scratch_path() / "hall.pcr");
    std::ofstream(suite_testing::scratch_path() / "hall.cif")
        << "data_hall\n_cell_length_a 8\n_cell_length_b 8\n_cell_length_c 8\n_symmetry_space_group_name_Hall '"
        << c.hall << "'\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                     "Na1 0.1 0.2 0.3\n";
    std::string console;
    ASSERT_EQ(run_pcrmake("hall.cif", console), 0) << console;
    ASSERT_TRUE(read_control_file(suite_testing::scratch_file("hall.pcr")));
    const auto& group = cm::Phases(1).Space_Group;
    EXPECT_EQ(lsu::trim(cm::Phases(1).SpG_Symbol), c.symbol);
    EXPECT_EQ(group.SG_Num, c.number);
    latx_crystallographic_symmetry::Space_Group_Type hall;
    latx_crystallographic_symmetry::Set_SpaceGroup(c.hall, hall);
    ASSERT_EQ(hall.Multiplicity, c.order);
    const auto operators = [](const latx_crystallographic_symmetry::Space_Group_Type& g) {
      std::vector<Operator> ops;
      for (int k = 1; k <= g.Multiplicity; ++k) {
        const auto& op = g.SymOp(k);
        ops.push_back({op.Rot_Mat, {op.Transl[0] - std::floor(op.Transl[0]), op.Transl[1] - std::floor(op.Transl[1]),
                                    op.Transl[2] - std::floor(op.Transl[2])}});
      }
      return ops;
    };
    expect_same_operators(operators(group), operators(hall), 1e-5);
  }
}

// An atom 0.029 A off the mirror of C 1 2/m 1 that the file gives it (site
// symmetry order 2, multiplicity 4, occupancy 1) was written as a general
// atom of occupancy 1, two full atoms 0.057 A apart: it is written on that
// site with the occupancy m/M = 0.5, said, and qvrun gives it the
// multiplicity 4.
TEST(PcrmakeAsGemmiReads, AnAtomOffTheSiteTheFileGivesItIsWrittenThere) {
  fs::copy_file(structure_data("robustness/cif_atom_off_its_mirror.cif"), suite_testing::scratch_path() / "c2m.cif",
                fs::copy_options::overwrite_existing);
  std::string console;
  ASSERT_EQ(run_pcrmake("c2m.cif", console), 0) << console;
  EXPECT_EQ(console, " => c2m.cif: The file gives atom C33A the site of _atom_site_symmetry_multiplicity 4, which its "
                     "images 0.057 A apart share: it is taken on that site, moving by 0.029 A\n");
  ASSERT_TRUE(read_control_file(suite_testing::scratch_file("c2m.pcr")));
  const cm::Atom_Type& c33a = cm::Atoms(4);
  ASSERT_EQ(lsu::trim(c33a.Atom), "C33A");
  EXPECT_FLOAT_EQ(c33a.Atom_Par(2), 0.0f);
  EXPECT_FLOAT_EQ(c33a.Atom_Par(5), 0.5f);
  calculated_listing("c2m");
  std::istringstream out(suite_testing::read_file(suite_testing::scratch_path() / "c2m.out"));
  std::string multiplicity;
  for (std::string line; std::getline(out, line) && multiplicity.empty();)
    if (line.starts_with(" C33A ")) multiplicity = line.substr(line.find_last_not_of(' ') - 1);
  EXPECT_EQ(multiplicity, " 4");
}

// A group as cctbx moves it: its operators, and a point of each Wyckoff
// position before and after the move, with its multiplicity.
struct MovedGroup {
  int order = 0;
  std::vector<std::string> operators;
  struct Point {
    std::array<double, 3> before{}, after{};
    int multiplicity = 0;
  };
  std::vector<Point> points;
};

bool cctbx_moved_group(const std::string& symbol, const std::string& shift, MovedGroup& g) {
  const std::string out = suite_testing::scratch_file("moved_group.txt");
  const std::string command = "/usr/bin/python3 " + std::string(SUITE_TEST_DATA) + "/shifted_group.py '" + symbol +
                              "' '" + shift + "' > " + out + " 2>&1";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << symbol << ": " << suite_testing::read_file(out);
    return false;
  }
  std::ifstream in(out);
  for (std::string word; in >> word;) {
    if (word == "order") {
      in >> g.order;
    } else if (word == "op") {
      g.operators.emplace_back();
      in >> g.operators.back();
    } else if (word == "site") {
      MovedGroup::Point p;
      for (double& v : p.before) in >> v;
      for (double& v : p.after) in >> v;
      in >> p.multiplicity;
      g.points.push_back(p);
    }
  }
  return g.order > 0 && static_cast<int>(g.operators.size()) == g.order;
}

// The operators that tabulon lists (WRITE_SYM_OP) for the group of a CIF that
// it reads (READ_CIF), from the matrices of the listing, whose translations
// have three decimals.
std::vector<Operator> tabulon_operators(const std::string& file, const char* keyword = "READ_CIF") {
  suite_testing::in_scratch_dir here;
  std::ofstream("tabulon.cfl") << keyword << " " << file << "\nWRITE_SYM_OP\n";
  std::ofstream("typed.txt");
  const std::string command = "env HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) +
                              " tabulon.cfl < typed.txt > screen.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << suite_testing::read_file("screen.txt");
  std::vector<Operator> ops;
  std::istringstream in(suite_testing::read_file("tabulon.log"));
  for (std::string line; std::getline(in, line);) {
    const std::size_t p = line.find("* Matrix (r+t):");
    if (p == std::string::npos) continue;
    std::istringstream values(line.substr(p + 15));
    Operator op;
    for (int i = 1; i <= 3; ++i) {
      double r[3], t;
      values >> r[0] >> r[1] >> r[2] >> t;
      for (int j = 1; j <= 3; ++j) op.rotation(i, j) = static_cast<int>(std::lround(r[j - 1]));
      op.translation[i - 1] = t - std::floor(t);
    }
    ops.push_back(op);
  }
  return ops;
}

// A group of each crystal family, with and without centring and inversion,
// its origin moved by (1/8, 1/5, 1/3) as cctbx moves it: the translations of
// its operators are then no multiples of 1/12 (a three-fold axis -y+13/40,
// x-y+11/40,z). A CIF that gives the moved group by its operators alone, with
// a point of each Wyckoff position moved too, reads in pcrmake and in tabulon
// as cctbx's moved group, operator for operator; the control file of pcrmake
// gives it by its operator lines, and qvrun, calculating the patterns of that
// file and of the file of the tabulated group, lists cctbx's multiplicity for
// every site and the same reflections.
TEST(PcrmakeAsGemmiReads, GroupsWithTheirOriginMovedReadAsCctbxMovesThem) {
  if (!suite_testing::have_python_module("cctbx")) GTEST_SKIP() << "python3-cctbx absent";
  const struct {
    const char* symbol;
    const char* cell;
  } cases[] = {
      {"P 1", "5 6 7 80 85 95"},
      {"C 2/c", "9 6 7 90 105 90"},
      {"P n m a", "8.48 5.398 6.958 90 90 90"},
      {"I 41/a:1", "5 5 11 90 90 90"},
      {"P 3", "5 5 7 90 90 120"},
      {"P 31 2 1", "5 5 7 90 90 120"},
      {"R -3 m:H", "5 5 14 90 90 120"},
      {"P 6/m m m", "5 5 7 90 90 120"},
      {"F d -3 m:2", "8 8 8 90 90 90"},
  };
  const std::string shift = "x+1/8,y+1/5,z+1/3";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    MovedGroup g;
    ASSERT_TRUE(cctbx_moved_group(c.symbol, shift, g));
    std::vector<Operator> expected;
    for (const std::string& text : g.operators) expected.push_back(operator_of(text));
    // the tabulated group by its symbol, the moved one by its operators alone
    const auto write = [&](const std::string& code, bool moved) {
      std::ofstream f(suite_testing::scratch_path() / (code + ".cif"));
      std::istringstream cell(c.cell);
      f << "data_" << code << "\n";
      for (const char* item : {"length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"}) {
        std::string v;
        cell >> v;
        f << "_cell_" << item << " " << v << "\n";
      }
      if (moved) {
        f << "loop_\n_symmetry_equiv_pos_as_xyz\n";
        for (const std::string& op : g.operators) f << "'" << op << "'\n";
      } else {
        f << "_symmetry_space_group_name_H-M '" << c.symbol << "'\n";
      }
      f << "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
           "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n";
      f.precision(8);
      for (std::size_t k = 0; k < g.points.size(); ++k) {
        const std::array<double, 3>& x = moved ? g.points[k].after : g.points[k].before;
        f << "Na" << k + 1 << " Na " << std::fixed << x[0] << " " << x[1] << " " << x[2] << " 0.01\n";
      }
    };
    write("tabulated", false);
    write("moved", true);
    std::string console;
    for (const char* code : {"tabulated", "moved"}) {
      fs::remove(suite_testing::scratch_path() / (std::string(code) + ".pcr"));
      ASSERT_EQ(run_pcrmake(std::string(code) + ".cif", console), 0) << code << ": " << console;
    }

    // the group pcrmake reads, as its control file gives it
    ASSERT_TRUE(read_control_file(suite_testing::scratch_file("moved.pcr")));
    const cm::Phase_Type& phase = cm::Phases(1);
    EXPECT_EQ(phase.Isy, g.order == 1 ? 0 : -1);
    ASSERT_EQ(phase.Space_Group.Multiplicity, g.order);
    std::vector<Operator> read;
    for (int k = 1; k <= phase.Space_Group.Multiplicity; ++k) {
      const auto& op = phase.Space_Group.SymOp(k);
      read.push_back({op.Rot_Mat, {op.Transl[0] - std::floor(op.Transl[0]), op.Transl[1] - std::floor(op.Transl[1]),
                                   op.Transl[2] - std::floor(op.Transl[2])}});
    }
    expect_same_operators(read, expected, 2.0e-5);
    expect_same_operators(tabulon_operators("moved.cif"), expected, 6.0e-4);
    // tabulon and pcrmake read the operator lines of that control file as
    // qvrun does (they refused its symbol, a lattice letter alone)
    expect_same_operators(tabulon_operators("moved.pcr", "READ_PCR"), expected, 6.0e-4);
    {
      // listed under the symbol the control file gives it
      const std::string control = suite_testing::read_file(suite_testing::scratch_file("moved.pcr"));
      const std::size_t mark = control.find("<--Space group symbol");
      ASSERT_NE(mark, std::string::npos);
      const std::size_t start = control.rfind('\n', mark) + 1;
      const std::string symbol = lsu::trim(control.substr(start, mark - start));
      EXPECT_NE(suite_testing::read_file(suite_testing::scratch_file("tabulon.log")).find("  > Space group : " + symbol),
                std::string::npos);
      // operator lines that form no group: the run fails and keeps no structure file of no cell
      if (g.order > 1) {
        suite_testing::in_scratch_dir here;
        std::string broken = control;
        const std::size_t last = broken.rfind("\nSYMM ");
        ASSERT_NE(last, std::string::npos);
        broken.replace(last + 6, broken.find('\n', last + 1) - last - 6, "x+1/5,y,z");
        std::ofstream("broken.pcr") << broken;
        std::ofstream("broken.cfl") << "READ_PCR broken.pcr\nCREATE_CFL\n";
        std::ofstream("typed.txt");
        fs::remove("broken_PCR.CFL");
        const std::string command = "env HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) +
                                    " broken.cfl < typed.txt > screen.txt 2>&1";
        EXPECT_NE(std::system(command.c_str()), 0) << suite_testing::read_file("screen.txt");
        EXPECT_NE(suite_testing::read_file("screen.txt").find("No structure read from broken.pcr"), std::string::npos);
        EXPECT_FALSE(fs::exists("broken_PCR.CFL"));
      }
    }
    std::ofstream(suite_testing::scratch_path() / "again.buf") << "moved.pcr\n";
    fs::remove(suite_testing::scratch_path() / "again.pcr");
    ASSERT_EQ(run_pcrmake("again.buf", console), 0) << console;
    ASSERT_TRUE(read_control_file(suite_testing::scratch_file("again.pcr")));
    EXPECT_EQ(cm::Phases(1).Isy, g.order == 1 ? 0 : -1);
    std::vector<Operator> again;
    for (int k = 1; k <= cm::Phases(1).Space_Group.Multiplicity; ++k) {
      const auto& op = cm::Phases(1).Space_Group.SymOp(k);
      again.push_back({op.Rot_Mat, {op.Transl[0] - std::floor(op.Transl[0]), op.Transl[1] - std::floor(op.Transl[1]),
                                    op.Transl[2] - std::floor(op.Transl[2])}});
    }
    expect_same_operators(again, expected, 2.0e-5);

    // the site multiplicities and the pattern of both control files
    const Listing tabulated = calculated_listing("tabulated"), moved = calculated_listing("moved");
    std::vector<std::string> sites;
    for (std::size_t k = 0; k < g.points.size(); ++k)
      sites.push_back("Na" + std::to_string(k + 1) + " " + std::to_string(g.points[k].multiplicity));
    EXPECT_EQ(tabulated.sites, sites);
    EXPECT_EQ(moved.sites, sites);
    // the coordinates that the control files hold, in five decimals, are
    // rounded differently in the two settings (0.62503 for 0.2917 + 1/3)
    const auto lines = [](const Listing& l) {
      std::vector<std::pair<std::string, double>> r;
      for (const std::string& line : l.reflections) {
        std::istringstream in(line);
        int h, k, m, multiplicity;
        double angle, intensity;
        if (in >> h >> k >> m >> multiplicity >> angle >> intensity)
          r.emplace_back(line.substr(0, line.rfind(' ')), intensity);
      }
      return r;
    };
    const auto a = lines(moved), b = lines(tabulated);
    EXPECT_GT(b.size(), 20u);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
      ASSERT_EQ(a[k].first, b[k].first);
      EXPECT_NEAR(a[k].second, b[k].second, 0.2 + 1.0e-3 * b[k].second) << a[k].first;
    }
  }
}

}  // namespace
