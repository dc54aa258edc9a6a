// The occupancies that qvrun writes for other programs are the chemical ones
// of each site (the control file's occupancy over the site fraction m / M
// and over the factor of the occupancies, the fullest site full, when that
// factor is 1 or more; those the control file gives for a structure with
// no full site), whatever atom 1 holds: the structure CIF read by gemmi and
// by tabulon, the Fourier template, and the magnetic CIF, each giving the
// cell contents of its occupancies; and the cell contents that the run's
// listing gives, the fullest site full, whatever the order of the atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "latx_string_utilities.h"
#include "occupancy_cases.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// The atoms of each species in the cell of a gemmi small structure `s`, the
// occupancies summed over every site of the cell.
const char* cell_contents_py = R"(
def cell_contents(s):
    counts = {}
    for site in s.get_all_unit_cell_sites():
        counts[site.element.name] = counts.get(site.element.name, 0) + site.occ
    return counts

def assert_close(got, want):
    assert set(got) == set(want) and all(abs(got[k] - want[k]) < 1e-3 for k in want), (got, want)
)";

// The occupancy column of tabulon's atom list of the file (atoms in order).
std::string tabulon_occupancies(const fs::path& dir, const std::string& cif) {
  suite_testing::in_scratch_dir here;
  std::ofstream(dir / "read.cfl") << "READ_CIF " << cif << "\nATOM_LIST\n";
  int status = -1;
  if (!runtime_system::execute_program_to_file(TABULON_PROGRAM, {"read.cfl"}, "tabulon.txt", &status) || status != 0)
    return "tabulon failed: " + suite_testing::read_file(dir / "tabulon.txt");
  std::istringstream listing(suite_testing::read_file(dir / "tabulon.txt"));
  std::string line, occupancies;
  bool in_list = false;
  while (std::getline(listing, line)) {
    if (line.find("> ATOMS LIST:") != std::string::npos) in_list = true;
    std::istringstream words(line);
    int number = 0;
    std::string name, label, x, y, z, beq, occ;
    if (in_list && words >> number >> name >> label >> x >> y >> z >> beq >> occ) occupancies += occ + " ";
  }
  return occupancies;
}

TEST(ExportsOccupancyRuns, StructureCifAndFourierTemplateGiveTheCellContentsWhateverAtom1Holds) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  for (const occupancy_cases::occupancy_case& c : occupancy_cases::cases()) {
    SCOPED_TRACE(c.name);
    const fs::path dir = suite_testing::scratch_path();
    occupancy_cases::write_control_file(dir, c, -1, 3);
    occupancy_cases::run_qvrun_simulation(dir, c.name);
    if (HasFatalFailure()) return;
    // written as given where no site is full: the cell contents of those occupancies
    const std::string want = std::string("scale = ") + std::to_string(occupancy_cases::written_scale(c)) +
                             "\nchemical = [scale * o for o in " + c.chemical + "]\nwant = {k: scale * v for k, v in " +
                             c.cell_contents + ".items()}\n";
    const std::string cif_check = std::string("import gemmi, sys\n") + cell_contents_py + want + R"(
s = gemmi.make_small_structure_from_block(gemmi.cif.read_file(sys.argv[1])['PbSO4'])
occ = [site.occ for site in s.sites]
assert len(occ) == len(chemical) and all(abs(o - w) < 1e-5 for o, w in zip(occ, chemical)), (occ, chemical)
assert_close(cell_contents(s), want)
)";
    EXPECT_EQ(suite_testing::python_check(cif_check, (dir / (std::string(c.name) + ".cif")).string()), "");
    // the suite's reader takes the file back to the occupancies of the control file
    std::string control;
    for (const occupancy_cases::site& a : c.atoms) {
      std::ostringstream value;
      value.setf(std::ios::fixed);
      value.precision(5);
      value << a.occ / std::max(c.factor, 1.0f);
      control += value.str() + " ";
    }
    EXPECT_EQ(tabulon_occupancies(dir, std::string(c.name) + ".cif"), control);
    // the template's cell, group and atoms, made a gemmi structure
    const std::string template_check = std::string("import gemmi, sys\n") + cell_contents_py + want + R"(
