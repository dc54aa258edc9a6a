// The structure exports of a refined run: qvrun refines the bundled PbSO4
// neutron pattern and writes its CIF report, profile CIF, SHELX and viewer
// files (and, asked, the charge-flipping inputs), which independent readers (python3-gemmi, the library's SHELX
// reader) read back with the refined cell, group and atoms; the SHELX reflections of a calculated pattern
// hold its structure factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

bool have_gemmi() { return std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") == 0; }

// Runs a python check on a file; true when every assertion holds.
bool python_check(const std::string& program, const fs::path& file) {
  const fs::path script = fs::path(suite_testing::scratch_path()) / "check.py";
  std::ofstream(script) << program;
  return std::system(("/usr/bin/python3 " + script.string() + " " + file.string()).c_str()) == 0;
}

// The refined value and its deviation of a parameter in the listing's final table.
std::pair<double, double> refined(const std::string& listing, const std::string& name) {
  const auto at = listing.rfind(": " + name);
  if (at == std::string::npos) return {1e30, 0};
  std::istringstream in(listing.substr(at + name.size() + 2));
  double v = 0, s = 0;
  std::string open, plus_minus;
  in >> v >> open >> plus_minus >> s;
  return {v, s};
}

class ExportsPbso4 : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A directory of the suite's own: a test's scratch directory goes with its test.
    dir = fs::temp_directory_path() / ("exports_pbso4." + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
      fs::copy_file(fs::path(SUITE_TEST_DATA) / file, dir / file, fs::copy_options::overwrite_existing);
    const auto cwd = fs::current_path();
    fs::current_path(dir);
    int status = -1;
    ran = runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "screen.log", &status) && status == 0;
    fs::current_path(cwd);
    std::ifstream in(dir / "pbso4.out");
    std::stringstream text;
    text << in.rdbuf();
    listing = text.str();
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  static inline fs::path dir;
  static inline bool ran = false;
  static inline std::string listing;
};

TEST_F(ExportsPbso4, CifReportCarriesTheRefinedStructureForAnIndependentReader) {
  ASSERT_TRUE(ran);
  const auto a = refined(listing, "Cell_A_ph1_pat1");
  const auto x = refined(listing, "X_Pb_ph1");
  ASSERT_LT(a.first, 1e29) << "refined cell in the listing";
  ASSERT_GT(a.second, 0.0);
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi absent";
  std::ostringstream check;
  check.precision(7);
  check << "import gemmi, re, sys\n"
           "d = gemmi.cif.read_file(sys.argv[1])\n"
           "assert [b.name for b in d] == ['global', 'PbSO4'], [b.name for b in d]\n"
           "b = d['PbSO4']\n"
           "s = gemmi.make_small_structure_from_block(b)\n"
           "assert s.spacegroup_hm.replace(' ', '') == 'Pnma', s.spacegroup_hm\n"
           "assert len(b.find_loop('_symmetry_equiv_pos_as_xyz')) == 8\n"
           "assert abs(s.cell.a - " << a.first << ") < 2e-4, s.cell.a\n"
           "m = re.match(r'([-0-9.]+)\\((\\d+)\\)$', b.find_value('_cell_length_a'))\n"
           "assert m, b.find_value('_cell_length_a')\n"
           "su = int(m.group(2)) * 10 ** -len(m.group(1).split('.')[1])\n"
           "assert abs(su - " << a.second << ") <= 0.6 * 10 ** -len(m.group(1).split('.')[1]), su\n"
           "assert [site.label for site in s.sites] == ['Pb', 'S', 'O1', 'O2', 'O3']\n"
           "pb = s.sites[0]\n"
           "assert abs(pb.fract.x - " << x.first << ") < 2e-4, pb.fract.x\n"
           "assert abs(pb.fract.y - 0.25) < 1e-9\n"
           "xs = list(b.find_loop('_atom_site_fract_x'))\n"
           "assert all('(' in v for v in xs), xs\n"
           "assert '(' not in list(b.find_loop('_atom_site_fract_y'))[0]\n"
           "assert all(abs(site.occ - 1) < 1e-6 for site in s.sites)\n"
           "assert all(0.001 < site.u_iso < 0.05 for site in s.sites)\n"
           "assert gemmi.cif.as_number(b.find_value('_refine_ls_number_parameters')) > 10\n"
           "assert b.find_value('_diffrn_radiation_wavelength').strip() == '1.90900'\n";
  EXPECT_TRUE(python_check(check.str(), dir / "pbso4.cif"));
}

// The profile CIF holds every point outside the excluded region, and the
// reflections with their measured F^2, the calculated F^2 scaled by
// Iobs/Icalc as the listing gives them (it was scaled by the square root of
// that ratio, the ratio of the amplitudes).
TEST_F(ExportsPbso4, ProfileCifHoldsEveryPointOutsideTheExcludedRegion) {
  ASSERT_TRUE(ran);
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi absent";
  const std::string check =
      "import gemmi, sys\n"
      "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
      "assert b.name == 'PBSO4', b.name\n"
      "ids = [int(v) for v in b.find_loop('_pd_proc_point_id')]\n"
      "n = int(b.find_value('_pd_proc_number_of_points'))\n"
      "assert len(ids) == n, (len(ids), n)\n"
      "assert ids[0] == 2 and ids[-1] == 2919, (ids[0], ids[-1])\n"  // the point at 10 deg lies in the excluded region 0 to 10
      "tth = [gemmi.cif.as_number(v) for v in b.find_loop('_pd_proc_2theta_corrected')]\n"
      "assert all(t2 > t1 for t1, t2 in zip(tth, tth[1:]))\n"
      "yo = list(b.find_loop('_pd_proc_intensity_total'))\n"
      "assert all('(' in v for v in yo)\n"
      "yc = [gemmi.cif.as_number(v) for v in b.find_loop('_pd_calc_intensity_total')]\n"
      "bk = [gemmi.cif.as_number(v) for v in b.find_loop('_pd_proc_intensity_bkg_calc')]\n"
      "assert all(c >= k - 1e-3 for c, k in zip(yc, bk)) and max(c - k for c, k in zip(yc, bk)) > 100\n"
      "h = b.find_loop('_refln_index_h')\n"
      "assert len(h) > 100 and all(p == '1' for p in b.find_loop('_pd_refln_phase_id'))\n"
      "d = [gemmi.cif.as_number(v) for v in b.find_loop('_refln_d_spacing')]\n"
      "assert abs(d[0] - 5.37) < 0.01, d[0]\n"
      // The measured F^2 of each reflection is its calculated F^2 times
      // Iobs/Icalc of the listing, not times the square root of that ratio.
      "ratio = {}\n"
      "for line in open(sys.argv[1].replace('PBSO4_prof.cif', 'pbso4.out')):\n"
      "    w = line.split()\n"
      "    if len(w) == 15 and all(x.lstrip('-').isdigit() for x in w[:6]) and float(w[9]) > 50:\n"
      "        ratio[tuple(int(x) for x in w[2:5])] = float(w[10]) / float(w[9])\n"
      "rows = b.find(['_refln_index_h', '_refln_index_k', '_refln_index_l', '_refln_F_squared_meas',\n"
      "               '_refln_F_squared_calc'])\n"
      "compared = 0\n"
      "for r in rows:\n"
      "    hkl = tuple(int(r[i]) for i in range(3))\n"
      "    if hkl in ratio:\n"
      "        meas, calc = gemmi.cif.as_number(r[3]), gemmi.cif.as_number(r[4])\n"
      "        assert abs(meas / calc - ratio[hkl]) < 0.003 * ratio[hkl] + 0.002, (hkl, meas / calc, ratio[hkl])\n"
      "        compared += 1\n"
      "assert compared > 30, compared\n";
  EXPECT_TRUE(python_check(check, dir / "PBSO4_prof.cif"));
}

