// The run set-up of the PbSO4 example: its mass and density against the
// published values, the site multiplicities against the library, the stops on
// bad input and the calculation modes of the patterns.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "control_model.h"
#include "control_reader.h"
#include "control_writer.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "run_control.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_setup.h"
#include "setup_internal.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace cm = control_model;
namespace lsu = latx_string_utilities;

namespace {

const std::string Examples = std::string(SUITE_EXAMPLES) + "/pbso4/";

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test in its scratch directory with the PbSO4 example copied there.
class Run_Setup : public testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace();
    for (const char* name : {"pbso4.pcr", "PBSO4.CWN"})
      std::filesystem::copy_file(Examples + name, name, std::filesystem::copy_options::overwrite_existing);
    control_reader::Ask_Data_File = false;
    lsu::findfmt_error = 0;
    lsu::assign_text(run_files::codfil, "pbso4");
  }
  void TearDown() override {
    runtime_units::close_all_units();
    scratch_.reset();
  }
  // Reads the control file, with an edit of its text when given.
  static void read_control(std::optional<std::pair<std::string, std::string>> edit = std::nullopt) {
    if (edit) {
      std::string text = read_file("pbso4.pcr");
      const std::size_t at = text.find(edit->first);
      ASSERT_NE(at, std::string::npos) << edit->first;
      text.replace(at, edit->first.size(), edit->second);
      std::ofstream("pbso4.pcr", std::ios::binary) << text;
    }
    runtime_units::open(1, "pbso4.pcr", {.status = "old", .action = "read"});
    control_reader::Read_Control_File();
    runtime_units::close(1);
    ASSERT_EQ(lsu::findfmt_error, 0);
  }
  // Runs the set-up with the listing and summary files open; the listing text.
  static std::string set_up() {
    runtime_units::open(7, "pbso4.out", {.status = "replace", .action = "write"});
    runtime_units::open(8, "pbso4.sum", {.status = "replace", .action = "write"});
    run_setup::Preliminary_Calculations();
    runtime_units::close(7);
    runtime_units::close(8);
    return read_file("pbso4.out");
  }

 private:
  std::optional<suite_testing::in_scratch_dir> scratch_;
};

}  // namespace

TEST_F(Run_Setup, PbSO4MassDensityAndMultiplicities) {
  read_control();
  const std::string listing = set_up();
  // Z = 4 formula units of M = 303.26 g/mol in V = 318.5 A^3: 6.32 g/cm3
  float mass = 0.0f, atz = 0.0f;
  run_setup::Calc_Phase_Mass(1, mass, atz);
  EXPECT_NEAR(mass, 4.0f * 303.26f, 0.5f);
  const float volume = cm::Cells.Phase_Cell(1).volume;
  EXPECT_NEAR(volume, 318.5f, 0.2f);
  EXPECT_NEAR(mass * 1.66058f / volume, 6.32f, 0.01f);
  EXPECT_NE(listing.find(" => The density (volumic mass) of the compound is:    6.32"), std::string::npos) << listing;
  EXPECT_NE(read_file("pbso4.sum").find(" => The density (volumic mass) of phase 1 is:    6.32"), std::string::npos);
  // the multiplicities are the library's: Pb, S, O1, O2 on the mirror (4c), O3 general (8d)
  const auto& group = cm::Phases(1).Space_Group;
  for (int k = 1; k <= 5; ++k) {
    const cm::Atom_Type& a = cm::Atoms(k);
    EXPECT_EQ(run_setup::Mult(k),
              latx_crystallographic_symmetry::get_multip_pos({a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}, group))
        << k;
    EXPECT_EQ(run_setup::Mult(k), k == 5 ? 8 : 4) << k;
  }
  EXPECT_NE(listing.find(" -> The multiplicity of the general position is:   8"), std::string::npos);
  EXPECT_NE(listing.find(" => Data read from GSAS file for pattern:  1"), std::string::npos);
  EXPECT_EQ(cm::Patterns(1).NPTS, 2919);
  EXPECT_NE(listing.find(" => No optimization for routine tasks"), std::string::npos);
}