s = gemmi.SmallStructure()
occ = []
for line in open(sys.argv[1]).read().split('\n'):
    w = line.split()
    if w and w[0] == 'Cell':
        s.cell = gemmi.UnitCell(*map(float, w[1:7]))
    elif w and w[0] == 'Spgr':
        s.spacegroup_hm = line[5:].strip()
    elif w and w[0] == 'Atom':
        site = gemmi.SmallStructure.Site()
        site.label = w[1]
        site.element = gemmi.Element(w[1].rstrip('0123456789'))
        site.fract = gemmi.Fractional(*map(float, w[2:5]))
        site.occ = float(w[5])
        occ.append(site.occ)
        s.add_site(site)
s.setup_cell_images()
assert s.find_spacegroup().hm == 'P n m a', s.spacegroup_hm
assert len(occ) == len(chemical) and all(abs(o - w) < 1e-5 for o, w in zip(occ, chemical)), (occ, chemical)
assert_close(cell_contents(s), want)
)";
    EXPECT_EQ(suite_testing::python_check(template_check, (dir / (std::string(c.name) + ".inp")).string()), "");
  }
}

// The cell contents that qvrun's listing gives ("  4.0000 PB   +   2.0000 S   ..."
// after " => The chemical content of the unit cell is: "), summed per species, as a
// Python dict of upper-case symbols, and the ATZ it suggests.
std::pair<std::string, std::string> listed_cell_contents(const fs::path& listing) {
  std::istringstream in(suite_testing::read_file(listing));
  std::map<std::string, double> counts;
  std::string line, atz;
  bool contents = false;
  while (std::getline(in, line)) {
    if (line.starts_with(" => The suggested value of ATZ is")) atz = line.substr(33);
    if (line.starts_with(" => The chemical content of the unit cell is:")) {
      contents = true;
      continue;
    }
    if (contents && !line.starts_with("     ")) contents = false;
    if (!contents) continue;
    std::istringstream words(line);
    double n = 0.0;
    std::string symbol, plus;
    while (words >> n >> symbol) {
      counts[symbol] += n;
      words >> plus;
    }
  }
  std::string dict = "{";
  for (const auto& [symbol, n] : counts) dict += "'" + symbol + "': " + std::to_string(n) + ", ";
  return {dict + "}", atz};
}

// The cell contents of qvrun's listing, and the ATZ of the quantitative
// analysis made from them, are those of the structure whatever the order of
// its atoms and the factor of its occupancies: a half-occupied atom listed
// first gave a cell of twice the atoms (occupancies made relative to it) and
// half the ATZ, and occupancies taken from each atom's own site a cell of
// twice the atoms for every occupancy doubled. Each case, in its order and
// reversed, gives the atoms of its cell, the fullest site full, which gemmi
// counts in the cell of the CIF the run writes over the scale of its
// occupancies (1, or the factor below 1 of a structure with no full site,
// whose CIF keeps the occupancies given), and the mass of that cell
// (gemmi's atomic weights) times the square of the factor, which the scale
// factor takes with the occupancies.
TEST(ExportsOccupancyRuns, ListedCellContentsAreTheCifsWhateverTheOrderOfTheAtoms) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  for (const occupancy_cases::occupancy_case& given : occupancy_cases::cases()) {
    for (const bool reversed : {false, true}) {
      occupancy_cases::occupancy_case c = given;
      const std::string name = std::string(c.name) + (reversed ? "_reversed" : "");
      c.name = name.c_str();
      if (reversed) std::reverse(c.atoms.begin(), c.atoms.end());
      SCOPED_TRACE(name);
      const fs::path dir = suite_testing::scratch_path();
      occupancy_cases::write_control_file(dir, c, -1, 0);
      occupancy_cases::run_qvrun_simulation(dir, name);
      if (HasFatalFailure()) return;
      const auto [listed, atz] = listed_cell_contents(dir / (name + ".out"));
      const std::string check = std::string("import gemmi, sys\n") + cell_contents_py + "want = " +
                                c.cell_contents + "\nlisted = " + listed + "\natz = float('" +
                                latx_string_utilities::trim(atz) + "')\nfactor = " + std::to_string(c.factor) +
                                "\nscale = " + std::to_string(occupancy_cases::written_scale(c)) + "\n" + R"(
s = gemmi.make_small_structure_from_block(gemmi.cif.read_file(sys.argv[1])['PbSO4'])
counts = {k: v / scale for k, v in cell_contents(s).items()}
assert_close(counts, want)
assert_close({k.upper(): v for k, v in counts.items()}, listed)
mass = sum(gemmi.Element(k).weight * v for k, v in counts.items())
assert abs(atz - mass * factor ** 2) < 1e-3 * mass, (atz, mass, factor)
)";
      EXPECT_EQ(suite_testing::python_check(check, (dir / (name + ".cif")).string()), "");
    }
  }
}