TEST_F(ExportsPbso4, ShelxFileReadsBackIntoTheSameStructure) {
  ASSERT_TRUE(ran);
  const auto lines = lines_of(dir / "pbso4.ins");
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> padded;
  for (const auto& l : lines) padded.push_back(l + std::string(256 - std::min<std::size_t>(l.size(), 256), ' '));
  latx_structure_files::Cell_Type cell;
  latx_structure_files::Space_Group_Type spg;
  latx_structure_files::Atom_List_Type atoms;
  latx_structure_files::Read_SHELX_Structure(padded, static_cast<int>(padded.size()), cell, spg, atoms);
  ASSERT_FALSE(latx_structure_files::err_strfiles) << latx_structure_files::err_strfiles_mess;
  EXPECT_EQ(spg.SG_Num, 62) << spg.HM_Symb;
  EXPECT_EQ(spg.Multiplicity, 8);
  EXPECT_NEAR(cell.lengths[0], refined(listing, "Cell_A_ph1_pat1").first, 1e-4);
  EXPECT_NEAR(cell.lengths[1], refined(listing, "Cell_B_ph1_pat1").first, 1e-4);
  EXPECT_NEAR(cell.lengths[2], refined(listing, "Cell_C_ph1_pat1").first, 1e-4);
  ASSERT_EQ(atoms.natoms, 5);
  const std::map<std::string, std::string> species{{"Pb", "PB"}, {"S", "S"}, {"O1", "O"}, {"O2", "O"}, {"O3", "O"}};
  for (int i = 1; i <= atoms.natoms; ++i) {
    const auto& at = atoms.atoms(i);
    const std::string label = at.label.substr(0, at.label.find(' '));
    ASSERT_TRUE(species.count(label)) << label;
    EXPECT_NEAR(at.x[0], refined(listing, "X_" + label + "_ph1").first, 2e-5) << label;
    EXPECT_NEAR(at.x[2], refined(listing, "Z_" + label + "_ph1").first, 2e-5) << label;
    // Occupancies of the site on the scale of the first atom: the mirror sites half the general one.
    EXPECT_NEAR(at.occ, label == "O3" ? 1.0 : 0.5, 1e-5) << label;
    EXPECT_NEAR(at.biso, refined(listing, "Biso_" + label + "_ph1").first, 1e-3) << label;
  }
}

TEST_F(ExportsPbso4, ViewerFileListsTheRefinedAtoms) {
  ASSERT_TRUE(ran);
  const auto lines = lines_of(dir / "pbso41.tdw");
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[2], "SPACEG P n m a             ");
  EXPECT_EQ(lines[3].substr(0, 5), "CELL ");
  EXPECT_NE(lines[3].find("DISPLAY MULTIPLE"), std::string::npos);
  int atoms = 0;
  for (const auto& l : lines)
    if (l.rfind("ATOM ", 0) == 0) {
      ++atoms;
      std::istringstream in(l.substr(5));
      std::string label, species;
      double x = 0;
      in >> label >> species >> x;
      EXPECT_NEAR(x, refined(listing, "X_" + label + "_ph1").first, 1e-5) << l;
    }
  EXPECT_EQ(atoms, 5);
}

// With the Fourier option 7 the run writes the inputs of the outside
// charge-flipping and maximum-entropy programs beside its reflection file:
// the eight operators of Pnma with their commas turned into two blanks, the
// refined cell, and the cell content of the PbSO4 phase, Pb4 S4 O16.
TEST(ExportsPbso4Fourier, ChargeFlippingInputsDescribeThePhase) {
  const suite_testing::in_scratch_dir here;
  std::ifstream in(fs::path(SUITE_TEST_DATA) / "pbso4.pcr");
  std::stringstream text;
  text << in.rdbuf();
  std::string pcr = text.str();
  const std::string flags = "   0   0   1   0   4   0   3  12   0   2   0  !-> Patt#: 1";
  const auto at = pcr.find(flags);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, flags.size(), "   0   0   1   0   4   0   3  12   0   7   0  !-> Patt#: 1");
  std::ofstream("pbso4.pcr") << pcr;
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", "PBSO4.CWN");
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "screen.log", &status));
  ASSERT_EQ(status, 0);
  EXPECT_GT(lines_of("pbso4.fou").size(), 100u) << "the reflection file the inputs name";
  const std::vector<std::string> operators = {"x  y  z", "x+1/2  -y+1/2  -z+1/2", "-x  y+1/2  -z", "-x+1/2  -y  z+1/2",
                                              "-x  -y  -z", "-x+1/2  y+1/2  z+1/2", "x  -y+1/2  z", "x+1/2  y  -z+1/2"};
  for (const char* file : {"pbso4.spf", "edma.input"}) {
    const auto lines = lines_of(file);
    const auto find = [&lines](const std::string& start) {
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0) return i;
      return lines.size();
    };
    ASSERT_LT(find("composition "), lines.size()) << file;
    EXPECT_EQ(lines[find("composition ")], "composition   Pb4  S4  O16") << file;
    EXPECT_EQ(lines[find("# Space group  ")], "# Space group  P n m a") << file;
    const std::size_t first = find("symmetry") + 1;
    ASSERT_EQ(find("endsymmetry"), first + operators.size()) << file;
    for (std::size_t k = 0; k < operators.size(); ++k)
      EXPECT_EQ(lines[first + k], operators[k] + std::string(48 - operators[k].size(), ' ')) << file;
    std::istringstream cell(lines[find("cell ")].substr(5));
    double a = 0;
    cell >> a;
    EXPECT_NEAR(a, refined(suite_testing::read_file("pbso4.out"), "Cell_A_ph1_pat1").first, 1e-4) << file;
  }
  const auto spf = lines_of("pbso4.spf");
  ASSERT_GE(spf.size(), 2u);
  EXPECT_EQ(spf[spf.size() - 2], "fbegin  pbso4.fou");
  EXPECT_EQ(spf.back(), "endf");
}