// The content of the cell, the density and ATZ take the fullest site as full,
// the atoms at one position summed, whatever the order of the atoms and the
// factor common to the occupancies; the listing names that site and says the
// factor when every site is full, or that sites are partly occupied. PbSO4
// as given, every occupancy doubled (where each atom's own site read 8 Pb,
// 8 S and 32 O, 12.649 g/cm3, under "mutiplying m/M by 2.0000") or halved,
// its atoms reversed, its lead half occupied listed first or last, and its
// lead on a site shared with barium.
TEST_F(Run_Setup, CellContentsTakeTheFullestSiteAsFullInAnyOrder) {
  std::string text = read_file("pbso4.pcr");
  const std::size_t head = text.find("!Atom   Typ");
  const std::size_t first = text.find('\n', head) + 1;
  std::size_t last = first;
  for (int line = 0; line < 10; ++line) last = text.find('\n', last) + 1;
  // The atoms of the example, each with its codes line, and their occupancies.
  std::istringstream block(text.substr(first, last - first));
  std::vector<std::pair<std::string, std::string>> atoms;
  for (std::string atom, codes; std::getline(block, atom) && std::getline(block, codes);) atoms.push_back({atom, codes});
  const auto occupancy = [](std::string line, float occ) {
    std::ostringstream value;
    value.setf(std::ios::fixed);
    value.precision(5);
    value << occ;
    return line.replace(52, 7, value.str());
  };
  ASSERT_EQ(atoms.size(), 5u);
  ASSERT_EQ(atoms[0].first.substr(52, 7), "0.50000") << atoms[0].first;
  const struct {
    const char* name;
    float factor, lead;               // the factor of every occupancy, and the lead's chemical one
    std::vector<int> order;           // of the five atoms
    bool barium;                      // half the lead's site barium, listed after the lead
    std::map<std::string, float> cell;
    const char* density;
    const char* said;                 // the line of the factor, or of sites partly occupied
    const char* site;                 // the atoms of the fullest site
  } cases[] = {
      {"as given", 1.0f, 1.0f, {0, 1, 2, 3, 4}, false, {{"PB", 4}, {"S", 4}, {"O", 16}}, "6.325", "by   1.0000", "Pb"},
      {"doubled", 2.0f, 1.0f, {0, 1, 2, 3, 4}, false, {{"PB", 4}, {"S", 4}, {"O", 16}}, "6.325", "by   2.0000", "Pb"},
      {"halved", 0.5f, 1.0f, {0, 1, 2, 3, 4}, false, {{"PB", 4}, {"S", 4}, {"O", 16}}, "6.325", "by   0.5000", "Pb"},
      {"reversed", 1.0f, 1.0f, {4, 3, 2, 1, 0}, false, {{"PB", 4}, {"S", 4}, {"O", 16}}, "6.325", "by   1.0000", "O3"},
      {"half lead first", 1.0f, 0.5f, {0, 1, 2, 3, 4}, false, {{"PB", 2}, {"S", 4}, {"O", 16}}, "4.164", "partially",
       "S"},
      {"half lead last, halved", 0.5f, 0.5f, {1, 2, 3, 4, 0}, false, {{"PB", 2}, {"S", 4}, {"O", 16}}, "4.164",
       "partially", "S"},
      {"lead and barium sharing a site", 1.0f, 0.5f, {0, 1, 2, 3, 4}, true,
       {{"PB", 2}, {"BA", 2}, {"S", 4}, {"O", 16}}, "5.596", "partially", "Pb, Ba"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string atom_lines;
    for (const int k : c.order) {
      const float occ = std::stof(atoms[std::size_t(k)].first.substr(52, 7)) * c.factor * (k == 0 ? c.lead : 1.0f);
      atom_lines += occupancy(atoms[std::size_t(k)].first, occ) + "\n" + atoms[std::size_t(k)].second + "\n";
      if (k == 0 && c.barium)
        atom_lines += occupancy("Ba     BA" + atoms[0].first.substr(9), occ) + "\n" + atoms[0].second + "\n";
    }
    std::string control = text.substr(0, first) + atom_lines + text.substr(last);
    if (c.barium) control.replace(control.find("\n   5   0   0   0"), 17, "\n   6   0   0   0");
    std::ofstream("pbso4.pcr", std::ios::binary) << control;
    read_control();
    const std::string listing = set_up();
    const std::size_t at = listing.find(" => The chemical content of the unit cell is: \n");
    ASSERT_NE(at, std::string::npos) << listing;
    const std::size_t from = listing.find('\n', at) + 1;
    std::istringstream content(listing.substr(from, listing.find('\n', from) - from));
    std::map<std::string, float> cell;
    float n = 0.0f;
    std::string species, plus;
    while (content >> n >> species) {
      cell[species] += n;
      content >> plus;
    }
    ASSERT_EQ(cell.size(), c.cell.size()) << listing.substr(at, 200);
    for (const auto& [symbol, count] : c.cell) EXPECT_NEAR(cell[symbol], count, 2e-4f) << symbol;
    EXPECT_NE(listing.find(std::string(" => The density (volumic mass) of the compound is:    ") + c.density + " g/cm3"),
              std::string::npos)
        << listing.substr(at, 600);
    const std::string said = std::string(c.said).starts_with("by")
                                 ? std::string("    The given occupation factors have been obtained mutiplying m/M ") + c.said
                                 : std::string("    The phase contains sites partially occupied");
    EXPECT_NE(listing.find("\n" + said + "\n"), std::string::npos) << listing.substr(listing.find(" => IT IS"), 400);
    EXPECT_NE(listing.find(" => IT IS ASSUMED THAT THE FULLEST SITE IS FULLY OCCUPIED \n"
                           "    (THE ATOMS AT THE SAME POSITION SUMMED): THE SITE OF " + std::string(c.site) + "\n"),
              std::string::npos)
        << listing.substr(listing.find(" => IT IS"), 400);
    // ATZ: the mass of the cell times the square of the factor, which the scale takes with the occupancies
    float mass = 0.0f, atz = 0.0f;
    run_setup::Calc_Phase_Mass(1, mass, atz);
    EXPECT_NEAR(atz, mass * c.factor * c.factor, 1e-3f * mass);
  }
}

// A neutron pattern of one simple crystal phase (Npr 5, no size or strain
// model) is in mode 1 once the modes are applied: the comparison runs over
// the contributing phases, not over all sixteen phase slots.
TEST_F(Run_Setup, CalculationModesOfSimplePhases) {
  read_control({{"   1   0   0   0   0   0   1\n", "   1   0   0   0   0   1   1\n"}});
  ASSERT_TRUE(cm::Job_Options.Opt);
  const std::string listing = set_up();
  EXPECT_EQ(cm::Patterns(1).CalcMode, 1);
  EXPECT_NE(listing.find(" => Calculation mode for patter#:   1  CM_NEUTRONS_N"), std::string::npos) << listing;
  // the same phase seen as X-rays is in mode 5
  cm::Phase_Patterns(1, 1).Jtyp = 0;
  run_setup::Set_Calculation_Modes();
  EXPECT_EQ(cm::Patterns(1).CalcMode, 5);
  // a size model makes the phase general
  cm::Phases(1).Size_Model = 1;
  run_setup::Set_Calculation_Modes();
  EXPECT_EQ(cm::Patterns(1).CalcMode, 0);
}

// Bad input stops the run with its message; the stops of the global part come
// before the symmetry file is opened.
TEST_F(Run_Setup, BadInputStops) {
  struct Case {
    void (*change)();
    std::string message;
    bool before_files;
  };
  const Case cases[] = {
      {[] { cm::Job_Options.Cry = 2; }, "Montecarlo search for 0 parameters", true},
      {[] { cm::Job_Options.Cry = 3; }, "Simulated Annealing for 0 parameters", true},
      {[] { cm::Patterns(1).Job = 7; }, "Invalid JOBTYP", true},
      {[] { cm::Patterns(1).Ins = 77; }, "Unknown format of the data file", false},
  };
  for (const Case& c : cases) {
    read_control();
    c.change();
    cm::Job_Options.Sym = 1;
    std::filesystem::remove("pbso4.sym");
    // the stop message goes to the message unit (standard output): seen on standard error
    EXPECT_EXIT(
        {
          dup2(2, 1);
          set_up();
        },
        testing::ExitedWithCode(1), c.message)
        << c.message;
    EXPECT_EQ(std::filesystem::exists("pbso4.sym"), !c.before_files) << c.message;
  }
}

// The lines of a text without the date-and-time line of a parameter-summary file.
std::string without_date(const std::string& text) {
  std::istringstream lines(text);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("DATE & TIME", 0) != 0) kept += line + "\n";
  return kept;
}