// La0.7Ca0.3MnO3 in Pn'ma' with its La/Ca site (atoms 1 and 2, on the mirror)
// half occupied: the magnetic CIF and the structure CIF give La 1.4, Ca 0.6,
// Mn 4 and O 12 in the cell, where a scale on that site doubled every other.
// With every occupancy 0.9 of that, no site is full: both files keep the
// occupancies given (La 0.315, Mn 0.9, ...) where they gave each over the
// fullest site, Mn and O full.
TEST(ExportsOccupancyRuns, MagneticCifOfAHalfOccupiedFirstSiteGivesTheCellContents) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const fs::path dir = suite_testing::scratch_path();
  const std::string given = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "lcmo_magnetic_group.pcr");
  for (const double scale : {1.0, 0.9}) {
    SCOPED_TRACE("occupancies times " + std::to_string(scale));
    std::string control = given;
    for (const auto& [full, occupancy] :
         {std::pair<std::string, double>{"0.35000    0", 0.175}, std::pair<std::string, double>{"0.15000    0", 0.075},
          std::pair<std::string, double>{"0.50000    1", 0.5}, std::pair<std::string, double>{"0.50000    0", 0.5},
          std::pair<std::string, double>{"1.00000    0", 1.0}}) {
      const std::size_t at = control.find("   " + full);
      ASSERT_NE(at, std::string::npos) << full;
      control.replace(at, full.size() + 3,
                      runtime_format::format_line("(F10.5)", static_cast<float>(occupancy * scale)) + full.substr(7));
    }
    std::ofstream(dir / "lcmo_half.pcr") << control;
    std::ofstream(dir / "sim_in.dat") << "   10.0 0.05 120.0\n";
    {
      suite_testing::in_scratch_dir here;
      int status = -1;
      ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"lcmo_half"}, "screen.log", &status) &&
                  status == 0)
          << suite_testing::read_file(dir / "screen.log");
    }
    const std::string want = std::string(cell_contents_py) + "scale = " + std::to_string(scale) +
                             "\nchemical = [scale * o for o in [0.35, 0.15, 1.0, 1.0, 1.0]]\n"
                             "want = {k: scale * v for k, v in {'La': 1.4, 'Ca': 0.6, 'Mn': 4, 'O': 12}.items()}\n";
    // The magnetic CIF's sites under its own operators, their time reversal dropped.
    const std::string magnetic_check = "import gemmi, sys\n" + want + R"(