// In a run of several patterns each pattern's reflections go to CODE_n.fou:
// the charge-flipping input names the file that the run wrote.
TEST(ExportsPbso4Fourier, ChargeFlippingInputOfSeveralPatternsNamesTheFileWritten) {
  const suite_testing::in_scratch_dir here;
  for (const char* file : {"pbso4_three_patterns.pcr", "PBSO4.CWN", "PBSO4.XRA"})
    fs::copy_file(fs::path(SUITE_TEST_DATA) / file, file);
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4_three_patterns"}, "screen.log", &status));
  ASSERT_EQ(status, 0);
  const auto spf = lines_of("pbso4_three_patterns.spf");
  ASSERT_GE(spf.size(), 2u);
  EXPECT_EQ(spf[spf.size() - 2], "fbegin  pbso4_three_patterns_3.fou");
  EXPECT_GT(lines_of("pbso4_three_patterns_3.fou").size(), 100u);
  EXPECT_FALSE(fs::exists("pbso4_three_patterns.fou"));
}

// The profile CIF of each pattern of a run is its own file: the three
// patterns of PBSO4.CWN, PBSO4.XRA and PBSO4.CWN again, whose data files share
// one name, write PBSO4_1_prof.cif to PBSO4_3_prof.cif, each the block of its
// pattern with its probe and wavelength, read by gemmi (each replaced the one
// before in PBSO4_prof.cif, which held pattern 3 alone).
TEST(ExportsPbso4Fourier, ProfileCifsOfPatternsOfOneDataNameAreKeptApart) {
  const suite_testing::in_scratch_dir here;
  for (const char* file : {"PBSO4.CWN", "PBSO4.XRA"}) fs::copy_file(fs::path(SUITE_TEST_DATA) / file, file);
  std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4_three_patterns.pcr");
  const std::string outputs = "!Mat Pcr NLI Rpa Sym Sho\n   0   1   1   0   0   0\n";
  ASSERT_NE(pcr.find(outputs), std::string::npos);
  pcr.replace(pcr.find(outputs), outputs.size(), "!Mat Pcr NLI Rpa Sym Sho\n   0   1   1  -1   0   0\n");
  std::ofstream("three.pcr") << pcr;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"three"}, "screen.log", &status));
  ASSERT_EQ(status, 0);
  EXPECT_FALSE(fs::exists("PBSO4_prof.cif"));
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi absent";
  const struct {
    int pattern;
    const char* probe;
    const char* wavelength;
  } patterns[] = {{1, "neutrons", "1.9090"}, {2, "x-rays", "1.5405"}, {3, "neutrons", "1.9090"}};
  for (const auto& p : patterns) {
    const std::string check = std::string("import gemmi, sys\n") +
                              "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                              "assert b.name == 'PBSO4', b.name\n"
                              "assert b.find_value('_diffrn_radiation_probe') == '" + p.probe + "'\n"
                              "assert b.find_value('_diffrn_radiation_wavelength') == '" + p.wavelength + "'\n"
                              "assert len(b.find_loop('_pd_proc_point_id')) > 2000\n";
    const std::string file = "PBSO4_" + std::to_string(p.pattern) + "_prof.cif";
    EXPECT_TRUE(python_check(check, file)) << file;
    EXPECT_NE(suite_testing::read_file(file).find("# Powder diffraction pattern number   " + std::to_string(p.pattern)),
              std::string::npos)
        << file;
  }
}

// With the Fourier option 2 the run writes its reflections as F and sigma(F)
// in the columns SHELX reads (3I4,2F8.2) beside instructions that say so
// (HKLF 3), and nothing else: no phase line heads them (a SHELX reader
// stopped at its text). A calculated pattern (Job 2), whose observed structure factors
// are the calculated F2, gives F there: the square root of the F2 of its
// reflection file (Hkl 2), reflection by reflection (the column held F2,
// 27915.57 for 0 1 1, run into its l).
TEST(ExportsPbso4Fourier, TheShelxReflectionsOfACalculatedPatternAreItsStructureFactors) {
  const suite_testing::in_scratch_dir here;
  std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4.pcr");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"   1   5   0   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
                                            "   2   5   0   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1"},
        {"   0   0   1   0   4   0   3  12   0   2   0  !-> Patt#: 1",
         "   0   0   1   0   4   0   3  12   2   2   0  !-> Patt#: 1"}}) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  std::ofstream("pbso4.pcr") << pcr;
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", "PBSO4.CWN");
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "screen.log", &status));
  ASSERT_EQ(status, 0);
  const auto ins = lines_of("pbso4.ins");
  EXPECT_NE(std::find(ins.begin(), ins.end(), "HKLF 3"), ins.end());
  // F2 of each reflection of the reflection file: h k l Mult sinT/lamb 2T Fwhm F2 sf2
  std::map<std::array<int, 3>, double> f2;
  for (const std::string& line : lines_of("pbso4.hkl")) {
    std::istringstream words(line);
    std::array<int, 3> h{};
    double v[6] = {};
    if (words >> h[0] >> h[1] >> h[2] >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) f2[h] = v[4];
  }
  ASSERT_GT(f2.size(), 150u);
  // the Fourier file by the columns SHELX reads, from its first line
  const auto fou = lines_of("pbso4.fou");
  ASSERT_GT(fou.size(), 150u);
  std::size_t read = 0;
  for (std::size_t i = 0; i < fou.size(); ++i) {
    const std::string& line = fou[i];
    ASSERT_GE(line.size(), 28u) << line;
    const std::array<int, 3> h{std::stoi(line.substr(0, 4)), std::stoi(line.substr(4, 4)), std::stoi(line.substr(8, 4))};
    const double f = std::stod(line.substr(12, 8)), sigma = std::stod(line.substr(20, 8));
    ASSERT_TRUE(f2.count(h)) << line;
    EXPECT_NEAR(f, std::sqrt(f2[h]), 5e-4 * std::max(1.0, f)) << line;
    EXPECT_GT(sigma, 0.0) << line;
    ++read;
  }
  EXPECT_EQ(read, f2.size());
}