// The listing, symmetry file and parameter-summary header of the PbSO4
// example (with Rpa and Sym on), compared with the reviewed copies in
// tests/data; a difference leaves the new file in the temporary directory.
TEST_F(Run_Setup, ListingOfTheExampleIsStable) {
  read_control({{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   1   1   0\n"}});
  set_up();
  runtime_units::close(2);
  for (const char* name : {"pbso4.out", "pbso4.sym", "pbso4.rpa"}) {
    const std::string made = without_date(read_file(name));
    const std::string golden = without_date(read_file(std::string(SETUP_TEST_DATA) + "/golden_" + name));
    if (made != golden) {
      const auto actual = std::filesystem::temp_directory_path() / (std::string("golden_") + name);
      std::ofstream(actual, std::ios::binary) << read_file(name);
      ADD_FAILURE() << name << " differs from tests/data/golden_" << name << "; the new file is " << actual;
    }
  }
}

namespace {

// The integer matrix of a rotation text such as "( x,-y, z)" or "(  -y, x-y, z)".
std::array<std::array<int, 3>, 3> rotation_of(const std::string& text) {
  std::array<std::array<int, 3>, 3> m{};
  const std::string inner = text.substr(text.find('(') + 1, text.rfind(')') - text.find('(') - 1);
  std::istringstream rows(inner);
  std::string row;
  for (int r = 0; r < 3 && std::getline(rows, row, ','); ++r) {
    int sign = 1;
    for (const char c : row) {
      if (c == '-') sign = -1;
      if (c == '+') sign = 1;
      if (c >= 'x' && c <= 'z') {
        m[r][c - 'x'] = sign;
        sign = 1;
      }
    }
  }
  return m;
}

// The number after the text on the first line of the report that holds it.
int count_after(const std::string& report, const std::string& text) {
  const std::size_t at = report.find(text);
  return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + text.size());
}

}  // namespace

// The symmetry report of a phase against the library's space-group report and
// the orders of the general positions of International Tables: the same
// multiplicity, centre and lattice type, and a reduced set of operators of the
// library's group that with the inversion and the centring gives the whole group.
TEST_F(Run_Setup, SymmetryListingAgreesWithTheLibrary) {
  const struct {
    const char* symbol;
    int order, lattice_points;
    bool centric;
    char lattice;
  } groups[] = {{"P -1", 2, 1, true, 'P'},        {"P 21/c", 4, 1, true, 'P'},     {"P n m a", 8, 1, true, 'P'},
                {"P 21 21 21", 4, 1, false, 'P'}, {"I 4/m m m", 32, 2, true, 'I'}, {"R -3 m", 36, 3, true, 'R'},
                {"P 63/m m c", 24, 1, true, 'P'}, {"F d -3 m", 192, 4, true, 'F'}, {"I a -3 d", 96, 2, true, 'I'}};
  for (const auto& group : groups) {
    SCOPED_TRACE(group.symbol);
    std::string symbol = group.symbol;
    symbol.resize(25, ' ');
    std::filesystem::copy_file(Examples + "pbso4.pcr", "pbso4.pcr", std::filesystem::copy_options::overwrite_existing);
    read_control({{"P n m a                  <--Space group symbol", symbol + "<--Space group symbol"}});
    runtime_units::open(40, "phase.sym", {.status = "replace", .action = "write"});
    run_setup::Write_Phase_Symmetry(1, 40);
    runtime_units::close(40);
    runtime_units::open(41, "library.sym", {.status = "replace", .action = "write"});
    latx_crystallographic_symmetry::write_spacegroup(cm::Phases(1).Space_Group, 41);
    runtime_units::close(41);
    const std::string listing = read_file("phase.sym"), report = read_file("library.sym");
    const auto& g = cm::Phases(1).Space_Group;

    EXPECT_EQ(count_after(report, "General multiplicity:"), group.order);
    EXPECT_EQ(count_after(listing, " -> The multiplicity of the general position is:"), group.order);
    EXPECT_NE(listing.find(" -> Lattice type  " + std::string(1, group.lattice) + ":"), std::string::npos) << listing;
    const std::size_t from = report.find("Centrosymmetry: ") + 16;
    const std::string centre = report.substr(from, report.find('\n', from) - from);
    EXPECT_NE(listing.find(" -> The space group is " + centre), std::string::npos) << listing;

    // the operator lines "   i: (IT) symbol --> (rotation) + { t1 t2 t3}": each
    // an operator of the library's group, no two of the same rotation up to its sign
    std::istringstream lines(listing);
    std::vector<std::array<std::array<int, 3>, 3>> rotations;
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" --> ") == std::string::npos) continue;
      ASSERT_EQ(std::atoi(line.c_str()), int(rotations.size()) + 1) << line;
      const std::size_t arrow = line.find(" --> ") + 5, brace = line.find('{');
      const auto m = rotation_of(line.substr(arrow, brace - arrow));
      std::array<float, 3> t{};
      std::istringstream(line.substr(brace + 1)) >> t[0] >> t[1] >> t[2];
      bool in_group = false;
      for (int n = 1; n <= g.Multiplicity && !in_group; ++n) {
        bool same = true;
        for (int r = 1; r <= 3; ++r)
          for (int c = 1; c <= 3; ++c) same = same && m[r - 1][c - 1] == g.SymOp(n).Rot_Mat(r, c);
        for (int c = 0; c < 3; ++c) same = same && std::abs(t[c] - g.SymOp(n).Transl[c]) < 1.0e-4f;
        in_group = same;
      }
      EXPECT_TRUE(in_group) << line;
      for (const auto& earlier : rotations) {
        auto minus = earlier;
        for (auto& row : minus)
          for (int& e : row) e = -e;
        EXPECT_TRUE(m != earlier && m != minus) << line;
      }
      rotations.push_back(m);
    }
    const int reduced = int(rotations.size());
    EXPECT_EQ(reduced, count_after(report, "Reduced Number of S.O.:"));
    EXPECT_EQ(reduced * (group.centric ? 2 : 1) * group.lattice_points, group.order);
  }
}

// A Laue pattern: the incident spectrum from a histogram file (comment, "XY"
// and "TIT" lines skipped) or from the control file's points, and the
// absorption and detector-efficiency blocks of the listing.
TEST_F(Run_Setup, LaueSpectrumAbsorptionAndEfficiency) {
  std::ofstream("flux.hist") << "TITLE of the histogram\n! lambda  flux\nXY data\n0.8 10.0\n1.6 30.0\n2.4 20.0\n";
  for (const int spectrum : {2, 5}) {
    SCOPED_TRACE(spectrum);
    read_control();
    cm::Pattern_Type& pat = cm::Patterns(1);
    cm::Pattern_Input_Type& in = cm::Pattern_Inputs(1);
    pat.Uni = 10;
    pat.Int = true;
    pat.Job = 0;
    in.Inc_Spect = spectrum;
    in.Abs_Model = 2;
    in.Det_Eff = 1;
    lsu::assign_text(in.Histogram_File, "flux.hist");
    for (int k = 1; k <= 5; ++k) pat.Bck_Pos(k) = 0.5f * float(k);
    runtime_units::open(7, "laue.out", {.status = "replace", .action = "write"});
    run_setup::detail::Prepare_Patterns();
    runtime_units::close(7);
    const std::string listing = read_file("laue.out");
    if (spectrum == 2) {
      EXPECT_EQ(run_setup::Spectrum_Points(1), 3);
      EXPECT_FLOAT_EQ(run_setup::SpectrumLambda(2, 1), 1.6f);
      EXPECT_FLOAT_EQ(work_arrays::BK(2, 1), 30.0f);
      EXPECT_FLOAT_EQ(in.Lambda_min, 0.8f);
      EXPECT_FLOAT_EQ(in.Lambda_max, 2.4f);
      EXPECT_NE(listing.find("    It contains     3 points between Lambda_min =   0.80000 and lambda_max =   2.40000 angstroms"),
                std::string::npos) << listing;
    } else {
      EXPECT_FLOAT_EQ(in.Lambda_min, 0.5f);
      EXPECT_FLOAT_EQ(in.Lambda_max, 2.5f);
      EXPECT_NE(listing.find("    Wavelength       Flux             Code "), std::string::npos) << listing;
    }
    EXPECT_FLOAT_EQ(in.Lambda_norm, 0.5f * (in.Lambda_min + in.Lambda_max));
    EXPECT_NE(listing.find(" =>  Absorption Coefficients for pseudo-spherical correction "), std::string::npos);
    EXPECT_NE(listing.find(" -> The First coefficient is the synchrotron polarisation: rho "), std::string::npos);
  }
}