b = gemmi.cif.read_file(sys.argv[1])[-1]
n = gemmi.cif.as_number
ops = [gemmi.Op(gemmi.cif.as_string(t).rsplit(',', 1)[0]) for t in b.find_values('_space_group_symop.magn_operation_xyz')]
centres = [gemmi.Op(gemmi.cif.as_string(t).rsplit(',', 1)[0]) for t in b.find_values('_space_group_symop.magn_centering_xyz')]
occ = [n(v) for v in b.find_values('_atom_site_occupancy')]
assert all(abs(o - w) < 1e-5 for o, w in zip(occ, chemical)) and len(occ) == len(chemical), (occ, chemical)
counts = {}
for i, symbol in enumerate(b.find_values('_atom_site_type_symbol')):
    xyz = [n(b.find_values('_atom_site_fract_' + c)[i]) for c in 'xyz']
    images = set()
    for op in ops:
        for centre in centres or [gemmi.Op('x,y,z')]:
            p = centre.apply_to_xyz(op.apply_to_xyz(xyz))
            images.add(tuple(round(v % 1.0, 4) % 1.0 for v in p))
    counts[gemmi.cif.as_string(symbol)] = counts.get(gemmi.cif.as_string(symbol), 0) + len(images) * occ[i]
assert_close(counts, want)
)";
    EXPECT_EQ(suite_testing::python_check(magnetic_check, (dir / "lcmo_half1.mcif").string()), "");
    const std::string structure_check = "import gemmi, sys\n" + want + R"(
s = gemmi.make_small_structure_from_block(gemmi.cif.read_file(sys.argv[1])[-1])
occ = [site.occ for site in s.sites]
assert all(abs(o - w) < 1e-5 for o, w in zip(occ, chemical)) and len(occ) == len(chemical), (occ, chemical)
assert_close(cell_contents(s), want)
)";
    EXPECT_EQ(suite_testing::python_check(structure_check, (dir / "lcmo_half.cif").string()), "");
  }
}