// A pattern of two phases with the Fourier option 2 (or -2) writes each
// phase's SHELX reflections to a file of its own that a structure program
// reads whole, CODE<phase>.fou, beside its instructions CODE<phase>.ins (Fou
// 2) of that phase's structure: both phases alike, no text line and no end
// record inside, where the phases shared CODE.fou, the first read to the end
// record between them and the second after a text line that a SHELX reader
// stops at.
TEST(ExportsPbso4Fourier, EachPhaseOfAPatternHasItsOwnShelxReflections) {
  for (const int fou : {2, -2}) {
    SCOPED_TRACE("Fou " + std::to_string(fou));
    const fs::path dir = suite_testing::scratch_path() / ("two_phases_fou" + std::to_string(fou));
    fs::create_directories(dir);
    std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4.pcr");
    const std::string job_line = "   1   5   0   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";
    const std::string flags = "   0   0   1   0   4   0   3  12   0   2   0  !-> Patt#: 1";
    const std::string phases = "!Nph Dum Ias Nre Cry Opt Aut\n   1";
    for (const std::string& text : {job_line, flags, phases}) ASSERT_NE(pcr.find(text), std::string::npos) << text;
    pcr.replace(pcr.find(job_line), 4, "   3");
    pcr.replace(pcr.find(flags) + 36, 4, runtime_format::format_line("(I4)", fou));
    pcr.replace(pcr.find(phases) + phases.size() - 1, 1, "2");
    // the second phase: the first one again under another name and a smaller scale
    const auto begin = pcr.find("!-------------------------------------------------------------------------------\n!  Data for PHASE");
    const auto end = pcr.find("!  2Th1/TOF1");
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    std::string second = pcr.substr(begin, end - begin);
    second.replace(second.find("\nPbSO4\n"), 7, "\nPbSO4b\n");
    second.replace(second.find("PHASE number:   1"), 17, "PHASE number:   2");
    second.replace(second.find("  1.0000       0.10000"), 8, "  0.5000");
    pcr.insert(end, second);
    std::ofstream(dir / "pbso4.pcr") << pcr;
    fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
    suite_testing::program_run how;
    how.directory = dir.string();
    how.output = (dir / "screen.log").string();
    ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, how), 0)
        << suite_testing::read_file(dir / "screen.log");
    EXPECT_FALSE(fs::exists(dir / "pbso4.fou"));
    std::size_t counts[2] = {0, 0};
    for (int k = 1; k <= 2; ++k) {
      const auto fou_lines = lines_of(dir / ("pbso4" + std::to_string(k) + ".fou"));
      for (const std::string& line : fou_lines) {
        // every line a reflection in the columns SHELX reads, none the end record
        ASSERT_GE(line.size(), 28u) << line;
        const std::array<int, 3> h{std::stoi(line.substr(0, 4)), std::stoi(line.substr(4, 4)),
                                   std::stoi(line.substr(8, 4))};
        EXPECT_NE(h, (std::array<int, 3>{0, 0, 0})) << "phase " << k;
        EXPECT_GT(std::stod(line.substr(20, 8)), 0.0) << line;
      }
      counts[k - 1] = fou_lines.size();
      EXPECT_GT(fou_lines.size(), 150u) << "phase " << k;
      const auto ins = lines_of(dir / ("pbso4" + std::to_string(k) + ".ins"));
      if (fou == 2) {
        EXPECT_NE(std::find(ins.begin(), ins.end(), "HKLF 3"), ins.end()) << "phase " << k;
        EXPECT_NE(std::find_if(ins.begin(), ins.end(), [](const std::string& l) { return l.rfind("O3 ", 0) == 0; }),
                  ins.end());
      } else {
        EXPECT_TRUE(ins.empty()) << "no instructions for Fou -2";
      }
    }
    EXPECT_EQ(counts[0], counts[1]) << "the two phases have the same reflections";
    EXPECT_FALSE(fs::exists(dir / "pbso4.ins"));
  }
}

// The reflections of the Fourier file of a run of the PbSO4 pattern with the
// Fourier option fou, calculated (Job 3) or refined against the observed
// pattern (Job 1): the numbers of each line after its indices, and whether a
// phase line heads them; with the listing and the charge-flipping input.
struct Fourier_Run {
  fs::path dir;
  std::map<std::array<int, 3>, std::vector<double>> rows;
  bool phase_line = false;
  std::string listing;
  std::vector<std::string> spf;
};

Fourier_Run fourier_run(int job, int fou) {
  const fs::path dir = suite_testing::scratch_path() / ("job" + std::to_string(job) + "_fou" + std::to_string(fou));
  fs::create_directories(dir);
  std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4.pcr");
  const std::string job_line = "   1   5   0   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";
  const std::string flags = "   0   0   1   0   4   0   3  12   0   2   0  !-> Patt#: 1";
  pcr.replace(pcr.find(job_line), 4, runtime_format::format_line("(I4)", job));
  pcr.replace(pcr.find(flags) + 36, 4, runtime_format::format_line("(I4)", fou));
  std::ofstream(dir / "pbso4.pcr") << pcr;
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
  suite_testing::program_run how;
  how.directory = dir.string();
  how.output = (dir / "screen.log").string();
  Fourier_Run run;
  run.dir = dir;
  if (suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, how) != 0) return run;
  for (const std::string& line : lines_of(dir / "pbso4.fou")) {
    if (line.rfind(" Phase no.:", 0) == 0) {
      run.phase_line = true;
      continue;
    }
    std::istringstream words(line);
    std::array<int, 3> h{};
    words >> h[0] >> h[1] >> h[2];
    std::vector<double>& values = run.rows[h];
    for (double v = 0; words >> v;) values.push_back(v);
  }
  run.listing = suite_testing::read_file(dir / "pbso4.out");
  run.spf = lines_of(dir / "pbso4.spf");
  return run;
}

// |F|^2 of each reflection of the PbSO4 model of the control file (neutron
// scattering lengths, B of 0.79), computed by cctbx.
std::map<std::array<int, 3>, double> cctbx_f2() {
  std::ifstream in(fs::path(SUITE_SOURCE_ROOT) / "refinement/structure_factors/tests/data/pbso4_structure_factors.txt");
  std::map<std::array<int, 3>, double> f2;
  bool neutron = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("case ", 0) == 0) neutron = line.rfind("case neutron_iso", 0) == 0;
    std::istringstream words(line);
    std::array<int, 3> h{};
    double v = 0;
    if (neutron && words >> h[0] >> h[1] >> h[2] >> v) f2[h] = v;
  }
  return f2;
}

// Iobs/Icalc and Sigma/Iobs of each listed reflection of the first wavelength
// whose Icalc and Iobs are above 50 (the lines of 15 numbers: No., Code, h,
// k, l, Mult, Hw, ETA, 2theta, Icalc, Iobs, Sigma, F2, d, CORR).
struct Listed_Ratios {
  double Iobs_Icalc = 0, Sigma_Iobs = 0;
};