// The equivalence of k and -k, kept for the cycle reports: (1/2, 1/2, 1/2) is
// equivalent to its opposite in a primitive lattice, not in a body-centred
// one, where (1, 0, 0) is; of an augmented list the second half is not used
// where k and -k are equivalent.
TEST_F(Run_Setup, PropagationVectorsEquivalentToTheirOpposite) {
  read_control();
  cm::Phase_Type& p = cm::Phases(1);
  const float vectors[4][3] = {{0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, {-0.5f, -0.5f, -0.5f}, {-1.0f, 0.0f, 0.0f}};
  for (int v = 1; v <= 4; ++v)
    for (int c = 1; c <= 3; ++c) p.PVK(v, c) = vectors[v - 1][c - 1];
  p.Nvk = 4;
  p.Nvk_Neg = "Y";
  const struct {
    const char* lattice;
    int equivalent[4], used[4];
  } cases[] = {{"P", {1, 1, 1, 1}, {1, 1, 0, 0}}, {"I", {0, 1, 0, 1}, {1, 1, 1, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lattice);
    p.Space_Group.Latt_Symb = c.lattice;
    runtime_units::open(7, "vectors.out", {.status = "replace", .action = "write"});
    run_setup::detail::Phase_Vectors_And_Constraints(1);
    runtime_units::close(7);
    for (int v = 1; v <= 4; ++v) {
      EXPECT_EQ(cm::Lsq_Phases(1).Kvec_Equiv(v), c.equivalent[v - 1]) << v;
      EXPECT_EQ(p.Kvec_Used(v), c.used[v - 1]) << v;
    }
    const std::string listing = read_file("vectors.out");
    EXPECT_NE(listing.find(" => Number of propagation vectors [K]+[-K] =    4"), std::string::npos) << listing;
  }
}

namespace {

// The lines that a writer of listing lines gives, with the listing open.
std::vector<std::string> listed(void (*write)(int), int model) {
  runtime_units::open(7, "model.out", {.status = "replace", .action = "write"});
  write(model);
  runtime_units::close(7);
  std::istringstream text(read_file("model.out"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// The descriptions of the microstructure models have the number of lines the
// listing gives each model, and the first line of the model.
TEST(Microstructure_Models, DescriptionLines) {
  const struct {
    void (*write)(int);
    int model;
    std::size_t lines;
    const char* first;
  } cases[] = {
      {run_setup::Describe_Size_Model, -3, 7, " =>  Broadening of Bragg reflections according to the expressions: "},
      {run_setup::Describe_Size_Model, 14, 2, " => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 "},
      {run_setup::Describe_Size_Model, 15, 4, " => Lorentzian broadening for Monoclinic with b-axis up to"},
      {run_setup::Describe_Size_Model, 17, 6, " => Cubic Anisotropic Broadening using Cubic Harmonics up"},
      {run_setup::Describe_Size_Model, 19, 6, " => Hexagonal Anisotropic Broadening using Spherical Harmonics up"},
      {run_setup::Describe_Size_Model, 20, 4, " => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order"},
      {run_setup::Describe_Size_Model, 21, 6, " => Tetragonal Anisotropic Broadening using Spherical Harmonics up"},
      {run_setup::Describe_Size_Model, 30, 0, ""},
      {run_setup::Describe_Strain_Model, 1, 3, " => Orth. strain in a tetragonal lattice "},
      {run_setup::Describe_Strain_Model, 4, 5, " => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice "},
      {run_setup::Describe_Strain_Model, 6, 6, " => Strain along a, b and c in an orthorrombic lattice "},
      {run_setup::Describe_Strain_Model, 7, 4, " => Uniaxial strain along a direction [S1,S2,S3] "},
      {run_setup::Describe_Strain_Model, 9, 7, " => Strain adapted for compounds LaNi5-like. Formula by:  "},
      {run_setup::Describe_Strain_Model, 10, 9, " => Strain adapted for Orthogonal lattices   "},
      {run_setup::Describe_Strain_Model, 11, 10, " => Strain in Monoclinic lattices (001-> 2-fold axis)"},
      {run_setup::Describe_Strain_Model, 12, 0, ""},
      {run_setup::Describe_Shift_Model, 1, 5, " => Uniaxial shifts along a direction [S1,S2,S3] "},
      {run_setup::Describe_Shift_Model, -1, 5, " => Uniaxial shifts along a direction [S1,S2,S3] "},
      {run_setup::Describe_Shift_Model, 2, 4, " =>  Shift of Bragg reflections of the form (Ishif= 2): "},
      {run_setup::Describe_Shift_Model, 101, 8, " =>  Shifts of Bragg reflections according to the expressions: "},
      {run_setup::Describe_Shift_Model, 114, 8, " =>  Shifts of Bragg reflections according to the expressions: "},
      {run_setup::Describe_Shift_Model, -102, 8, " =>  Shifts of Bragg reflections according to the expressions: "},
      {run_setup::Describe_Shift_Model, -2, 7, " =>  Shifts of Bragg reflections according to the expressions: "},
      {run_setup::Describe_Shift_Model, -10, 7, " =>  Shifts of Bragg reflections according to the expressions: "},
      {run_setup::Describe_Shift_Model, 7, 1, " ==> Sorry, no shift model available! "},
      {run_setup::Describe_Shift_Model, -11, 1, " ==> Sorry, no shift model available! "},
      {run_setup::Describe_Shift_Model, -101, 1, " ==> Sorry, no shift model available! "},
  };
  suite_testing::in_scratch_dir scratch;
  for (const auto& c : cases) {
    const std::vector<std::string> lines = listed(c.write, c.model);
    EXPECT_EQ(lines.size(), c.lines) << c.model << ": " << c.first;
    if (!lines.empty()) {
      EXPECT_EQ(lines[0], c.first) << c.model;
    }
  }
}

// The size conditions, the harmonic coefficients and the shift conditions of
// a phase in its profile block.
TEST_F(Run_Setup, MicrostructureParametersListed) {
  read_control();
  cm::Phase_Type& p = cm::Phases(1);
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
  const auto profile_block = [] {
    runtime_units::open(7, "profile.out", {.status = "replace", .action = "write"});
    run_setup::detail::Phase_Profiles(1);
    runtime_units::close(7);
    return read_file("profile.out");
  };
  p.Size_Model = -2;
  for (int k = 1; k <= 2; ++k) {
    for (int i = 1; i <= 5; ++i) p.Size_Cond_N(i, k) = float(i == 4 ? 2 : i == k ? 1 : 0);
    pp.Prof_Par(50 + k) = 0.25f * float(k);
    pp.Prof_Code(50 + k) = 31.0f + 10.0f * float(k);
  }
  p.ModS = -2;
  p.Shift_Cond(1, 1) = 1;
  p.Shift_Cond(4, 1) = 2;
  std::string listing = profile_block();
  EXPECT_NE(listing.find(" => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): "), std::string::npos);
  EXPECT_NE(listing.find("  1 H +   0 K +   0 L =   2 n +/-   0 ;    Size-param:   0.25000  Code:    41.00  Additional condition:000"),
            std::string::npos) << listing;
  EXPECT_NE(listing.find("  0 H +   1 K +   0 L =   2 n +/-   0 ;    Size-param:   0.50000"), std::string::npos);
  EXPECT_NE(listing.find(" => Shift conditions and shift parameters\n  1H +   0K +   0L =   2n +/-   0 ;    Shift-param:"),
            std::string::npos) << listing;
  // the second condition, 0H + 0K + 0L, is counted among those the shift model does not try
  EXPECT_EQ(p.Shift_Cond_Zero, 1);

  p.Size_Model = 21;
  p.ModS = 0;
  for (int s = 51; s <= 58; ++s) pp.Prof_Par(s) = 0.01f * float(s - 50);
  listing = profile_block();
  const std::size_t at = listing.find(" => Coefficients of Spherical Harmonics for anisotropic size \n"
                                      "    broadening for a tetragonal lattice \n");
  ASSERT_NE(at, std::string::npos) << listing;
  EXPECT_NE(listing.find("    Y64+       Y64-\n    0.07000    0.08000\n", at), std::string::npos) << listing;

  // with Str 2 the size model is generalized: its six parameters, no size section
  p.Str = 2;
  listing = profile_block();
  EXPECT_EQ(listing.find("th model for size is used"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Harmonics"), std::string::npos);
  EXPECT_NE(listing.find(" => Generalized Size parameters and codes\n     0.01000     0.02000     0.03000     0.04000"),
            std::string::npos) << listing;
}

// The basis functions of a magnetic phase given by irreducible
// representations: six vectors to a line and a continuation line indented by
// 26 blanks, the imaginary parts of complex functions, and the indicator line
// separated by commas on cubic axes and by two blanks on hexagonal ones.
TEST_F(Run_Setup, BasisFunctionsListed) {
  for (const bool hexagonal : {false, true}) {
    SCOPED_TRACE(hexagonal);
    read_control();
    cm::Phase_Type& p = cm::Phases(1);
    p.Jbt = 1;
    p.Isy = -2;
    p.Laue = hexagonal ? 9 : 3;
    p.Nsym = 1;
    p.Sym_Rot_Index(1) = hexagonal ? 25 : 1;
    p.Ireps = -1;
    p.N_Bas = 7;
    for (int j = 1; j <= 7; ++j) {
      cm::Irrep_Basis.Bas_Real(j, 1, 1) = {float(j), 0.0f, 0.0f};
      cm::Irrep_Basis.Bas_Imag(j, 1, 1) = {0.0f, 0.0f, -float(j)};
      p.Real_Imag(j) = j % 2;
    }
    runtime_units::open(40, "basis.sym", {.status = "replace", .action = "write"});
    run_setup::Write_Phase_Symmetry(1, 40);
    runtime_units::close(40);
    const std::string listing = read_file("basis.sym");
    const std::string vector6 = "(  6.0000  0.0000  0.0000) ";
    const std::size_t real = listing.find("   Basis Vectors (Real) : (  1.0000  0.0000  0.0000) ");
    ASSERT_NE(real, std::string::npos) << listing;
    EXPECT_NE(listing.find(vector6 + "\n" + std::string(26, ' ') + "(  7.0000  0.0000  0.0000) \n", real), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("   Basis Vectors (Imag) : (  0.0000  0.0000 -1.0000) "), std::string::npos) << listing;
    const std::string separator = hexagonal ? "  " : ",";
    EXPECT_NE(listing.find(" => Real(0)-Imaginary(1) indicators of basis functions coefficients\n    "
                           "  C1:1" + separator + "  C2:0" + separator),
              std::string::npos) << listing;
  }
}

// The magnetic domains of a phase in a pattern with Hkl 10: the listing, and
// the contribution file with the translations of the domains and the labels
// of the domains and chirality domains.
TEST_F(Run_Setup, MagneticDomainContributionFile) {
  read_control();
  cm::Phases(1).Dom_Set = 1;
  cm::Patterns(1).Hkl = 10;
  cm::Mag_Domain_Type& d = cm::Mag_Domains(1);
  d.N_Dom = 2;
  d.Chiral = true;
  d.Full_Op = true;
  for (int k = 1; k <= 2; ++k)
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) d.Dom_Rot(i, j, k) = i == j ? (k == 1 ? 1 : -1) : 0;
      d.Dom_Tr(i, k) = k == 2 && i == 1 ? 0.5f : 0.0f;
    }
  d.Pop(1, 2) = 0.4f;
  d.Pop(2, 2) = 0.6f;
  runtime_units::open(7, "domains.out", {.status = "replace", .action = "write"});
  runtime_units::open(8, "domains.sum", {.status = "replace", .action = "write"});
  run_setup::detail::Phase_Jobs(1);
  runtime_units::close_all_units();
  const std::string listing = read_file("domains.out");
  EXPECT_NE(listing.find(" => Magnetic Domains read for phase: 1\n    Chirality domains are included for this phase\n"),
            std::string::npos) << listing;
  EXPECT_NE(listing.find("      Matrix of Magnetic Domain #: 2 -> Populations:       0.4000      0.6000  Codes:"),
            std::string::npos) << listing;
  const std::string file = read_file(lsu::trim(run_files::Data_File_Name(1)) + "_mdom.hkl");
  EXPECT_EQ(file.rfind(" => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 1\n", 0),
            0u) << file;
  EXPECT_NE(file.find(std::string(20, ' ') + "  -1   0   0  0.5000\n"), std::string::npos) << file;
  EXPECT_NE(file.find("  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =\n"),
            std::string::npos);
  EXPECT_NE(file.find("\n" + std::string(31, ' ') + "      D: 1      D: 2     Ch: 1     Ch: 2\n"), std::string::npos) << file;
}

// A symmetry-mode phase lists its polarisation vectors and amplitudes, warns
// of a vector whose atom is not in the asymmetric unit, and with Jdi 2 lists
// the matrix of its multiple cell.
TEST_F(Run_Setup, SymmetryModesListed) {
  read_control();
  cm::Phase_Type& p = cm::Phases(1);
  p.Jbt = 6;
  p.Jdi = 2;
  p.N_Vmodes = 2;
  cm::Vmode_Table = latx::barray2<cm::Vmode_Type>(2, 1);
  cm::Vmode_Table(1, 1) = {1, "Pb    ", "GM1+        ", 1.0f, 0.0f, 0.0f, 0.5f};
  cm::Vmode_Table(2, 1) = {1, "Xx    ", "GM1+        ", 1.0f, 0.1f, 0.0f, 0.0f};
  p.N_Amodes = 1;
  lsu::assign_text(p.Furth_Name(1), "A_GM1+");
  cm::Phase_Patterns(1, 1).Prof_Par(98) = 0.125f;
  p.Cell_Transform = latx_math_3d::identity3<float>();
  p.Cell_Transform(1, 1) = 2.0f;
  runtime_units::open(7, "modes.out", {.status = "replace", .action = "write"});
  run_setup::detail::Phase_Data(1);
  runtime_units::close(7);
  const std::string listing = read_file("modes.out");
  // mode number (8), 8 blanks, atom label (6), 8 blanks, mode label (14), 2 blanks, vector
  const std::string pb = "       1        Pb            GM1+" + std::string(14, ' ') + "0.000000  0.000000  0.500000";
  const std::string xx = "       1        Xx            GM1+" + std::string(14, ' ') + "0.100000  0.000000  0.000000";
  EXPECT_NE(listing.find(pb + "    1.000000\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  W A R N I N G! The following polarisation vector contribution not applied \n" + xx +
                         "\n  The atom label Xx     is not in the asymmetric unit! "),
            std::string::npos) << listing;
  EXPECT_EQ(listing.find("contribution not applied \n       1        Pb"), std::string::npos);
  EXPECT_NE(listing.find("      A_GM1+" + std::string(17, ' ') + "0.125000"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    International Tables convention :   (a',b',c') = (a, b, c) . M \n   2.0   0.0   0.0 0.00000\n"),
            std::string::npos) << listing;
  // the mass of a symmetry-mode phase is that of its parent structure
  EXPECT_NE(listing.find(" => The density (volumic mass) of the compound is:    6.325 g/cm3"), std::string::npos);
}

// The sample temperature of a sequential run, read from the line of the
// temperature file that names the data file and holds "TSAMP".
TEST_F(Run_Setup, SampleTemperatureOfASequentialRun) {
  const struct {
    const char* lines;
    const char* listed;
    float temp;
  } cases[] = {
      {"PBSO4.CWN without a temperature\nother.dat TSAMP 10.0\nPBSO4.CWN  TSAMP 295.5\nPBSO4.CWN TSAMP 7\n",
       " => The temperature of pattern   1 is   295.50", 295.5f},
      {"PBSO4.CWN TSAMP unknown\nPBSO4.CWN TSAMP 7\n", " => Unable to read the temperature of pattern   1:  temps.txt", 0.0f},
  };
  for (const auto& c : cases) {
    std::ofstream("temps.txt") << c.lines;
    read_control();
    cm::Patterns(1).Temp = 0.0f;
    run_control::Temperature_File = "temps.txt";
    run_control::Temperature_File_Given = true;
    runtime_units::open(7, "temp.out", {.status = "replace", .action = "write"});
    runtime_units::open(8, "temp.sum", {.status = "replace", .action = "write"});
    run_setup::detail::Prepare_Patterns();
    runtime_units::close_all_units();
    const std::string listing = read_file("temp.out");
    EXPECT_NE(listing.find(" => Trying to read temperature in the external file: temps.txt\n"), std::string::npos);
    EXPECT_NE(listing.find(c.listed), std::string::npos) << listing;
    EXPECT_FLOAT_EQ(cm::Patterns(1).Temp, c.temp);
  }
  run_control::Temperature_File_Given = false;
}

// The local frame of an orbital atom from the atoms that define it, against
// the Cartesian bond directions of the orthorhombic cell: axis c along
// P2 - P1, axis d in the plane of P4 - P3, the third their product (left-handed
// when c, d are not in cyclic order); unusable texts give the unit matrix.
TEST_F(Run_Setup, LocalAxesFromAtoms) {
  read_control();
  latx_crystal_metrics::set_crystal_cell({8.48f, 5.398f, 6.958f}, {90.0f, 90.0f, 90.0f}, cm::Cells.Phase_Cell(1), "A");
  const auto cartesian = [](int from, int to) {
    const float cell[3] = {8.48f, 5.398f, 6.958f};
    std::array<double, 3> v{};
    for (int i = 0; i < 3; ++i) v[i] = (cm::Atoms(to).Atom_Par(i + 1) - cm::Atoms(from).Atom_Par(i + 1)) * cell[i];
    return v;
  };
  const struct {
    const char* text;
    int c, d;
    double determinant;
  } cases[] = {{"1 2 Pb S O1 O2", 1, 2, 1.0}, {"3 1 Pb S O1 O2", 3, 1, 1.0}, {"2 1 Pb S O1 O2", 2, 1, -1.0},
               {"1 1 Pb S O1 O2", 0, 0, 1.0}, {"1 2 Pb S O1 Zz", 0, 0, 1.0}, {"1 2 Pb Pb O1 O2", 0, 0, 1.0}};
  const auto u = cartesian(1, 2);  // Pb -> S
  const auto v = cartesian(3, 4);  // O1 -> O2
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    latx_math_3d::mat3<float> m{};
    runtime_units::open(7, "axes.out", {.status = "replace", .action = "write"});
    run_setup::Local_Axes_From_Atoms(0, 1, c.text, m);
    runtime_units::close(7);
    const std::string listing = read_file("axes.out");
    double det = 0.0;
    for (int i = 0; i < 3; ++i)
      det += m(1, i + 1) * (m(2, (i + 1) % 3 + 1) * m(3, (i + 2) % 3 + 1) - m(2, (i + 2) % 3 + 1) * m(3, (i + 1) % 3 + 1));
    EXPECT_NEAR(det, c.determinant, 1.0e-5);
    if (c.c == 0) {
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), i == j ? 1.0f : 0.0f);
      EXPECT_NE(listing.find("  => WARNING! The given atom information cannot be used for calculating the rotation matrix\n"
                             "     The input line is:" + std::string(c.text) + " -> The rotation matrix is fixed to be the unit matrix"),
                std::string::npos) << listing;
      continue;
    }
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    double dot_v = 0.0;
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(m(i, c.c), u[i - 1] / lu, 1.0e-5) << i;  // axis c along the first bond
      dot_v += m(i, 6 - c.c - c.d) * v[i - 1];            // the third axis normal to the second bond
    }
    EXPECT_NEAR(dot_v, 0.0, 1.0e-4);
    EXPECT_TRUE(listing.empty()) << listing;
  }
}

// The codeword listing of the generalised strain of each strain model, against
// the names that the control-file writer puts over the same coefficients, and
// the TLS parameters of a rigid-body phase in their slots after 97.
TEST_F(Run_Setup, StrainNamesAndTlsCodewordLines) {
  read_control();
  cm::Phase_Type& p = cm::Phases(1);
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
  const auto codewords = [] {
    runtime_units::open(7, "codes.out", {.status = "replace", .action = "write"});
    run_setup::List_Phase_Codewords(1, 1);
    runtime_units::close(7);
    return read_file("codes.out");
  };
  const auto right = [](const std::string& name) { return std::string(14 - name.size(), ' ') + name; };
  const struct {
    int str, model;
    std::vector<std::string> names;
  } cases[] = {{1, 3, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}},
               {1, 8, {"S_400", "S_004", "S_112"}},
               {1, 1, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112", "S_310", "S_301",
                       "S_130", "S_103", "S_013", "S_031"}},
               {4, 13, {"K00", "K41", "K61", "K62", "K81"}},
               {4, 4, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}}};
  for (int s = 18; s <= 32; ++s) pp.Prof_Par(s) = 0.001f * float(s);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.str) + " " + std::to_string(c.model));
    p.Str = c.str;
    p.Strain_Model = c.model;
    const std::string listing = codewords();
    const std::size_t at = listing.find(" => Generalized S_HKL Strain parameters and codes for Laue Class  mmm \n");
    ASSERT_NE(at, std::string::npos) << listing;
    // the names in rows, each row followed by the values of its slots from 18 on
    std::size_t from = at;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      from = listing.find(right(c.names[i]), from);
      ASSERT_NE(from, std::string::npos) << c.names[i] << "\n" << listing;
    }
    EXPECT_NE(listing.find(right(c.names[0]) + right(c.names[1]), at), std::string::npos) << listing;
    EXPECT_NE(listing.find("      0.018000      0.019000", at), std::string::npos) << listing;
    // the writer's comment lines over the same coefficients carry the same names in the same order
    cm::Job_Options.Pcr = 2;
    control_writer::Write_Control_File();
    const std::string written = read_file("pbso4.new");
    std::size_t w = written.find(c.names[0]);
    for (const std::string& name : c.names) {
      w = written.find(name, w);
      ASSERT_NE(w, std::string::npos) << name << "\n" << written;
    }
  }
  p.Strain_Model = 0;
  EXPECT_NE(codewords().find(" => Generalized Strain parameters and codes\n"), std::string::npos);

  p.Str = 0;
  p.Jbt = 4;
  p.Furth = 2;
  lsu::assign_text(p.Furth_Name(1), "T11_RB1");
  lsu::assign_text(p.Furth_Name(2), "L33_RB1");
  pp.Prof_Par(98) = 0.012f;
  pp.Prof_Code(98) = 71.0f;
  pp.Prof_Par(99) = -0.5f;
  const std::string listing = codewords();
  EXPECT_NE(listing.find(" => TLS parameters : \nT11_RB1             0.012000         71.00\n"
                         "L33_RB1            -0.500000          0.00\n"),
            std::string::npos)
      << listing;
}