// A value is its value within the precision it is typed to, in what the run
// writes too: fluorapatite, Ca10(PO4)6F2 in P 63/m, with m/M typed to four
// decimals (Ca1 0.3333 on 4f, F 0.1667 on 2a) is full, so that its
// structure CIF gives the chemical occupancy 1 to every atom (0.99990 and
// 1.00020 for Ca1 and F), the SHELX file the sofs 10.33333 and 10.16667
// (10.33330 and 10.16670), the distance step's CFL file the site fractions
// to five decimals (0.33330 and 0.16670), and its bond-valence sums those of
// the file typed to five decimals: gemmi counts Ca10 P6 O24 F2 in the cell
// of the CIF and iotbx in that of the SHELX file, and gemmi's multiplicities
// give each occupancy of the CFL file as the site fraction of its atom.
TEST(ExportsOccupancyRuns, AStructureFullWithinThePrecisionOfItsOccupanciesIsWrittenFull) {
  if (!suite_testing::have_python_module("gemmi") || !suite_testing::have_python_module("iotbx"))
    GTEST_SKIP() << "python3-gemmi or python3-iotbx absent";
  const fs::path dir = suite_testing::scratch_path();
  const fs::path root(SUITE_SOURCE_ROOT);
  fs::copy_file(root / "lattix/patterns/tests/data/FAP.XRA", dir / "FAP.XRA", fs::copy_options::overwrite_existing);
  const std::string given = suite_testing::read_file(root / "refinement/console/program/tests/data/fap.pcr");
  // the CIF (Rpa -1), the SHELX file (Fou 2) and the distances and bond valences (Jdi 3, BVS) of one cycle
  const std::vector<std::pair<std::string, std::string>> outputs = {
      {" 40  0.10", "  1  0.10"},
      {"   0   1   0   0   0   0\n!Ipr", "   0   1   0  -1   0   0\n!Ipr"},
      {"   3  12   0   0   0  !-> Patt#: 1", "   3  12   0   2   0  !-> Patt#: 1"},
      {"          0.0000   0   0\n", "          0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0   3   0   0   0   0       0\n"},
      {"  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n",
       "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!  Dis_max  Ang_max  BVS\n   3.2000  0.0000  BVS\n"
       "   2   2  0.0\nCA+2 P+5\nO-2 F-1\n"},
  };
  std::string job = given;
  for (const auto& [from, to] : outputs) {
    const std::size_t at = job.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    job.replace(at, from.size(), to);
  }
  // the species of the bond valences on every atom line: Ca 1, P 2, O 3, F 4
  for (const auto& [label, species] : {std::pair{"Ca1    CA ", 1}, std::pair{"Ca2    CA ", 1}, std::pair{"P      P  ", 2},
                                      std::pair{"O1     O  ", 3}, std::pair{"O2     O  ", 3}, std::pair{"O3     O  ", 3},
                                      std::pair{"F      F  ", 4}}) {
    const std::size_t at = job.find(std::string("\n") + label);
    ASSERT_NE(at, std::string::npos) << label;
    const std::size_t end = job.find_last_not_of(' ', job.find('\n', at + 1) - 1);
    job[end] = static_cast<char>('0' + species);
  }
  const auto bond_valence_sums = [&dir](const std::string& code) {
    std::istringstream dis(suite_testing::read_file(dir / (code + "_1.dis")));
    std::string sums;
    for (std::string line; std::getline(dis, line);)
      if (const std::size_t at = line.find("Sums:"); at != std::string::npos) sums += line.substr(at) + "\n";
    return sums;
  };
  for (const std::string code : {"five", "four"}) {
    std::string typed = job;
    if (code == "four")
      for (const auto& [from, to] : {std::pair{"0.79000   0.33333", "0.79000   0.3333 "},
                                     std::pair{"0.79000   0.16667", "0.79000   0.1667 "}})
        typed.replace(typed.find(from), std::string(from).size(), to);
    std::ofstream(dir / (code + ".pcr")) << typed;
    suite_testing::in_scratch_dir here;
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {code}, "screen.log", &status) && status == 0)
        << suite_testing::read_file(dir / "screen.log");
  }
  const std::string five = bond_valence_sums("five");
  EXPECT_NE(five.find("Sums:    5.004("), std::string::npos) << five;
  EXPECT_EQ(bond_valence_sums("four"), five);
  const std::string want = std::string(cell_contents_py) + "want = {'Ca': 10, 'P': 6, 'O': 24, 'F': 2}\n";
  const std::string cif_check = "import gemmi, sys\n" + want + R"(
s = gemmi.make_small_structure_from_block(gemmi.cif.read_file(sys.argv[1])['Fluorapatite'])
assert [site.occ for site in s.sites] == [1.0] * 7, [site.occ for site in s.sites]
assert_close(cell_contents(s), want)
)";
  EXPECT_EQ(suite_testing::python_check(cif_check, (dir / "four.cif").string()), "");
  const std::string shelx_check = "import iotbx.shelx, sys\n" + want + R"(
xs = iotbx.shelx._cctbx_xray_structure_from(file=open(sys.argv[1]))
counts = {}
for sc in xs.scatterers():
    counts[sc.scattering_type] = counts.get(sc.scattering_type, 0) + sc.occupancy * sc.multiplicity()
assert_close(counts, want)
sofs = {line.split()[0]: line.split()[5] for line in open(sys.argv[1]) if line[:3] in ('Ca1', 'F  ')}
assert sofs == {'Ca1': '10.33333', 'F': '10.16667'}, sofs
)";
  EXPECT_EQ(suite_testing::python_check(shelx_check, (dir / "four.ins").string()), "");
  const std::string cfl_check = suite_testing::gemmi_cfl_structure + R"(import sys
s, M, atoms, multiplicity = cfl_structure(open(sys.argv[1]).read())
assert len(atoms) == 7, atoms
assert all(abs(float(occ) - multiplicity[label] / M) <= 5e-6 + 1e-12 for label, k, x, y, z, b, occ in atoms), atoms
)";
  EXPECT_EQ(suite_testing::python_check(cfl_check, (dir / "four_1.cfl").string()), "");
}

}  // namespace