std::map<std::array<int, 3>, Listed_Ratios> listed_ratios(const std::string& listing) {
  std::map<std::array<int, 3>, Listed_Ratios> ratio;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<double> v;
    for (double x = 0; words >> x;) v.push_back(x);
    if (v.size() == 15 && words.eof() && v[1] == 1 && v[9] > 50 && v[10] > 50)
      ratio[{static_cast<int>(v[2]), static_cast<int>(v[3]), static_cast<int>(v[4])}] = {v[10] / v[9], v[11] / v[10]};
  }
  return ratio;
}

// Every Fourier option writes in each column the quantity its layout names,
// for a calculated pattern as for an observed one. The columns of each
// option: the amplitudes (Fc, Fo, |F|, Fobs'), the pairs whose modulus is
// one (A and B, Fobs' cos phi and Fobs' sin phi), the intensities (Fo^2 of
// option 7, which the charge-flipping input beside it reads as intensities
// in SHELX form) and the deviation. Of a calculated pattern each amplitude is
// the |F| of cctbx, the deviation half of it (of an intensity, twice the
// amplitude's, |F|^2): Fc and Fo of option 1 and Fo^2 of option 7 were F^2
// (0.6590 for 1 0 1, whose |F| is 0.8118), and the deviations of the options
// from Fobs' grew with the scale (2.6473). Of the refined pattern (Fo/Fc)^2
// is the Iobs/Icalc of the listing, the Fo and Fobs' of each option are those
// of options 1 and -1, Fo^2 that of option 2 squared (option 7 gave Fo,
// 0.71825 for 1 0 1, beside the intensities of its input), and the deviation
// of Fo^2 that of Iobs in the listing on the scale of Fo^2: Sigma/Iobs of
// Fo^2, never below sigma(Fo)^2 and never 0 (it was 2 Fo sigma(Fo), 0.00000
// for 5 3 4, whose Fo vanishes: a weight of 1/0 for the next program). The
// SHELX amplitudes of options 2 and -2 and the amplitudes of option 1 carry
// that deviation of Fo^2 as sqrt(F^2 + s(F^2)) - F, one sigma(Fo) in every
// file (0.42013 for 1 0 1, where they gave 0.02993, 0.02154 and option 1
// 0.0304, the counting part alone: amplitudes 5 to 20 times more certain
// than the refinement found them).
TEST(ExportsPbso4Fourier, EveryFourierOptionWritesTheQuantitiesItsColumnsName) {
  // the quantities of the columns: Fo^2 and its deviation are those of option 7
  // sigma_F and sigma_Fobs_short: the deviations of the SHELX amplitudes, Fo
  // and Fobs' of options 2 and -2, from the deviation of Fo^2
  enum Quantity { Fc, Fo, sigma_Fo, abs_F, Fobs, sigma_Fobs, Fo2, sigma_Fo2, sigma_F, sigma_Fobs_short };
  struct Layout {
    int fou;
    std::vector<std::pair<int, Quantity>> columns;                // word positions after h, k, l
    std::vector<std::pair<std::array<int, 2>, Quantity>> moduli;  // the modulus of two columns
  };
  const std::vector<Layout> layouts = {
      {1, {{0, Fc}, {2, Fo}, {3, sigma_F}}, {}},
      {-1, {{0, abs_F}, {2, Fobs}, {3, sigma_Fobs}}, {}},
      {2, {{0, Fo}, {1, sigma_F}}, {}},
      {-2, {{0, Fobs}, {1, sigma_Fobs_short}}, {}},
      {3, {{2, Fobs}}, {{{0, 1}, abs_F}}},
      {4, {{0, Fobs}, {1, abs_F}}, {}},
      {6, {{2, sigma_Fobs}}, {{{0, 1}, Fobs}}},
      {-6, {{2, sigma_Fobs}}, {{{0, 1}, abs_F}}},
      {7, {{0, Fo2}, {1, sigma_Fo2}}, {}},
      {-7, {{0, Fo2}, {1, sigma_Fo2}}, {}}};
  const auto truth = cctbx_f2();
  ASSERT_GT(truth.size(), 200u);
  // the refined pattern's Fc, Fo and sigma(Fo), and |F|, Fobs' and s'
  const Fourier_Run fo = fourier_run(1, 1), fobs = fourier_run(1, -1), fo2 = fourier_run(1, 7);
  ASSERT_GT(fo.rows.size(), 150u);
  ASSERT_EQ(fobs.rows.size(), fo.rows.size());
  ASSERT_EQ(fo2.rows.size(), fo.rows.size());
  const auto ratios = listed_ratios(fo.listing);
  ASSERT_GT(ratios.size(), 50u);
  for (const auto& [h, ratio] : ratios) {
    ASSERT_TRUE(fo.rows.count(h)) << h[0] << " " << h[1] << " " << h[2];
    const std::vector<double>& v = fo.rows.at(h);
    EXPECT_NEAR(std::pow(v[2] / v[0], 2), ratio.Iobs_Icalc, 2e-3 * ratio.Iobs_Icalc + 4e-4 / v[0])
        << h[0] << " " << h[1] << " " << h[2];
  }
  // Fc of the refined pattern is the |F| of option -1, not reduced by the share of its peak
  // inside the window (0.9944 of it for most reflections)
  for (const auto& [h, v] : fo.rows) {
    ASSERT_TRUE(fobs.rows.count(h)) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_NEAR(v[0], fobs.rows.at(h)[0], 1e-4) << h[0] << " " << h[1] << " " << h[2];
  }
  for (const Layout& layout : layouts) {
    for (const int job : {3, 1}) {
      SCOPED_TRACE("Fou " + std::to_string(layout.fou) + ", Job " + std::to_string(job));
      const Fourier_Run run = fourier_run(job, layout.fou);
      if (job == 1) {
        ASSERT_EQ(run.rows.size(), fo.rows.size());
      }
      std::size_t compared = 0;
      EXPECT_EQ(run.phase_line, std::abs(layout.fou) != 7 && std::abs(layout.fou) != 2);
      if (std::abs(layout.fou) == 7) {
        EXPECT_NE(std::find(run.spf.begin(), run.spf.end(), "# Reflection list, as intensities (F**2)"), run.spf.end());
        EXPECT_NE(std::find(run.spf.begin(), run.spf.end(), "dataformat shelx"), run.spf.end());
        // iotbx reads the file as SHELX intensities (HKLF 4), each reflection with its Fo^2 and deviation
        if (suite_testing::have_python_module("iotbx")) {
          std::string expected = "{";
          for (const auto& [h, v] : run.rows)
            expected += runtime_format::format_line("(A,3(I0,A),2(G0.6,A))", "(", h[0], ",", h[1], ",", h[2], "):(",
                                                    v[0], ",", v[1], "),");
          const std::string check = "import sys, iotbx.shelx.hklf as h\nr = h.reader(file_object=open(sys.argv[1]))\n"
                                    "got = {i: (I, s) for i, I, s in zip(r.indices(), r.data(), r.sigmas())}\n"
                                    "want = " + expected + "}\n"
                                    "assert got.keys() == want.keys(), len(got)\n"
                                    "assert all(abs(got[i][k] - want[i][k]) <= 1e-5 * max(1, want[i][k]) "
                                    "for i in got for k in (0, 1)), [i for i in got if got[i] != want[i]][:3]\n";
          EXPECT_EQ(suite_testing::python_check(check, (run.dir / "pbso4.fou").string()), "");
        }
      }
      for (const auto& [h, v] : run.rows) {
        const std::string at = std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]);
        ASSERT_TRUE(job == 3 || (fo.rows.count(h) && fobs.rows.count(h))) << at;
        if (std::abs(layout.fou) == 7) {
          ASSERT_EQ(v.size(), 2u) << at;
          EXPECT_GT(v[1], 0.0) << at << ": a deviation of 0";
          if (job == 1) {
            // the deviation of Fo^2 is at least sigma(Fo)^2, sigma(Fo) = sqrt(Fo^2 + s(Fo^2)) - Fo
            const double sigma_fo = fo.rows.at(h)[3];
            EXPECT_GE(v[1], sigma_fo * sigma_fo * (1 - 1e-3) - 1e-5) << at;
            if (ratios.count(h)) {
              EXPECT_NEAR(v[1], v[0] * ratios.at(h).Sigma_Iobs, 2e-3 * v[1] + 1e-5) << at << ": Sigma/Iobs of Fo^2";
            }
          }
        }
        // the reflections of cctbx's list (d of 1 A and more) that are not near absences
        if (!truth.count(h) || truth.at(h) < 4e-4) continue;
        const double f = std::sqrt(truth.at(h));
        ++compared;
        const auto expected = [&](Quantity q) {
          if (job == 3)
            return q == Fo2 || q == sigma_Fo2 ? f * f
                   : q == sigma_Fo || q == sigma_Fobs || q == sigma_F || q == sigma_Fobs_short ? 0.5 * f
                                                                                              : f;
          const std::vector<double>&a = fo.rows.at(h), &b = fobs.rows.at(h), &c = fo2.rows.at(h);
          // an amplitude's deviation from that of its square: sqrt(F^2 + s(F^2)) - F, the
          // deviation of Fobs'^2 that of Fo^2 on the scale of Fobs' (|F|^2 / Fc^2)
          const double s_fobs2 = c[1] * b[0] * b[0] / (a[0] * a[0]);
          double s_short = std::sqrt(b[2] * b[2] + s_fobs2) - b[2];
          // a reflection unobserved in both takes the deviation 1, as those of option -1
          if (s_short < 0.01 && b[2] < 0.01) s_short = 1.0;
          const double values[] = {a[0], a[2], a[3], b[0], b[2], b[3], a[2] * a[2], c[1],
                                   std::sqrt(a[2] * a[2] + c[1]) - a[2], s_short};
          return values[q];
        };
        // the written digits (of the options 1 and -1 too) and the rounding of the model's B
        const auto tolerance = [&](Quantity q) {
          const double fo_value = job == 3 ? f : fo.rows.at(h)[2], sigma = job == 3 ? 0.5 * f : fo.rows.at(h)[3];
          const double digits = 6e-5, relative = 3e-4 * std::abs(expected(q));
          if (q == Fo2) return relative + 2.0 * fo_value * digits + 1e-5;
          if (q == sigma_Fo2) return relative + 2.0 * (fo_value + sigma) * digits + 1e-5;
          // from the five decimals of Fo^2 and its deviation
          if (job == 1 && (q == sigma_F || q == sigma_Fobs_short)) return relative + digits + 1e-5 / (fo_value + 1e-3);
          return relative + digits;
        };
        ASSERT_GE(v.size(), layout.columns.back().first + 1u) << at;
        for (const auto& [k, q] : layout.columns) {
          if (job == 3 || q != sigma_Fo2) {
            EXPECT_NEAR(v[k], expected(q), tolerance(q)) << at << ", column " << k;
          }
        }
        for (const auto& [k, q] : layout.moduli)
          EXPECT_NEAR(std::hypot(v[k[0]], v[k[1]]), expected(q), tolerance(q)) << at << ", columns " << k[0] << ", " << k[1];
      }
      EXPECT_GT(compared, 150u);
    }
  }
}