// The starting magnetic form factors listed for an "MPOL" atom and for a p_z
// orbital, against <j0> - 2 <j2> of the tabulated radial integrals: the
// orbital is looked at along its local z axis.
TEST_F(Run_Setup, InitialMagneticFormFactorsListed) {
  read_control();
  set_up();
  namespace ss = scattering_species;
  // <jL> = A exp(-a s2) + B exp(-b s2) + C exp(-c s2) + D, times s2 for L > 0
  const float c[2][7] = {{0.4f, 14.0f, 0.6f, 5.0f, -0.02f, 1.0f, 0.02f}, {1.5f, 12.0f, 1.9f, 4.0f, 0.3f, 1.5f, 0.002f}};
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 7; ++i) ss::SPE_FF(7 * t + i + 1, 1, 1) = t < 2 ? c[t][i] : 0.0f;
  const auto j = [&](int t, double s2) {
    const double v = c[t][0] * std::exp(-c[t][1] * s2) + c[t][2] * std::exp(-c[t][3] * s2) +
                     c[t][4] * std::exp(-c[t][5] * s2) + c[t][6];
    return t == 0 ? v : s2 * v;
  };
  cm::Atom_Type& mpol = cm::Atoms(1);
  cm::Atom_Type& pz = cm::Atoms(2);
  lsu::assign_text(mpol.Typ, "MPOL");
  lsu::assign_text(pz.Typ, "DIPO");
  for (const int g : {1, 2}) ss::ATOM_SPE(run_dimensions::NATS + g, 1) = -1;
  mpol.Atom_Par(19) = 0.8f;  // weights of <j0>, <j2>
  mpol.Atom_Par(20) = 0.3f;
  pz.N_t = 4;
  pz.Spc = 1;
  cm::Form_Factors.Orbital_Count = 1;
  cm::Form_Factors.Orbital(1).Orb_Ints = {0, 1, 0, 0, 0, 0};  // tabulated radial model
  pz.Atom_Par(19) = 0.7f;  // occupation, A(10+)
  pz.Atom_Par(23) = 1.0f;
  runtime_units::open(7, "ff.out", {.status = "replace", .action = "write"});
  run_setup::detail::List_Initial_Form_Factors(1, 1);
  runtime_units::close(7);
  const std::string listing = read_file("ff.out");
  const std::string header = "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): \n";
  const struct {
    const char* title;
    std::function<double(double)> f;
  } atoms[] = {{" => Initial magnetic form-factor for atom: Pb      MPOL\n",
                [&](double s2) { return 0.269542 * (0.8 * j(0, s2) + 0.3 * j(1, s2)); }},
               {" => Initial magnetic form-factor for atom: S       DIPO\n",
                [&](double s2) { return 0.269542 * 0.7 * (j(0, s2) - 2.0 * j(1, s2)); }}};
  for (const auto& a : atoms) {
    SCOPED_TRACE(a.title);
    const std::size_t at = listing.find(std::string(a.title) + header);
    ASSERT_NE(at, std::string::npos) << listing;
    std::istringstream values(listing.substr(at + std::strlen(a.title) + header.size()));
    for (int i = 1; i <= 100; ++i) {
      double v = 0.0;
      ASSERT_TRUE(values >> v) << i;
      const double s = 0.01 * i;
      EXPECT_NEAR(v, a.f(s * s), 2e-5) << "s = " << s;
    }
  }
  EXPECT_EQ(listing.find("O1"), std::string::npos) << listing;
}