// The SHELX reflections of the refined pattern (Fou 2, HKLF 3 in the
// instructions beside them) are the amplitudes that cctbx makes of the
// intensities of option 7 of the same run (f_sq_as_f, algorithm xtal_3_7:
// F = sqrt(F^2), sigma(F) = sqrt(F^2 + s(F^2)) - F), both files read as
// written by iotbx's SHELX reflection reader (which stopped at the phase
// line that headed option 2's file). Those of option -2, Fobs', are the
// amplitudes of the intensities Fobs'^2 of option -1 with the deviation of
// Fo^2 on their scale, |F|^2 / Fc^2 of options -1 and 1: a reflection that
// the partition gives no share, whose Fobs' is the model's |F| (3 0 1, 0.43234,
// beside an Fo of 0), has the deviation of its calculated intensity, where it
// had that of its Iobs of about 0 (2468.20).
TEST(ExportsPbso4Fourier, TheShelxAmplitudesAreThoseOfTheIntensitiesOfTheSameRun) {
  if (!suite_testing::have_python_module("iotbx")) GTEST_SKIP() << "python3-cctbx absent";
  const Fourier_Run amplitudes = fourier_run(1, 2), intensities = fourier_run(1, 7);
  const Fourier_Run shelx_fobs = fourier_run(1, -2), fobs = fourier_run(1, -1), fc = fourier_run(1, 1);
  ASSERT_GT(amplitudes.rows.size(), 150u);
  EXPECT_FALSE(amplitudes.phase_line);
  EXPECT_FALSE(shelx_fobs.phase_line);
  const std::string check =
      "import sys, iotbx.shelx.hklf as h\n"
      "from cctbx import crystal, miller\n"
      "from cctbx.array_family import flex\n"
      "sym = crystal.symmetry((8.48, 5.40, 6.96, 90, 90, 90), 'P n m a')\n"
      "def read(name):\n"
      "  r = h.reader(file_object=open(name))\n"
      "  return miller.array(miller.set(sym, r.indices()), data=r.data(), sigmas=r.sigmas())\n"
      "def columns(name):\n"
      "  rows = [l.split() for l in open(name) if not l.startswith(' Phase')]\n"
      "  return {tuple(int(w) for w in r[:3]): [float(w) for w in r[3:]] for r in rows}\n"
      "def amplitudes(i):\n"
      "  f = i.set_observation_type_xray_intensity().f_sq_as_f(algorithm='xtal_3_7')\n"
      "  return dict(zip(f.indices(), zip(f.data(), f.sigmas())))\n"
      "# the digits written: five decimals of small values, fewer of large ones\n"
      "tol = lambda F: 1e-4 * max(1, F) + 1e-5 / max(F, 1e-3)\n"
      "def compare(got, want, tol):\n"
      "  assert got.keys() == want.keys(), (len(got), len(want))\n"
      "  bad = [(k, got[k], want[k]) for k in got\n"
      "         if any(abs(got[k][n] - want[k][n]) > tol(want[k]) for n in (0, 1))]\n"
      "  assert not bad, bad[:3]\n"
      "f = read(sys.argv[1])\n"
      "compare(dict(zip(f.indices(), zip(f.data(), f.sigmas()))), amplitudes(read(sys.argv[2])),\n"
      "        lambda w: tol(w[0]))\n"
      "# option -2 against Fobs'^2 of option -1 with s(Fo^2) |F|^2 / Fc^2 (options 7, -1, 1)\n"
      "s2 = dict(zip(read(sys.argv[2]).indices(), read(sys.argv[2]).sigmas()))\n"
      "minus1, one = columns(sys.argv[4]), columns(sys.argv[5])\n"
      "keys = list(minus1)\n"
      "i = miller.array(miller.set(sym, flex.miller_index(keys)),\n"
      "                 data=flex.double([minus1[k][2] ** 2 for k in keys]),\n"
      "                 sigmas=flex.double([s2[k] * minus1[k][0] ** 2 / one[k][0] ** 2 for k in keys]))\n"
      "want = amplitudes(i)\n"
      "# a reflection weak in both takes the deviation 1\n"
      "want = {k: (F, 1.0 if F < 0.01 and s < 0.01 else s) for k, (F, s) in want.items()}\n"
      "g = read(sys.argv[3])\n"
      "got = dict(zip(g.indices(), zip(g.data(), g.sigmas())))\n"
      "# (Fobs', |F| and Fc of the options -1 and 1 have four decimals)\n"
      "compare(got, want, lambda w: 1e-4 * max(1, w[0]) + 2e-3 * w[1] + 1e-4 / max(w[0], 1e-2))\n"
      "assert max(s for F, s in got.values()) < 2, max(got.values(), key=lambda v: v[1])\n";
  EXPECT_EQ(suite_testing::python_check(check, (amplitudes.dir / "pbso4.fou").string() + " " +
                                                   (intensities.dir / "pbso4.fou").string() + " " +
                                                   (shelx_fobs.dir / "pbso4.fou").string() + " " +
                                                   (fobs.dir / "pbso4.fou").string() + " " +
                                                   (fc.dir / "pbso4.fou").string()),
            "");
}