// The checks before the cycles: every parameter number up to the count of
// refined parameters must be used by some entry (the last slots of the tables
// count too), else the run stops; a point of zero variance gets intensity 1
// and variance 1e6, and is listed.
TEST_F(Run_Setup, NormalMatrixHolesStopAndZeroCountsAreFixed) {
  read_control();
  set_up();
  const int top = cm::Job_Options.N_Refined;
  ASSERT_GT(top, 0);
  cm::Job_Options.N_Refined = top + 2;
  cm::Patterns(1).Glb_Lcode(run_dimensions::Glb_Slots) = top + 1;
  cm::Phase_Patterns(1, 1).Prof_Lcode(run_dimensions::Prof_Slots) = top + 2;
  work_arrays::Y(5, 1) = 3.0f;
  work_arrays::VAR(5, 1) = 0.0f;
  runtime_units::open(7, "checks.out", {.status = "replace", .action = "write"});
  run_setup::detail::Least_Squares_Checks();
  runtime_units::close(7);
  EXPECT_EQ(work_arrays::Y(5, 1), 1.0f);
  EXPECT_EQ(work_arrays::VAR(5, 1), 1.0e6f);
  EXPECT_NE(read_file("checks.out").find(" => Zero counts at step no.     5 at 2theta/TOF/E(KeV):      10.2000"),
            std::string::npos)
      << read_file("checks.out");
  cm::Phase_Patterns(1, 1).Prof_Lcode(run_dimensions::Prof_Slots) = 0;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        run_setup::detail::Least_Squares_Checks();
      },
      testing::ExitedWithCode(1), "Hole in the matrix!, missing element:");
}