// The amplitudes of a profile-matching phase (Jbt -2, CODE1.hkl) carry the
// sigma(Fo) of the Fourier file of the same run (option 1), that of the
// observed intensity, where they kept the counting part alone (0 4 0 of
// PbSO4: 0.014 beside the Fourier file's 0.1266).
TEST(ExportsPbso4Fourier, TheProfileMatchingAmplitudesCarryTheSigmaOfTheFourierFile) {
  const fs::path dir = suite_testing::scratch_path() / "profile_matching_amplitudes";
  fs::create_directories(dir);
  std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4.pcr");
  const std::string flags = "   0   0   1   0   4   0   3  12   0   2   0  !-> Patt#: 1";
  const std::string phase = "   5   0   0   0   0   0   0       1213.0400   0   0";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  ASSERT_NE(pcr.find(phase), std::string::npos);
  pcr.replace(pcr.find(flags) + 36, 4, "   1");
  pcr.replace(pcr.find(phase) + 12, 4, "  -2");
  std::ofstream(dir / "pbso4.pcr") << pcr;
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
  suite_testing::program_run how;
  how.directory = dir.string();
  how.output = (dir / "screen.log").string();
  ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, how), 0) << suite_testing::read_file(how.output);
  std::map<std::array<int, 3>, double> fourier_sigma;
  for (const std::string& line : lines_of(dir / "pbso4.fou")) {
    std::istringstream words(line);
    std::array<int, 3> h{};
    std::vector<double> v;
    if (!(words >> h[0] >> h[1] >> h[2])) continue;
    for (double x = 0; words >> x;) v.push_back(x);
    if (v.size() == 4) fourier_sigma[h] = v[3];
  }
  ASSERT_GT(fourier_sigma.size(), 150u);
  std::size_t compared = 0;
  for (const std::string& line : lines_of(dir / "pbso41.hkl")) {
    std::istringstream words(line);
    std::array<int, 3> h{};
    int mult = 0;
    double amplitude = 0, sigma = 0;
    if (!(words >> h[0] >> h[1] >> h[2] >> mult >> amplitude >> sigma) || !fourier_sigma.count(h)) continue;
    ++compared;
    // three decimals in the profile-matching file, four in the Fourier file; the
    // profile-matching file's deviation is at least 0.002
    EXPECT_NEAR(sigma, std::max(fourier_sigma.at(h), 0.002), 6e-4) << h[0] << " " << h[1] << " " << h[2];
  }
  EXPECT_GT(compared, 150u);
}

// The Fourier records of each phase of a control file's model, by phase
// number and reflection: the numbers after h, k and l.
using Phase_Rows = std::map<int, std::map<std::array<int, 3>, std::vector<double>>>;

Phase_Rows two_phase_fourier(int fou) {
  const fs::path dir = suite_testing::scratch_path() / ("two_phases_fou" + std::to_string(fou));
  fs::create_directories(dir);
  std::string pcr = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4_silicon.pcr");
  const std::string flags = "   0   0   1   0   4   0   3  12   0   1   0  !-> Patt#: 1";
  pcr.replace(pcr.find(flags) + 36, 4, runtime_format::format_line("(I4)", fou));
  std::ofstream(dir / "two.pcr") << pcr;
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
  suite_testing::program_run how;
  how.directory = dir.string();
  how.output = (dir / "screen.log").string();
  Phase_Rows rows;
  if (suite_testing::run_program(QVRUN_PROGRAM, {"two"}, how) != 0) return rows;
  int phase = 0;
  for (const std::string& line : lines_of(dir / "two.fou")) {
    if (line.rfind(" Phase no.:", 0) == 0) {
      phase = std::stoi(line.substr(11, 4));
      continue;
    }
    std::istringstream words(line);
    std::array<int, 3> h{};
    words >> h[0] >> h[1] >> h[2];
    std::vector<double>& values = rows[phase][h];
    for (double v = 0; words >> v;) values.push_back(v);
  }
  return rows;
}

// Fc of the Fourier file of each phase of an observed pattern (Fou 1) is the
// |F| of its structure factor, the one cctbx computes from the control file's
// model, and Fo is Fobs' = |F| sqrt(Iobs/Icalc) of Fou 4: they were reduced by
// the share of the calculated peak inside its window and the measured range
// (1 0 1 of PbSO4, Fc 0.5852 and Fo 0.8750 for 0.5944 and 0.8886; 8 2 0
// beside the excluded region from 153 degrees, 3.1886 for 3.2559; 2 2 0 of
// silicon, 3.1910 for 3.2089), so that a map or a structure refinement made
// from the file carried an error that moved from one reflection to the next.
TEST(ExportsPbso4Fourier, TheAmplitudesOfEveryPhaseAreThoseOfItsStructureFactors) {
  const Phase_Rows fou1 = two_phase_fourier(1), fou4 = two_phase_fourier(4);
  ASSERT_EQ(fou1.size(), 2u);
  ASSERT_EQ(fou4.size(), 2u);
  for (const auto& [phase, rows] : fou1) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    EXPECT_GT(rows.size(), phase == 1 ? 150u : 5u);
    std::size_t observed = 0;
    for (const auto& [h, v] : rows) {
      const std::string at = std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]);
      ASSERT_TRUE(fou4.at(phase).count(h)) << at;
      const std::vector<double>& w = fou4.at(phase).at(h);
      ASSERT_EQ(v.size(), 4u) << at;
      EXPECT_NEAR(v[0], w[1], 1e-4) << at << ": Fc and |F|";
      // (Fobs' of a reflection that the partition gave no share is |F|, its Fo about 0)
      if (v[2] < 1e-3) continue;
      ++observed;
      EXPECT_NEAR(v[2], w[0], 1e-4) << at << ": Fo and Fobs'";
    }
    EXPECT_GT(observed, phase == 1 ? 140u : 5u);
  }
  if (!suite_testing::have_python_module("cctbx")) GTEST_SKIP() << "python3-cctbx absent";
  const std::string check =
      "import sys, math\n"
      "from cctbx import xray, crystal, miller\n"
      "from cctbx.array_family import flex\n"
      "# the two phases of the control file: cell, group and atoms (label, type, x, y, z, B)\n"
      "phases = {1: ((8.466955, 5.389535, 6.948733, 90, 90, 90), 'P n m a',\n"
      "              [('Pb', 'Pb', 0.18733, 0.25, 0.16706, 1.53158), ('S', 'S', 0.06516, 0.25, 0.68215, 0.52798),\n"
      "               ('O1', 'O', -0.09227, 0.25, 0.59563, 2.06749), ('O2', 'O', 0.19397, 0.25, 0.54328, 1.66302),\n"
      "               ('O3', 'O', 0.08065, 0.02700, 0.80925, 1.44117)]),\n"
      "          2: ((5.431, 5.431, 5.431, 90, 90, 90), 'F d -3 m :1', [('Si', 'Si', 0, 0, 0, 0.5)])}\n"
      "rows = {}\n"
      "for line in open(sys.argv[1]):\n"
      "  if line.startswith(' Phase no.:'):\n"
      "    phase = int(line[11:15]); rows[phase] = {}\n"
      "  else:\n"
      "    w = line.split(); rows[phase][tuple(int(x) for x in w[:3])] = float(w[3])\n"
      "assert sorted(rows) == [1, 2], sorted(rows)\n"
      "for phase, (cell, group, atoms) in phases.items():\n"
      "  cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)\n"
      "  sc = flex.xray_scatterer()\n"
      "  for label, kind, x, y, z, b in atoms:\n"
      "    sc.append(xray.scatterer(label=label, site=(x, y, z), u=b / (8 * math.pi ** 2), scattering_type=kind))\n"
      "  xs = xray.structure(crystal_symmetry=cs, scatterers=sc)\n"
      "  xs.scattering_type_registry(table='neutron')\n"
      "  hs = sorted(rows[phase])\n"
      "  f = miller.set(cs, flex.miller_index(hs), anomalous_flag=False).structure_factors_from_scatterers(\n"
      "      xs, algorithm='direct').f_calc()\n"
      "  # cctbx's scattering lengths in fm, those of the file in 1e-12 cm\n"
      "  bad = [(h, rows[phase][h], abs(F) / 10) for h, F in zip(f.indices(), f.data())\n"
      "         if abs(rows[phase][h] - abs(F) / 10) > 2e-4 * max(1, abs(F) / 10)]\n"
      "  assert not bad, (phase, len(bad), bad[:3])\n";
  const fs::path written = suite_testing::scratch_path() / "two_phases_fou1" / "two.fou";
  EXPECT_EQ(suite_testing::python_check(check, written.string()), "");
}

}  // namespace

namespace {

// The CIF report of a phase in an origin-choice-2 setting (the PbSO4 run with
// its group made P m m n, one cycle): the Hermann-Mauguin name carries the
// choice, and gemmi's group of that name has the operators of the file.
TEST(ExportsOriginChoice, CifReportNamesTheOriginChoice) {
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "PBSO4.CWN", "PBSO4.CWN");
  std::string control = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pbso4.pcr");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\nP n m a  ", "\nP m m n  "},
                                 {"\n 15  0.10  1.00", "\n  1  0.10  1.00"}}) {
    const std::size_t at = control.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    control.replace(at, from.size(), to);
  }
  std::ofstream("pbso4.pcr") << control;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"pbso4"}, "screen.log", &status));
  ASSERT_EQ(status, 0) << suite_testing::read_file("screen.log");
  const std::string check =
      "import gemmi, sys\n"
      "b = gemmi.cif.read_file(sys.argv[1])['PbSO4']\n"
      "hm = gemmi.cif.as_string(b.find_value('_symmetry_space_group_name_H-M'))\n"
      "assert hm == 'P m m n:2', hm\n"
      "ops = {gemmi.Op(gemmi.cif.as_string(o)).wrap().triplet() for o in b.find_loop('_symmetry_equiv_pos_as_xyz')}\n"
      "assert ops == {o.triplet() for o in gemmi.find_spacegroup_by_name(hm).operations()}, ops\n";
  EXPECT_TRUE(python_check(check, "pbso4.cif"));
}

}  // namespace