// The numerical profile of CODE.shp: the tables hold the file's values and
// read as zero beyond them.
TEST_F(Run_Setup, NumericalProfileHoldsTheFileValues) {
  read_control();
  std::ofstream("pbso4.shp") << "numerical profile of two tables\n"
                                "3 2\n"
                                "40.0 90.0\n"
                                "-1.0 0.1 0.2 0.3 0.4\n"
                                " 0.0 1.0 2.0 3.0 4.0\n"
                                " 1.0 0.5 0.6 0.7 0.8\n";
  run_setup::Read_Numerical_Profile(1);
  const run_setup::Numerical_Profile_Type& t = run_setup::Numerical_Profile;
  EXPECT_EQ(t.NP, 3);
  EXPECT_EQ(t.NS, 2);
  EXPECT_EQ(t.Shp_Pos(1), 40.0f);
  EXPECT_EQ(t.Shp_Pos(2), 90.0f);
  const float rows[3][5] = {{-1.0f, 0.1f, 0.2f, 0.3f, 0.4f}, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, {1.0f, 0.5f, 0.6f, 0.7f, 0.8f}};
  for (int j = 1; j <= 3; ++j) {
    const float* r = rows[j - 1];
    EXPECT_EQ(t.x(j), r[0]) << j;
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(t.y(j, i), r[2 * i - 1]) << j << " " << i;
      EXPECT_EQ(t.z(j, i), r[2 * i]) << j << " " << i;
    }
  }
  EXPECT_EQ(t.Shp_Pos(3), 0.0f);
  EXPECT_EQ(t.x(4), 0.0f);
  EXPECT_EQ(t.y(4, 1), 0.0f);
  EXPECT_EQ(t.z(run_setup::Max_Shp_Points, run_setup::Max_Shp_Profiles), 0.0f);
}

// The polynomial background of a pattern against the sum of its terms taken
// one by one in long double: the example's coefficients, all twelve terms
// (the inverse powers of 2theta among them) and none.
TEST_F(Run_Setup, PolynomialBackgroundIsTheSumOfItsTerms) {
  read_control();
  set_up();
  cm::Pattern_Type& p = cm::Patterns(1);
  ASSERT_EQ(p.Nba, 0);
  const int npts = p.NPTS;
  ASSERT_GT(npts, 100);
  const std::array<float, 12> example = {p.Glb_Par(14), p.Glb_Par(15), p.Glb_Par(16), p.Glb_Par(17), p.Glb_Par(18),
                                         p.Glb_Par(19), p.Glb_Par(20), p.Glb_Par(21), p.Glb_Par(22), p.Glb_Par(23),
                                         p.Glb_Par(24), p.Glb_Par(25)};
  const std::array<std::array<float, 12>, 3> cases = {
      example,
      std::array<float, 12>{120.0f, 35.5f, -20.25f, 8.0f, -4.5f, 2.0f, 1.25f, -0.75f, 0.5f, 400.0f, -2500.0f, 60000.0f},
      std::array<float, 12>{}};
  for (const std::array<float, 12>& b : cases) {
    for (int n = 0; n <= 11; ++n) p.Glb_Par(14 + n) = b[static_cast<std::size_t>(n)];
    run_setup::Fixed_Background(1);
    for (int j = 1; j <= npts; ++j) {
      const long double x = work_arrays::TXV(j, 1);
      const long double u = x / p.Bkpos - 1.0L;
      long double sum = 0.0L, size = 0.0L;
      for (int n = 0; n <= 8; ++n) {
        const long double t = b[static_cast<std::size_t>(n)] * std::pow(u, n);
        sum += t;
        size += std::fabs(t);
      }
      for (int n = 1; n <= 3; ++n) {
        const long double t = b[static_cast<std::size_t>(8 + n)] / std::pow(x, n);
        sum += t;
        size += std::fabs(t);
      }
      const float bk = work_arrays::BK(j, 1);
      ASSERT_NEAR(bk, static_cast<double>(sum), 1.0e-6 * static_cast<double>(size) + 1.0e-30) << "point " << j << ", b0 " << b[0];
      if (size == 0.0L) {
        ASSERT_FALSE(std::signbit(bk)) << "point " << j;
      }
    }
  }
}
