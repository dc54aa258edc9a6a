// fourier as a program on the files of a refinement: qvrun refines nothing
// (no cycles) on the bundled PbSO4 neutron and X-ray examples with the Fourier
// output switched on and writes the reflection file and the control template;
// fourier computes the maps from them. Independent truth: gemmi's FFT of the
// same reflections, gemmi's structure factors, the positions of the atoms and
// of the vectors between them, and gemmi and an XML parser reading the exports.
// An acentric map in P 61, whose translations are sixths of c, against the
// direct sum of the structure factors of every reflection of the sphere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <iomanip>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fourier_map_file.h"
#include "latx_crystallographic_symmetry.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace sym = latx_crystallographic_symmetry;

const std::array<float, 3> cell{8.48f, 5.398f, 6.958f};
struct Site {
  const char* label;
  std::array<float, 3> x;
};
const Site sites[] = {{"Pb", {0.1882f, 0.25f, 0.167f}},  {"S", {0.063f, 0.25f, 0.686f}},
                      {"O1", {-0.095f, 0.25f, 0.6f}},    {"O2", {0.181f, 0.25f, 0.543f}},
                      {"O3", {0.085f, 0.026f, 0.806f}}};

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

void write_lines(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const auto& l : lines) out << l << "\n";
}

// The control file of a refinement with the Fourier output (Fou 4, or the option fou) switched on and no cycles.
void fourier_output_without_cycles(const fs::path& pcr, const std::string& fou = "4") {
  auto lines = lines_of(pcr);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::istringstream words(lines[i + 1]);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if (lines[i].starts_with("!Ipr")) {
      w[9] = fou;
    } else if (lines[i].starts_with("!NCY")) {
      w[0] = "0";
    } else {
      continue;
    }
    std::string row;
    for (const auto& word : w) row += "  " + word;
    lines[i + 1] = row;
  }
  write_lines(pcr, lines);
}

// The template qvrun wrote, with the synthesis line replaced and further lines before End.
void fourier_job(const fs::path& from, const fs::path& to, const std::string& kind, const std::string& extra = "") {
  std::vector<std::string> out;
  for (const auto& l : lines_of(from)) {
    if (l.starts_with("Fourier")) out.push_back("Fourier " + kind);
    else if (l.starts_with("End")) out.push_back(extra + "End");
    else out.push_back(l);
  }
  write_lines(to, out);
}

// Runs a program in a directory; its exit status.
int run_in(const fs::path& dir, const std::string& program, const std::vector<std::string>& args) {
  const auto cwd = fs::current_path();
  fs::current_path(dir);
  int status = -1;
  runtime_system::execute_program_to_file(program, args, "screen.log", &status);
  fs::current_path(cwd);
  return status;
}

// A map read from a binary map file.
struct Map {
  fourier_map_file::Map_Header header;
  latx::barray3<float> rho;
  bool ok = false;
  float at(int i, int j, int k) const {
    const auto& g = header.grid;
    return rho(((i % g[0]) + g[0]) % g[0] + 1, ((j % g[1]) + g[1]) % g[1] + 1, ((k % g[2]) + g[2]) % g[2] + 1);
  }
};

Map read_map(const fs::path& file) {
  Map m;
  constexpr int unit = 40;
  if (runtime_units::open(unit, file.string(), {.status = "old", .access = "stream", .action = "read"}) != 0) return m;
  if (fourier_map_file::Read_Map_Header(unit, m.header) == fourier_map_file::Record_None) {
    m.rho.allocate(latx::bounds{1, m.header.grid[0]}, latx::bounds{1, m.header.grid[1]},
                   latx::bounds{1, m.header.grid[2]});
    m.ok = fourier_map_file::Read_Map_Density(unit, m.rho);
  }
  runtime_units::close(unit);
  return m;
}

// The peaks of a peaks file: position and density.
struct Peak {
  std::array<float, 3> x;
  float density;
};

std::vector<Peak> read_peaks(const fs::path& file) {
  std::vector<Peak> peaks;
  for (const auto& l : lines_of(file)) {
    if (l.find("Pk_") == std::string::npos) continue;
    std::istringstream in(l.substr(11));
    Peak p{};
    float occ = 0;
    in >> p.x[0] >> p.x[1] >> p.x[2] >> occ >> p.density;
    peaks.push_back(p);
  }
  return peaks;
}

// The shortest distance in angstroms between x and the images of y in the group.
float distance_to_images(const std::array<float, 3>& x, const std::array<float, 3>& y, const sym::Space_Group_Type& g) {
  float best = 1e9f;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    const auto image = sym::applyso(g.SymOp(k), {y[0], y[1], y[2]});
    float d2 = 0;
    for (int c = 0; c < 3; ++c) {
      float d = x[c] - image[c];
      d -= std::round(d);
      d2 += d * d * cell[c] * cell[c];
    }
    best = std::min(best, std::sqrt(d2));
  }
  return best;
}

// The refinement of one example, run once per test program: its folder, empty when qvrun failed.
fs::path refined(const std::string& example) {
  static std::map<std::string, fs::path> done;
  if (done.count(example)) return done[example];
  const bool neutron = example == "neutron";
  const std::vector<std::string> files = neutron ? std::vector<std::string>{"pbso4.pcr", "PBSO4.CWN"}
                                                 : std::vector<std::string>{"pbso4x.pcr", "PBSO4.XRA"};
  const fs::path dir = fs::temp_directory_path() / ("fourier_program." + std::to_string(::getpid())) / example;
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& f : files) fs::copy_file(fs::path(PBSO4_EXAMPLE) / f, dir / f);
  fourier_output_without_cycles(dir / files[0]);
  const std::string code = neutron ? "pbso4" : "pbso4x";
  const bool ok = run_in(dir, QVRUN_PROGRAM, {code}) == 0 && fs::exists(dir / (code + ".fou")) &&
                  fs::exists(dir / (code + ".inp"));
  return done[example] = ok ? dir : fs::path();
}

class FourierProgram : public testing::Test {
 protected:
  static void SetUpTestSuite() { sym::Set_SpaceGroup("P n m a", pnma); }
  static void TearDownTestSuite() {
    fs::remove_all(fs::temp_directory_path() / ("fourier_program." + std::to_string(::getpid())));
  }
  static inline sym::Space_Group_Type pnma;
};

// gemmi's map of column `column` (4 Fobs, 5 Fcal) and the phases of a reflection file, on a grid.
const char* const gemmi_map = R"(
import sys, gemmi, numpy as np
fou, column, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
nx, ny, nz = (int(v) for v in sys.argv[4:7])
rows = []
for line in open(fou):
    w = line.split()
    if len(w) >= 6 and all(c.lstrip('-').isdigit() for c in w[:3]):
        rows.append([float(w[0]), float(w[1]), float(w[2]), float(w[column - 1]), float(w[5])])
mtz = gemmi.Mtz(with_base=True)
mtz.spacegroup = gemmi.SpaceGroup('P n m a')
mtz.set_cell_for_all(gemmi.UnitCell(8.48, 5.398, 6.958, 90, 90, 90))
mtz.add_dataset('d')
mtz.add_column('F', 'F')
mtz.add_column('PHI', 'P')
mtz.set_data(np.array(rows, dtype=np.float32))
m = mtz.transform_f_phi_to_map('F', 'PHI', exact_size=[nx, ny, nz])
np.array(m, copy=False).astype('<f4').ravel(order='F').tofile(out)
)";

TEST_F(FourierProgram, ObservedAndCalculatedMapsEqualAnIndependentFft) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const fs::path neutron = refined("neutron");
  ASSERT_FALSE(neutron.empty());
  for (const auto& [kind, column] : {std::pair{"Fobs", 4}, std::pair{"Fcal", 5}}) {
    fourier_job(neutron / "pbso4.inp", neutron / "map.inp", kind);
    ASSERT_EQ(run_in(neutron, FOURIER_PROGRAM, {"map"}), 0) << suite_testing::read_file(neutron / "map.fout");
    const Map map = read_map(neutron / "map.bin");
    ASSERT_TRUE(map.ok);
    const auto& g = map.header.grid;
    EXPECT_EQ(g, (std::array<int, 3>{64, 32, 32}));
    const std::string script = suite_testing::scratch_file("gemmi_map.py"), raw = (neutron / "gemmi.raw").string();
    std::ofstream(script) << gemmi_map;
    const std::string command = "/usr/bin/python3 " + script + " " + (neutron / "pbso4.fou").string() + " " +
                                std::to_string(column) + " " + raw + " " + std::to_string(g[0]) + " " +
                                std::to_string(g[1]) + " " + std::to_string(g[2]);
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> oracle(map.rho.size());
    in.read(reinterpret_cast<char*>(oracle.data()), static_cast<std::streamsize>(oracle.size() * sizeof(float)));
    ASSERT_TRUE(in.good());
    const auto [low, high] = std::minmax_element(oracle.begin(), oracle.end());
    double worst = 0;
    for (std::size_t p = 0; p < oracle.size(); ++p) worst = std::max(worst, double(std::abs(map.rho.data()[p] - oracle[p])));
    EXPECT_LT(worst, 1e-4 * (*high - *low)) << kind;
    EXPECT_GT(*high - *low, 1.0f);
  }
}

TEST_F(FourierProgram, CalculatedMapPeaksAtTheAtomsInTheOrderOfTheirElectrons) {
  const fs::path xray = refined("xray");
  ASSERT_FALSE(xray.empty());
  fourier_job(xray / "pbso4x.inp", xray / "fc.inp", "Fcal", "Scan 12\n");
  ASSERT_EQ(run_in(xray, FOURIER_PROGRAM, {"fc"}), 0) << suite_testing::read_file(xray / "fc.fout");
  // The search takes maxima and minima by their size; the five highest maxima are the five atoms.
  std::vector<Peak> maxima;
  for (const Peak& p : read_peaks(xray / "fc.pks"))
    if (p.density > 0) maxima.push_back(p);
  std::sort(maxima.begin(), maxima.end(), [](const Peak& a, const Peak& b) { return a.density > b.density; });
  ASSERT_GE(maxima.size(), 5u);
  EXPECT_LT(distance_to_images(maxima[0].x, sites[0].x, pnma), 0.05f) << "Pb";
  EXPECT_LT(distance_to_images(maxima[1].x, sites[1].x, pnma), 0.05f) << "S";
  // The oxygen maxima stand on the ripples of the lead at the data's resolution (0.78 A).
  for (int o = 2; o < 5; ++o) {
    float best = 1e9f;
    for (int p = 2; p < 5; ++p) best = std::min(best, distance_to_images(maxima[p].x, sites[o].x, pnma));
    EXPECT_LT(best, 0.2f) << sites[o].label;
  }
  EXPECT_GT(maxima[0].density, 4 * maxima[1].density) << "Pb far above S";
  EXPECT_GT(maxima[1].density, 2 * maxima[2].density) << "S above the oxygens";
}

TEST_F(FourierProgram, PattersonPeaksAtTheOriginAndAtTheVectorsBetweenLeadAtoms) {
  const fs::path xray = refined("xray");
  ASSERT_FALSE(xray.empty());
  fourier_job(xray / "pbso4x.inp", xray / "patt.inp", "Patterson fcsq");
  ASSERT_EQ(run_in(xray, FOURIER_PROGRAM, {"patt"}), 0) << suite_testing::read_file(xray / "patt.fout");
  const Map map = read_map(xray / "patt.bin");
  ASSERT_TRUE(map.ok);
  const auto& g = map.header.grid;
  EXPECT_FLOAT_EQ(map.at(0, 0, 0), map.header.rho_max) << "the origin peak is the highest";
  std::vector<std::array<float, 3>> lead;
  for (int k = 1; k <= pnma.Multiplicity; ++k) {
    const auto x = sym::applyso(pnma.SymOp(k), {sites[0].x[0], sites[0].x[1], sites[0].x[2]});
    lead.push_back({x[0], x[1], x[2]});
  }
  int vectors = 0;
  for (const auto& a : lead)
    for (const auto& b : lead) {
      std::array<int, 3> n{};
      for (int c = 0; c < 3; ++c) n[c] = static_cast<int>(std::lround((a[c] - b[c]) * g[c]));
      if (n == std::array<int, 3>{0, 0, 0}) continue;
      ++vectors;
      const float v = map.at(n[0], n[1], n[2]);
      EXPECT_GT(v, 0.15f * map.header.rho_max) << n[0] << " " << n[1] << " " << n[2];
      // A maximum of the map within one grid step of the vector.
      float around = -1e30f;
      for (int di = -2; di <= 2; ++di)
        for (int dj = -2; dj <= 2; ++dj)
          for (int dk = -2; dk <= 2; ++dk) around = std::max(around, map.at(n[0] + di, n[1] + dj, n[2] + dk));
      float near = -1e30f;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
          for (int dk = -1; dk <= 1; ++dk) near = std::max(near, map.at(n[0] + di, n[1] + dj, n[2] + dk));
      EXPECT_EQ(near, around) << "the peak of the vector " << n[0] << " " << n[1] << " " << n[2];
    }
  EXPECT_GT(vectors, 20);
}

TEST_F(FourierProgram, DifferenceMapOfAModelWithoutSulphurPeaksAtTheSulphur) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const fs::path xray = refined("xray");
  ASSERT_FALSE(xray.empty());
  // gemmi's structure factors of the whole structure (Fobs) and of the structure without S (Fcal, phase).
  const std::string script = R"(
import sys, cmath, math, gemmi
def structure(skip):
    st = gemmi.SmallStructure()
    st.cell = gemmi.UnitCell(8.48, 5.398, 6.958, 90, 90, 90)
    st.spacegroup_hm = 'P n m a'
    for lab, el, x, y, z in [('Pb','Pb',0.1882,0.25,0.167), ('S','S',0.063,0.25,0.686), ('O1','O',-0.095,0.25,0.6),
                             ('O2','O',0.181,0.25,0.543), ('O3','O',0.085,0.026,0.806)]:
        if lab == skip: continue
        s = gemmi.SmallStructure.Site()
        s.label, s.element, s.fract, s.occ = lab, gemmi.Element(el), gemmi.Fractional(x, y, z), 1.0
        s.u_iso = 0.01
        st.add_site(s)
    st.setup_cell_images()
    return st
full, part = structure(''), structure('S')
calc = gemmi.StructureFactorCalculatorX(full.cell)
with open(sys.argv[1], 'w') as out:
    out.write(' h k l fo fc phase\n')
    for line in open(sys.argv[2]):
        w = line.split()
        if len(w) < 6 or not all(c.lstrip('-').isdigit() for c in w[:3]): continue
        h = tuple(int(c) for c in w[:3])
        fo = calc.calculate_sf_from_small_structure(full, h)
        fc = calc.calculate_sf_from_small_structure(part, h)
        out.write('%4d%4d%4d%12.4f%12.4f%12.4f\n' % (h + (abs(fo), abs(fc), math.degrees(cmath.phase(fc)) % 360)))
)";
  const std::string program = suite_testing::scratch_file("difference.py");
  std::ofstream(program) << script;
  ASSERT_EQ(std::system(("/usr/bin/python3 " + program + " " + (xray / "nos.fou").string() + " " +
                         (xray / "pbso4x.fou").string())
                            .c_str()),
            0);
  std::vector<std::string> job;
  for (const auto& l : lines_of(xray / "pbso4x.inp"))
    if (!l.starts_with("Atom")) job.push_back(l);
  write_lines(xray / "nos_template.inp", job);
  fourier_job(xray / "nos_template.inp", xray / "nos.inp", "Difference", "File fou nos.fou\n");
  ASSERT_EQ(run_in(xray, FOURIER_PROGRAM, {"nos"}), 0) << suite_testing::read_file(xray / "nos.fout");
  const auto peaks = read_peaks(xray / "nos.pks");
  ASSERT_FALSE(peaks.empty());
  const auto largest = std::max_element(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) {
    return std::abs(a.density) < std::abs(b.density);
  });
  EXPECT_GT(largest->density, 0.0f);
  EXPECT_LT(distance_to_images(largest->x, sites[1].x, pnma), 0.1f);
}

// The reflection file of the options 6 and -6 holds the coefficients A and B
// of a map, with their deviation: Fobs' cos phi and Fobs' sin phi (6), the
// calculated A and B (-6). The job template qvrun writes beside it, run as
// it stands, maps them: the map and the peaks of the observed (6) and
// calculated (-6) syntheses of the Fou 4 file of the same run, where the
// template asked for an Fobs (6) or a difference (-6) synthesis of the
// columns read as Fobs, Fcal and phase (its first peak 1.88 on the refined
// example where the observed map gives 3.15, and a false peak at 0,0,0).
TEST_F(FourierProgram, TheTemplateOfTheCoefficientOptionsMapsTheCoefficientsTheirFileHolds) {
  const fs::path neutron = refined("neutron");
  ASSERT_FALSE(neutron.empty());
  for (const auto& [fou, kind] : {std::pair{"6", "Fobs"}, std::pair{"-6", "Fcal"}}) {
    SCOPED_TRACE(std::string("Fou ") + fou);
    const fs::path dir = neutron.parent_path() / (std::string("coefficients") + fou);
    fs::create_directories(dir);
    for (const char* f : {"pbso4.pcr", "PBSO4.CWN"})
      fs::copy_file(fs::path(PBSO4_EXAMPLE) / f, dir / f, fs::copy_options::overwrite_existing);
    fourier_output_without_cycles(dir / "pbso4.pcr", fou);
    ASSERT_EQ(run_in(dir, QVRUN_PROGRAM, {"pbso4"}), 0) << suite_testing::read_file(dir / "screen.log");
    ASSERT_EQ(run_in(dir, FOURIER_PROGRAM, {"pbso4"}), 0) << suite_testing::read_file(dir / "pbso4.fout");
    fourier_job(neutron / "pbso4.inp", neutron / "synthesis.inp", kind);
    ASSERT_EQ(run_in(neutron, FOURIER_PROGRAM, {"synthesis"}), 0) << suite_testing::read_file(neutron / "synthesis.fout");
    const Map map = read_map(dir / "pbso4.bin"), truth = read_map(neutron / "synthesis.bin");
    ASSERT_TRUE(map.ok && truth.ok);
    ASSERT_EQ(map.header.grid, truth.header.grid);
    const auto [low, high] = std::minmax_element(truth.rho.data(), truth.rho.data() + truth.rho.size());
    double worst = 0;
    for (std::size_t q = 0; q < truth.rho.size(); ++q)
      worst = std::max(worst, double(std::abs(map.rho.data()[q] - truth.rho.data()[q])));
    EXPECT_LT(worst, 1e-3 * (*high - *low));
    const std::vector<Peak> peaks = read_peaks(dir / "pbso4.pks"), expected = read_peaks(neutron / "synthesis.pks");
    ASSERT_EQ(peaks.size(), expected.size());
    ASSERT_GE(peaks.size(), 5u);
    for (std::size_t k = 0; k < peaks.size(); ++k) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(peaks[k].x[c], expected[k].x[c], 2e-4) << "peak " << k + 1;
      EXPECT_NEAR(peaks[k].density, expected[k].density, 1e-3 * std::abs(expected[0].density)) << "peak " << k + 1;
    }
  }
}

// A profile-matching phase (Jbt 2) has no structure factors, and its
// template asks for the Patterson synthesis of the squares of Fobs'. The
// reflection file of option 6 holds Fobs' cos phi, Fobs' sin phi and the
// deviation with the phase 0, which its template names (fo, B, si): fourier
// maps from it the Patterson map of the Fou 4 file of the same run (Fobs',
// |F| and the phase). The file of option -6 holds the calculated A and B,
// which its template names as such.
TEST_F(FourierProgram, ThePattersonTemplateOfAProfileMatchingPhaseNamesTheColumnsOfItsFile) {
  const fs::path base = fs::temp_directory_path() / ("fourier_program." + std::to_string(::getpid())) / "matching";
  std::map<std::string, Map> maps;
  for (const auto& [fou, form] : {std::pair{"4", "Form    h k l fo fc phase"},
                                  std::pair{"6", "Form    h k l  fo  B  si"}, std::pair{"-6", "Form    h k l   A  B  si"}}) {
    SCOPED_TRACE(std::string("Fou ") + fou);
    const fs::path dir = base / fou;
    fs::create_directories(dir);
    for (const char* f : {"pbso4.pcr", "PBSO4.CWN"})
      fs::copy_file(fs::path(PBSO4_EXAMPLE) / f, dir / f, fs::copy_options::overwrite_existing);
    fourier_output_without_cycles(dir / "pbso4.pcr", fou);
    std::vector<std::string> lines = lines_of(dir / "pbso4.pcr");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)  // the phase line's Dis, Ang, Jbt and Isy
      if (lines[i].starts_with("!Nat Dis Ang Jbt"))
        lines[i + 1].replace(lines[i + 1].find("   0   0   0   0"), 16, "   0   0   2   0");
    write_lines(dir / "pbso4.pcr", lines);
    ASSERT_EQ(run_in(dir, QVRUN_PROGRAM, {"pbso4"}), 0) << suite_testing::read_file(dir / "screen.log");
    const std::vector<std::string> job = lines_of(dir / "pbso4.inp");
    EXPECT_NE(std::find(job.begin(), job.end(), "Fourier Patt FOSQ"), job.end());
    const auto named = [&](const std::string& l) { return l.starts_with(form); };
    EXPECT_NE(std::find_if(job.begin(), job.end(), named), job.end());
    if (std::string(fou) == "-6") continue;
    ASSERT_EQ(run_in(dir, FOURIER_PROGRAM, {"pbso4"}), 0) << suite_testing::read_file(dir / "pbso4.fout");
    maps[fou] = read_map(dir / "pbso4.bin");
    ASSERT_TRUE(maps[fou].ok);
  }
  const Map &map = maps["6"], &truth = maps["4"];
  ASSERT_EQ(map.header.grid, truth.header.grid);
  const auto [low, high] = std::minmax_element(truth.rho.data(), truth.rho.data() + truth.rho.size());
  ASSERT_GT(*high - *low, 0.0f);
  double worst = 0;
  for (std::size_t q = 0; q < truth.rho.size(); ++q)
    worst = std::max(worst, double(std::abs(map.rho.data()[q] - truth.rho.data()[q])));
  EXPECT_LT(worst, 1e-3 * (*high - *low));
}

// The label, x, y, z and chemical symbol of each atom of a listing's first table of atoms.
std::vector<std::vector<std::string>> listed_atoms(const fs::path& listing_file) {
  std::vector<std::vector<std::string>> atoms;
  const std::vector<std::string> listing = lines_of(listing_file);
  auto at = std::find_if(listing.begin(), listing.end(),
                         [](const std::string& l) { return l.find("Atoms information:") != std::string::npos; });
  at = std::find_if(at, listing.end(), [](const std::string& l) { return l.find("=====") != std::string::npos; });
  if (at == listing.end()) return atoms;
  for (++at; at != listing.end() && at->find_first_not_of(' ') != std::string::npos; ++at) {
    std::istringstream in(*at);
    std::vector<std::string> w{std::istream_iterator<std::string>(in), {}};
    if (w.size() >= 5) atoms.push_back({w[0], w[2], w[3], w[4], w[1]});
  }
  return atoms;
}

// The atom-coordinates file qvrun writes for a phase whose structure output is on (Jdi 1), named by
// a job's File atom line: fourier's atoms are the file's positions, label for label, each of the
// element of its site's species (S_1 is sulphur, O3_gen_1 oxygen), where fourier read S_1 as "S_"
// from the label, and gemmi finds each an image of its site in P n m a, the four images of a site
// all different. The job template qvrun writes beside it gives fourier the atoms of the phase with
// their labels whole, O3 renamed to a label of six characters.
TEST_F(FourierProgram, TheAtomFileQvrunWritesGivesTheRunItsAtoms) {
  const fs::path dir = fs::temp_directory_path() / ("fourier_program." + std::to_string(::getpid())) / "atm";
  fs::create_directories(dir);
  for (const char* f : {"pbso4.pcr", "PBSO4.CWN"}) fs::copy_file(fs::path(PBSO4_EXAMPLE) / f, dir / f);
  fourier_output_without_cycles(dir / "pbso4.pcr");
  std::vector<std::string> pcr;
  for (const auto& l : lines_of(dir / "pbso4.pcr")) {
    pcr.push_back(l.starts_with("O3 ") ? "O3_gen" + l.substr(6) : l);
    if (pcr.size() >= 2 && pcr[pcr.size() - 2].starts_with("!Nat Dis")) {  // More 1, then Jdi 1 on its line
      pcr.back() = l.substr(0, l.find_last_not_of(' ')) + "1";
      pcr.push_back("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
      pcr.push_back("   0   1   0   0   0   0   0");
    }
  }
  write_lines(dir / "pbso4.pcr", pcr);
  ASSERT_EQ(run_in(dir, QVRUN_PROGRAM, {"pbso4"}), 0) << suite_testing::read_file(dir / "screen.log");
  ASSERT_TRUE(fs::exists(dir / "pbso41.atm"));
  // The template's own atoms.
  ASSERT_EQ(run_in(dir, FOURIER_PROGRAM, {"pbso4"}), 0) << suite_testing::read_file(dir / "pbso4.fout");
  const std::vector<std::vector<std::string>> template_atoms = listed_atoms(dir / "pbso4.fout");
  ASSERT_EQ(template_atoms.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(template_atoms[i][0], i == 4 ? std::string("O3_gen") : std::string(sites[i].label));
    for (int k = 0; k < 3; ++k) {
      const float x = sites[i].x[k];
      EXPECT_NEAR(std::stod(template_atoms[i][k + 1]), x, 1e-4) << template_atoms[i][0];
    }
  }

  std::vector<std::string> job;
  for (const auto& l : lines_of(dir / "pbso4.inp"))
    if (l.starts_with("File   bin")) job.insert(job.end(), {"File atom pbso41.atm", l});
    else if (!l.starts_with("Atom")) job.push_back(l);
  write_lines(dir / "atm.inp", job);
  ASSERT_EQ(run_in(dir, FOURIER_PROGRAM, {"atm"}), 0) << suite_testing::read_file(dir / "atm.fout");

  // The positions of the file (its lines after the title, cell and group) and the atoms of the listing.
  std::vector<std::vector<std::string>> written, listed;
  for (const auto& l : lines_of(dir / "pbso41.atm")) {
    std::istringstream in(l);
    std::vector<std::string> w{std::istream_iterator<std::string>(in), {}};
    if (w.size() == 5 && w[0] != "TITLE" && w[0] != "CELL" && w[0] != "SPGR") written.push_back(w);
  }
  listed = listed_atoms(dir / "atm.fout");
  ASSERT_EQ(written.size(), 20u) << "the four operators of P n m a without the centre, on each of five sites";
  ASSERT_EQ(listed.size(), written.size());
  std::string positions;
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(listed[i][0], written[i][0]);
    const char* element = written[i][0].starts_with("Pb_") ? "Pb" : written[i][0].starts_with("S_") ? "S" : "O";
    EXPECT_EQ(written[i][1], element) << written[i][0];
    EXPECT_EQ(listed[i][4], element) << written[i][0];
    for (int k = 1; k <= 3; ++k)
      EXPECT_NEAR(std::stod(listed[i][k]), std::stod(written[i][k + 1]), 1e-4) << written[i][0];
    positions += written[i][0] + " " + written[i][2] + " " + written[i][3] + " " + written[i][4] + "\n";
  }
  std::ofstream(dir / "positions.txt") << positions;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  std::string check = "import sys, gemmi\n"
                      "sites = {";
  for (const Site& s : sites)
    check += "'" + std::string(s.label == std::string("O3") ? "O3_gen" : s.label) + "': (" + std::to_string(s.x[0]) + ", " + std::to_string(s.x[1]) + ", " +
             std::to_string(s.x[2]) + "), ";
  check += "}\n"
           "ops = gemmi.SpaceGroup('P n m a').operations()\n"
           "seen = {}\n"
           "for line in open(sys.argv[1]):\n"
           "    label, *x = line.split()\n"
           "    site = label.rsplit('_', 1)[0]\n"
           "    p = gemmi.Fractional(*map(float, x))\n"
           "    images = [gemmi.Fractional(*op.apply_to_xyz(sites[site])) for op in ops]\n"
           "    d = min(max(abs((p[k] - q[k]) - round(p[k] - q[k])) for k in range(3)) for q in images)\n"
           "    assert d < 2e-5, (label, d)\n"
           "    seen.setdefault(site, set()).add(tuple(round(v % 1.0, 4) % 1.0 for v in p.tolist()))\n"
           "assert all(len(v) == 4 for v in seen.values()), seen\n";
  EXPECT_EQ(suite_testing::python_check(check, (dir / "positions.txt").string()), "");
}

TEST_F(FourierProgram, ExportsReadWithIndependentReaders) {
  const fs::path neutron = refined("neutron");
  ASSERT_FALSE(neutron.empty());
  fourier_job(neutron / "pbso4.inp", neutron / "ex.inp", "Fobs");
  ASSERT_EQ(run_in(neutron, FOURIER_PROGRAM, {"ex"}), 0);
  // An XML head and the raw appended arrays: the points and the density, each after its byte count.
  const std::string vts_check =
      "import sys, struct, xml.etree.ElementTree as ET\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "head, tail = data.split(b'<AppendedData encoding=\"raw\">', 1)\n"
      "root = ET.fromstring(head + b'</VTKFile>')\n"
      "assert root.get('type') == 'StructuredGrid', root.get('type')\n"
      "grid = root.find('StructuredGrid')\n"
      "assert [int(v) for v in grid.get('WholeExtent').split()] == [0, 63, 0, 31, 0, 31]\n"
      "n = 64 * 32 * 32\n"
      "arrays = grid.findall('Piece/*/DataArray')\n"
      "assert [a.get('Name') for a in arrays] == ['points', 'density']\n"
      "body = tail.split(b'_', 1)[1]\n"
      "for a, size in zip(arrays, (12 * n, 4 * n)):\n"
      "    at = int(a.get('offset'))\n"
      "    assert struct.unpack('<I', body[at:at + 4])[0] == size, a.get('Name')\n"
      "assert len(body) >= 16 * n + 8\n";
  EXPECT_EQ(suite_testing::python_check(vts_check, (neutron / "ex.vts").string()), "");
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const std::string pdb_check =
      "import sys, gemmi\n"
      "st = gemmi.read_structure(sys.argv[1])\n"
      "assert abs(st.cell.a - 8.48) < 1e-3 and abs(st.cell.c - 6.958) < 1e-3, st.cell\n"
      "atoms = [a for a in st[0].all()]\n"
      "assert len(atoms) == 24, len(atoms)\n"
      "assert sum(a.atom.element.name == 'Pb' for a in atoms) == 4\n";
  EXPECT_EQ(suite_testing::python_check(pdb_check, (neutron / "ex.pdb").string()), "");
}

// What a user gets from the exports, against an independent computation
// (numpy and gemmi): the reflection file of a PbSO4 model, one reflection for
// each set of equivalents of an index box, written with A and B of its
// structure factor; fourier's map with an F000 and a scale; each file read as
// its layout says. The density of the VTK grid, of the binary grid and of the
// binary map, with the binary map's limits and statistics, must be the direct
// sum over every index of the box; the PDB file must hold the atoms of the cell.
const char* const export_values = R"(# A fourier run's exports against an independent computation. "write": the
# reflection file of a PbSO4 model, one reflection for each set of equivalents
# of the index box |h| <= 7, |k| <= 3, |l| <= 3, with A and B of its structure
# factor F(h) = sum over the atoms of the cell of b exp(2 pi i h.x). "check":
# the map is the direct sum over every index of the box,
# rho(x) = (scale/V) (F000 + sum F(h) exp(-2 pi i h.x)), and the VTK grid, the
# binary grid and the binary map hold it at their points; the PDB file holds
# the atoms of the cell.
import sys, struct, xml.etree.ElementTree as ET
import numpy as np, gemmi
mode, code = sys.argv[1], sys.argv[2]
a, b, c = 8.48, 5.398, 6.958
f000, scale = 50.0, 0.5
n = (16, 8, 8)
atoms = [('Pb', 9.405, (0.1882, 0.25, 0.167)), ('S', 2.847, (0.063, 0.25, 0.686)),
         ('O1', 5.803, (-0.095, 0.25, 0.6)), ('O2', 5.803, (0.181, 0.25, 0.543)),
         ('O3', 5.803, (0.085, 0.026, 0.806))]
group = gemmi.SpaceGroup('P n m a')
ops = group.operations()
cell = gemmi.UnitCell(a, b, c, 90, 90, 90)
def orbit(x):
    kept = []
    for op in ops:
        y = np.mod(np.array(op.apply_to_xyz(list(x))), 1.0)
        if all(np.max(np.abs((y - k + 0.5) % 1.0 - 0.5)) > 1e-5 for k in kept):
            kept.append(y)
    return kept
sites = [(weight, y) for _, weight, x in atoms for y in orbit(x)]
def F(h):
    return sum(weight * np.exp(2j * np.pi * np.dot(h, y)) for weight, y in sites)
box = [(h, k, l) for h in range(-7, 8) for k in range(-3, 4) for l in range(-3, 4) if (h, k, l) != (0, 0, 0)]
if mode == 'write':
    covered = set()
    with open(code + '.fou', 'w') as out:
        for h in box:
            if h in covered:
                continue
            for op in ops:
                e = tuple(op.apply_to_hkl(list(h)))
                covered.update({e, tuple(-v for v in e)})
            f = F(np.array(h))
            out.write('%4d%4d%4d%14.6f%14.6f\n' % (h + (f.real, f.imag)))
    sys.exit(0)
X, Y, Z = np.meshgrid(*[np.arange(m) / m for m in n], indexing='ij')
rho = np.full(n, f000, dtype=float)
for h in box:
    rho += (F(np.array(h)) * np.exp(-2j * np.pi * (h[0] * X + h[1] * Y + h[2] * Z))).real
rho *= scale / (a * b * c)
flat = rho.ravel(order='F')  # x fastest, as each file stores it
tolerance = 1e-4 * (flat.max() - flat.min())
def same(values, what):
    worst = np.max(np.abs(np.asarray(values, dtype=float) - flat))
    assert worst < tolerance, (what, worst, tolerance)
points = n[0] * n[1] * n[2]
# The VTK structured grid: the Cartesian points of (i/nx, j/ny, k/nz) and the density there.
data = open(code + '.vts', 'rb').read()
head, tail = data.split(b'<AppendedData encoding="raw">', 1)
root = ET.fromstring(head + b'</VTKFile>')
body = tail.split(b'_', 1)[1]
place = {e.get('Name'): int(e.get('offset')) for e in root.find('StructuredGrid').findall('Piece/*/DataArray')}
xyz = np.frombuffer(body, '<f4', 3 * points, place['points'] + 4).reshape(points, 3)
at = np.stack([(X * a).ravel(order='F'), (Y * b).ravel(order='F'), (Z * c).ravel(order='F')], axis=1)
assert np.max(np.abs(xyz - at)) < 1e-4, 'the points of the VTK grid'
same(np.frombuffer(body, '<f4', points, place['density'] + 4), 'the density of the VTK grid')
# The binary grid: its header with the title (lower-cased as the control file's reader keeps it), the cell, and the values.
grid = open(code + '.pgrid', 'rb').read()
assert struct.unpack('<4i', grid[:16]) == (3, 0, 0, 0)
assert grid[16:96].decode().startswith('values of a pbso4 model'), grid[16:96]
assert struct.unpack('<4i', grid[96:112]) == (1, 0, 1, 3)
assert struct.unpack('<4i', grid[112:128]) == n + (points,)
assert np.allclose(struct.unpack('<6f', grid[128:152]), (a, b, c, 90, 90, 90), atol=1e-4)
assert len(grid) == 152 + 4 * points, len(grid)
same(np.frombuffer(grid, '<f4', points, 152), 'the binary grid')
# The binary map of a run without peaks ends with its grid, its statistics and the density.
bmap = open(code + '.bin', 'rb').read()
start = len(bmap) - 4 * points
same(np.frombuffer(bmap, '<f4', points, start), 'the density of the binary map')
g = struct.unpack('<3i2f6f3f2f', bmap[start - 64:start])
assert g[:3] == n, g
assert abs(g[3] - flat.min()) < tolerance and abs(g[4] - flat.max()) < tolerance, ('minimum, maximum', g)
assert np.allclose(g[5:11], (0, 1, 0, 1, 0, 1)) and np.allclose(g[11:14], [1 / m for m in n]), g
assert abs(g[14] - flat.mean()) < tolerance and abs(g[15] - flat.std()) < tolerance, ('mean, sigma', g)
# The PDB file: the cell and every atom of the cell at its Cartesian position.
st = gemmi.read_structure(code + '.pdb')
assert np.allclose(st.cell.parameters, (a, b, c, 90, 90, 90), atol=1e-3), st.cell
written = sorted((r.atom.element.name, round(r.atom.pos.x, 2), round(r.atom.pos.y, 2), round(r.atom.pos.z, 2))
                 for r in st[0].all())
expected = sorted((label[:2].rstrip('0123456789'), round(cell.orthogonalize(gemmi.Fractional(*y)).x, 2),
                   round(cell.orthogonalize(gemmi.Fractional(*y)).y, 2), round(cell.orthogonalize(gemmi.Fractional(*y)).z, 2))
                  for label, _, x in atoms for y in orbit(x))
assert len(written) == len(expected) == 24, (len(written), len(expected))
for w, e in zip(written, expected):
    assert w[0] == e[0] and max(abs(p - q) for p, q in zip(w[1:], e[1:])) <= 0.011, (w, e)
)";

TEST(FourierExportValues, AreTheDirectSumOfTheReflectionsAndTheAtomsOfTheCell) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const fs::path dir = suite_testing::scratch_path();
  const std::string script = (dir / "export_values.py").string();
  std::ofstream(script) << export_values;
  const auto python = [&](const std::string& mode) {
    return std::system(("cd " + dir.string() + " && /usr/bin/python3 " + script + " " + mode + " values > " + mode +
                        ".log 2>&1").c_str());
  };
  ASSERT_EQ(python("write"), 0) << suite_testing::read_file(dir / "write.log");
  std::ofstream(dir / "values.inp") << "Titl  Values of a PbSO4 model\n"
                                       "Cell      8.4800    5.3980    6.9580   90.0000   90.0000   90.0000\n"
                                       "Atom  Pb       0.18820   0.25000   0.16700\n"
                                       "Atom  S        0.06300   0.25000   0.68600\n"
                                       "Atom  O1      -0.09500   0.25000   0.60000\n"
                                       "Atom  O2       0.18100   0.25000   0.54300\n"
                                       "Atom  O3       0.08500   0.02600   0.80600\n"
                                       "Spgr P n m a\nFourier aabb\nFile  fou values.fou\nForm    h k l a b\n"
                                       "File   bin\nF000 50.0 0.5\nGrid 16 8 8\nEnd\n";
  ASSERT_EQ(run_in(dir, FOURIER_PROGRAM, {"values"}), 0) << suite_testing::read_file(dir / "values.fout");
  EXPECT_EQ(python("check"), 0) << suite_testing::read_file(dir / "check.log");
}

// A structure of two atoms in P 61 (its six operators written out, as the
// International Tables give them). fourier gets one reflection of each set of
// equivalents, with the modulus and the phase of its structure factor, and
// spreads it over its equivalents with the operators: a phase shift of the
// wrong sign, which no test in a group of half translations shows
// (exp(i pi) = exp(-i pi)), moves the density of every equivalent but the
// first. The map must be the direct sum over every index of the sphere, each
// structure factor computed from the atoms.
TEST(FourierProgramAcentric, MapInP61EqualsTheDirectSum) {
  struct Op {
    std::array<std::array<int, 3>, 3> r;
    std::array<double, 3> t;
  };
  const Op p61[] = {{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
                    {{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 1.0 / 6}},
                    {{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 1.0 / 3}},
                    {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0, 1.0 / 2}},
                    {{{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, {0, 0, 2.0 / 3}},
                    {{{{0, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, {0, 0, 5.0 / 6}}};
  const struct {
    std::array<double, 3> x;
    double f;
  } atoms[] = {{{0.13, 0.27, 0.05}, 1.0}, {{0.41, 0.08, 0.31}, 0.6}};
  using index = std::array<int, 3>;
  const double two_pi = 2.0 * std::acos(-1.0);
  const auto structure_factor = [&](const index& h) {
    std::complex<double> f = 0.0;
    for (const auto& a : atoms)
      for (const Op& g : p61) {
        double phase = 0.0;
        for (int i = 0; i < 3; ++i) {
          double xi = g.t[i];
          for (int j = 0; j < 3; ++j) xi += g.r[i][j] * a.x[j];
          phase += h[i] * xi;
        }
        f += a.f * std::polar(1.0, two_pi * phase);
      }
    return f;
  };
  // The equivalents of h (h R for each rotation) and their Friedel mates.
  const auto equivalents = [&](const index& h) {
    std::set<index> e;
    for (const Op& g : p61) {
      index k{};
      for (int j = 0; j < 3; ++j) k[j] = h[0] * g.r[0][j] + h[1] * g.r[1][j] + h[2] * g.r[2][j];
      e.insert(k);
      e.insert({-k[0], -k[1], -k[2]});
    }
    return e;
  };
  std::set<index> sphere;
  std::ostringstream reflections;
  reflections.setf(std::ios::fixed);
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -7; l <= 7; ++l) {
        const index hkl{h, k, l};
        if (hkl == index{0, 0, 0} || sphere.count(hkl)) continue;
        const std::set<index> e = equivalents(hkl);
        sphere.insert(e.begin(), e.end());
        const std::complex<double> f = structure_factor(hkl);
        if (std::abs(f) < 1e-6) continue;  // a systematic absence, 0 0 l with l not a multiple of 6
        const double phase = std::fmod(std::arg(f) * 360.0 / two_pi + 360.0, 360.0);
        reflections << std::setw(4) << h << std::setw(4) << k << std::setw(4) << l << std::setprecision(5)
                    << std::setw(12) << std::abs(f) << std::setw(12) << std::abs(f) << std::setprecision(4)
                    << std::setw(10) << phase << "\n";
      }
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "p61.fou") << reflections.str();
  const std::array<int, 3> grid{16, 16, 32};
  std::ofstream(dir / "p61.inp") << "Title acentric map in P 61\nCell 5.0 5.0 9.0 90 90 120\nSpgr P 61\n"
                                    "Fourier fobs\nGrid 16 16 32\nF000 0.0 1.0\nFile fou p61.fou\nFile bin p61\nEnd\n";
  ASSERT_EQ(run_in(dir, FOURIER_PROGRAM, {"p61"}), 0) << suite_testing::read_file(dir / "p61.fout");
  const Map map = read_map(dir / "p61.bin");
  ASSERT_TRUE(map.ok);
  ASSERT_EQ(map.header.grid, grid);
  // rho(x) = (1/V) sum over the sphere of F(h) exp(-2 pi i h.x)
  const double volume = 5.0 * 5.0 * 9.0 * std::sin(two_pi / 3.0);
  std::vector<std::pair<index, std::complex<double>>> terms;
  for (const index& h : sphere) terms.emplace_back(h, structure_factor(h));
  double worst = 0.0, high = -1e30, low = 1e30;
  for (int i = 0; i < grid[0]; ++i)
    for (int j = 0; j < grid[1]; ++j)
      for (int k = 0; k < grid[2]; ++k) {
        const double x[3] = {double(i) / grid[0], double(j) / grid[1], double(k) / grid[2]};
        double rho = 0.0;
        for (const auto& [h, f] : terms)
          rho += (f * std::polar(1.0, -two_pi * (h[0] * x[0] + h[1] * x[1] + h[2] * x[2]))).real();
        rho /= volume;
        high = std::max(high, rho), low = std::min(low, rho);
        worst = std::max(worst, std::abs(rho - double(map.at(i, j, k))));
      }
  EXPECT_GT(high - low, 0.5);
  EXPECT_LT(worst, 1e-4 * (high - low));
}

// ---------------------------------------------------------------- bad input

// A text replaced in a fixture: the first occurrence of `from` becomes `to`.
struct Edit {
  std::string from, to;
};

// The fixture of two atoms in the scratch folder as job.inp and its reflection file, edited.
void two_atoms_job(const std::vector<Edit>& control, const std::vector<Edit>& reflections) {
  const auto copy = [](const std::string& from, const std::string& to, const std::vector<Edit>& edits) {
    std::string text = suite_testing::read_file(fs::path(FOURIER_TEST_DATA) / from);
    for (const Edit& e : edits) {
      const std::size_t at = text.find(e.from);
      ASSERT_NE(at, std::string::npos) << e.from;
      text.replace(at, e.from.size(), e.to);
    }
    std::ofstream(suite_testing::scratch_file(to)) << text;
  };
  copy("two_atoms.inp", "job.inp", control);
  copy("two_atoms.fou", "two_atoms.fou", reflections);
}

// The names of the files in the scratch folder that hold a NaN or an infinity written as a number.
std::vector<std::string> files_with_non_finite_numbers() {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) {
    static const std::regex non_finite("(^|[^A-Za-z])(NaN|Inf|Infinity)([^A-Za-z]|$)");
    const std::string text = suite_testing::read_file(entry.path());
    if (std::regex_search(text, non_finite)) found.push_back(entry.path().filename().string());
  }
  return found;
}

int fourier_in_scratch(const std::string& job) { return run_in(suite_testing::scratch_path(), FOURIER_PROGRAM, {job}); }

// The listing of the job of two atoms, edited, that fourier writes in the emptied scratch folder; its exit status.
std::string two_atoms_listing(const std::vector<Edit>& control, const std::vector<Edit>& reflections, int& status) {
  for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) fs::remove_all(entry.path());
  two_atoms_job(control, reflections);
  status = fourier_in_scratch("job");
  return suite_testing::read_file(suite_testing::scratch_path() / "job.fout");
}

TEST(FourierBadInput, IsRefusedWithTheFileTheLineAndTheValueAndWritesNoNonFiniteNumber) {
  struct Case {
    const char* what;
    std::vector<Edit> control, reflections;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"an angle beyond the range of a real",
       {{"90 90 90", "90 90 -1e308"}},
       {},
       {" => Message Error: Cell Parameters in Input File",
        " => Line 2 of job.inp: Number beyond the range of a real in GETNUM: -1E308 (the cell parameter gamma) in: Cell"}},
      {"an angle of 200 degrees",
       {{"90 90 90", "90 90 200"}},
       {},
       {" => Line 2 of job.inp: gamma = 200.0000 is not an angle between 0 and 180 degrees"}},
      {"angles that close no cell", {{"90 90 90", "120 120 120"}}, {}, {"the three angles close no cell"}},
      {"an edge of 0", {{"4.0 4.0 4.0", "4.0 0 4.0"}}, {}, {"b = 0.000000 is not a length above 0"}},
      {"an atom coordinate beyond the range of a real",
       {{"0.3 0.2 0.1", "-1e308 0.2 0.1"}},
       {},
       {" => Message Error: Coordinates of the atom are wrong",
        " => Line 5 of job.inp: Number beyond the range of a real in GETNUM: -1E308 (x) in: Atom O1 -1e308 0.2 0.1"}},
      {"an occupancy written 1/0",
       {{"0.3 0.2 0.1", "0.3 0.2 0.1 1/0"}},
       {},
       {" => Message Error: Coordinates of the atom are wrong",
        " => Line 5 of job.inp: The variable cannot be computed as a number in GETNUM: 1/0 (the occupancy) in: Atom O1 0.3 0.2 0.1 1/0"}},
      {"letters in a reflection",
       {},
       {{"   2  -2     11.3871", "   2  -2     11.3x71"}},
       {" => Message Error: In the Reflections File",
        " => Line 10 of two_atoms.fou: column 4, \"11.3x71\", is not a number"}},
      {"a cell edge written 4.0.0",
       {{"4.0 4.0 4.0", "4.0 4.0.0 4.0"}},
       {},
       {" => Message Error: Cell Parameters in Input File",
        " => Line 2 of job.inp: Not a whole number in GETNUM: 4.0.0 (the cell parameter b) in: Cell 4.0 4.0.0 4.0 90 90 90"}},
      {"an atom coordinate written 0.2.5",
       {{"0.3 0.2 0.1", "0.3 0.2.5 0.1"}},
       {},
       {" => Line 5 of job.inp: Not a whole number in GETNUM: 0.2.5 (y) in: Atom O1 0.3 0.2.5 0.1"}},
      {"an occupancy written 1.2.3",
       {{"0.3 0.2 0.1", "0.3 0.2 0.1 1.2.3"}},
       {},
       {" => Line 5 of job.inp: Not a whole number in GETNUM: 1.2.3 (the occupancy) in: Atom O1 0.3 0.2 0.1 1.2.3"}},
      // Written in lower case, so that no file of the run shows a NaN as a number.
      {"an occupancy of nan",
       {{"0.3 0.2 0.1", "0.3 0.2 0.1 nan"}},
       {},
       {" => Line 5 of job.inp: The variable cannot be computed as a number in GETNUM: nan (the occupancy) in: Atom O1"}},
      {"a cell angle of nan",
       {{"90 90 90", "90 nan 90"}},
       {},
       {"GETNUM: nan (the cell parameter beta) in: Cell 4.0 4.0 4.0 90 nan 90"}},
      // An index that is no number makes a reflection line no header line.
      {"an index of NaN",
       {},
       {{"    0   0   1 ", "  nan   0   1 "}},
       {" => Line 3 of two_atoms.fou: column 1, \"nan\", is not a number"}},
      {"an index written 1.2.3", {}, {{"    0   1  -2 ", "    0   1.2.3 -2 "}},
       {" => Line 5 of two_atoms.fou: column 2, \"1.2.3\", is not a number"}},
      {"a reflection value beyond the range of a real",
       {},
       {{"   2  -2     11.3871     11.3871", "   2  -2     11.3871        1e39"}},
       {" => Line 10 of two_atoms.fou: column 5, \"1e39\", is not a number"}},
      {"an index that no grid holds",
       {},
       {{"    0   0   1 ", "2147483647   0   1 "}},
       {" => Line 3 of two_atoms.fou: an index beyond 524287, the largest a grid of 1048576 points takes"}},
      // A count, an index or a grid size written as a real is not taken by its integer part.
      {"an index of 1.5", {}, {{"    0   1  -2 ", "    0   1.5 -2 "}},
       {" => Line 5 of two_atoms.fou: an index, number 2, \"1.5\", is not a whole number"}},
      {"a peak count of 1.5", {{"End", "Scan 1.5\nEnd"}}, {},
       {" => Message Error: You need indicate the number of peaks to found...", "number 1, \"1.5\", is not a whole number in: Scan 1.5"}},
      {"a group number of 62.5", {{"Spgr P 1", "Spgr 62.5"}}, {},
       {" => Message Error: The number of a space group is a whole number from 1 to 230",
        "number 1, \"62.5\", is not a whole number in: Spgr 62.5"}},
      {"a grid of 8.5 points", {{"End", "Grid 8 8.5 8\nEnd"}}, {},
       {" => Message Error: In Grid values", "number 2, \"8.5\", is not a whole number in: Grid 8 8.5 8"}},
      // A reflection line cut short is no header once the reflections have begun.
      {"a reflection cut short", {}, {{"    0   1   1      8.3866      8.3866     42.8761", "    0   1   1      8.38"}},
       {" => Line 8 of two_atoms.fou: 4 numbers, a reflection needs 6: 0   1   1      8.38"}},
      {"a grid beyond 2^20 points",
       {{"End", "Grid 2147483647 8 8\nEnd"}},
       {},
       {" => Message Error: The FFT grid must be a power of two from 8 to 1048576 along each axis",
        " => The grid along a would be 2147483647 points"}},
      // A map beyond 2^27 points, refused before it is computed (an index of 100000 took
      // gigabytes and minutes, for exports refused in the end), naming what made it so large.
      {"an index whose map is too large", {}, {{"    0   1   0 ", "    0 300000   0 "}},
       {" => Message Error: The map of 16 x 1048576 x 16 points is beyond the 134217728 points that a map may hold",
        " => The grid along b is 1048576 points, to exceed twice |k| = 300000 at line 7, column 2 of two_atoms.fou"}},
      {"a cell edge whose map is too large", {{"4.0 4.0 4.0", "2e5 4.0 4.0"}}, {},
       {"Error: The map of 1048576 x 16 x 16 points is beyond",
        " => The grid along a is 1048576 points, from the cell edge a = 200000.0 of the CELL line of job.inp"}},
      {"a grid whose map is too large", {{"End", "Grid 1048576 64 64\nEnd"}}, {},
       {"Error: The map of 1048576 x 64 x 64 points is beyond",
        " => The grid along a is 1048576 points, as the GRID line of job.inp gives it"}},
      // Finite numbers that are no sound value of their field, or that the listing could not write.
      // Refused by the library's check of a cell or by fourier's of its metric, whichever comes first.
      {"a cell edge whose metric overflows", {{"4.0 4.0 4.0", "3.4e38 4.0 4.0"}}, {},
       {" => Message Error: Cell Parameters in Input File", " => Line 2 of job.inp: ",
        " in: Cell 3.4e38 4.0 4.0 90 90 90"}},
      {"an atom coordinate of 3.4e38", {{"0.3 0.2 0.1", "3.4e38 0.2 0.1"}}, {},
       {" => Line 5 of job.inp: x = 3.400000E+38 is beyond +-1000 in: Atom O1 3.4e38 0.2 0.1"}},
      {"a peak count beyond the range of an integer", {{"End", "Scan 2147483648\nEnd"}}, {},
       {" => Line 8 of job.inp: number 1, \"2147483648\", is beyond the range of a whole number in: Scan 2147483648"}},
      {"an F000 too wide for the listing", {{"End", "F000 2147483648\nEnd"}}, {},
       {" => Message Error: F000 Parameters in Input File", " => Line 8 of job.inp: F000 = 2.147484E+09 is beyond what"}},
      {"an amplitude too wide for the listing", {}, {{"   2  -2     11.3871", "   2  -2     3.4e38"}},
       {" => Line 10 of two_atoms.fou: column 4, 3.400000E+38, is beyond what the listing of amplitudes writes (F14.5)"}},
      {"amplitudes whose map is too large for the listing", {}, {{"   2  -2     11.3871", "   2  -2     1e6"}},
       {" => Message Error: The density map reaches values beyond what the listing writes (F10.4): no map is written",
        " => The largest value of two_atoms.fou, 1000000., is at line 10, column 4"}},
      {"a distance search that cannot be held",
       {{"End", "List dist 0.6 1e12\nEnd"}},
       {},
       {" => Message Error: In List Dist values",
        " => The LIST DIST line of job.inp: The neighbours within 1.000000E+12 A of 2 atoms are too many to be held"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int status = 0;
    const std::string listing = two_atoms_listing(c.control, c.reflections, status);
    EXPECT_EQ(status, 1);
    for (const std::string& m : c.messages) EXPECT_NE(listing.find(m), std::string::npos) << m << "\n" << listing;
    EXPECT_NE(listing.find("Fourier Program finished in Error"), std::string::npos);
    EXPECT_EQ(files_with_non_finite_numbers(), std::vector<std::string>{});
  }
}

// The atom file of the job of two atoms: C1 as written, then a line of O1. A species is an element
// symbol, with the charge of an ion after it; a word that is no number where x, y, z or the
// occupancy stands is refused with the file, the line and its field, and the run fails (O1 at
// "NaN 0.026 0.806 1.0" read as an atom of sodium at 0.026 0.806 1.0, the species taken from NaN).
TEST(FourierAtomFile, AWordWhereANumberStandsIsRefusedWithItsField) {
  const struct {
    const char* what;
    const char* line;
    const char* listed;  // the chemical symbol of O1 in the listing, or the refusal
  } cases[] = {
      {"a species", "O1 O 0.3 0.2 0.1", "O"},
      {"the species of an ion", "O1 FE3+ 0.3 0.2 0.1 0.5", "Fe"},
      {"no species", "O1 0.3 0.2 0.1", "O"},
      {"NaN where x stands", "O1 NaN 0.026 0.806 1.0", "\"NaN\" (x) is not a number in: O1 NaN 0.026 0.806 1.0"},
      {"a word that names no element", "O1 Xx 0.3 0.2 0.1", "\"Xx\" (x) is not a number in: O1 Xx 0.3 0.2 0.1"},
      {"nan where y stands after a species", "O1 O 0.3 nan 0.1", "\"nan\" (y) is not a number in: O1 O 0.3 nan 0.1"},
      {"an occupancy written 1.2.3", "O1 0.3 0.2 0.1 1.2.3",
       "\"1.2.3\" (the occupancy) is not a number in: O1 0.3 0.2 0.1 1.2.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) fs::remove_all(entry.path());
    two_atoms_job({{"Atom C1 0.0 0.0 0.0\nAtom O1 0.3 0.2 0.1", "File atom a.atm\nList atom"}}, {});
    std::ofstream(suite_testing::scratch_file("a.atm")) << "C1 0.0 0.0 0.0\n" << c.line << "\n";
    const int status = fourier_in_scratch("job");
    const std::string listing = suite_testing::read_file(suite_testing::scratch_path() / "job.fout");
    if (std::string(c.listed).size() <= 2) {
      ASSERT_EQ(status, 0) << listing;
      const std::vector<std::vector<std::string>> atoms = listed_atoms(suite_testing::scratch_path() / "job.fout");
      ASSERT_EQ(atoms.size(), 2u) << listing;
      EXPECT_EQ(atoms[1][0], "O1");
      EXPECT_EQ(atoms[1][4], c.listed);
      EXPECT_EQ(atoms[1][1], "0.3000");
      EXPECT_EQ(atoms[1][3], "0.1000");
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(listing.find(" => Message Error: In coordinates of the atom"), std::string::npos) << listing;
      EXPECT_NE(listing.find(" => Line 2 of a.atm: " + std::string(c.listed)), std::string::npos) << listing;
    }
  }
}

// Numbers of more digits than their columns are listed whole: atoms far
// from the cell, at x = -100.08 and -99.7 (fourier takes coordinates within
// +-1000), whose x the head of C1's distances and the position of C1 beside
// O1 gave as eight asterisks, listed whole among the atoms and in the cell
// (0.92, 0.3) in the distances, which are those of the atoms of the cell; the
// translation to a neighbour a hundred cells away, (***,0,0) and (**,0,0),
// now of the atoms in the cell; a grid and indices beyond four columns, with
// the reflections of the table, where the grid was "Nx = ****".
TEST(FourierListing, NumbersOfManyDigitsAreListedWhole) {
  const struct {
    const char* what;
    std::vector<Edit> control, reflections;
    std::vector<const char*> lines;
  } cases[] = {
      {"atoms far from the cell",
       {{"Atom C1 0.0 0.0 0.0", "Atom C1 -100.08 0.0 0.0"}, {"Atom O1 0.3 0.2 0.1", "Atom O1 -99.7 0.2 0.1"},
        {"End", "List dist 1.0 2.5\nEnd"}},
       {},
       {"    C1         C     -100.0800    0.0000    0.0000    0.0000    1.0000",
        "    O1         O      -99.7000    0.2000    0.1000    0.0000    1.0000",
        "    Distances less than  2.5000  to atom: C1     0.9200  0.0000  0.0000\n",
        "    Distances less than  2.5000  to atom: O1     0.3000  0.2000  0.1000\n",
        "    1   2   1  (C1   )-(O1   ):   1.7636     1.3000  0.2000  0.1000  (1,0,0)",
        "    2   1   1  (O1   )-(C1   ):   1.7636    -0.0800  0.0000  0.0000  (-1,0,0)"}},
      {"a neighbour a hundred cells away",
       {{"Atom C1 0.0 0.0 0.0", "Atom C1 -100.08 0.0 0.0"}, {"End", "List dist 1.0 2.5\nEnd"}},
       {},
       {"    C1         C     -100.0800    0.0000    0.0000    0.0000    1.0000",
        "    1   2   1  (C1   )-(O1   ):   1.7636     1.3000  0.2000  0.1000  (1,0,0)        x,y,z",
        "    2   1   1  (O1   )-(C1   ):   1.7636    -0.0800  0.0000  0.0000  (-1,0,0)       x,y,z"}},
      {"a grid and an index of five columns",
       {{"Fourier fobs", "Fourier fobs sflist"}, {"End", "Grid 16384 8 8\nEnd"}},
       {{"    0   0   1 ", "-1000   0   1 "}},
       {"       Grid Dimensions:    Nx =  16384   Dx =  0.000\n",
        "                           H max =    2     H min =  -1000\n",
        "      -1000     0     1         13.32910      13.32910        15.342       125.00006\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int status = 0;
    const std::string listing = two_atoms_listing(c.control, c.reflections, status);
    ASSERT_EQ(status, 0);
    for (const char* line : c.lines) EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.starts_with(" !") || line.find("***") == std::string::npos) << line;
  }
}

// An atom is matched to the peak on it wherever the job writes it: PbSO4 with O1 moved a hundred
// cells along -a and O3 three cells along c lists the atoms of its distance part with the same
// peak numbers, in the same order, and the same peaks that no atom explains, as the job in the
// cell, where O1 and O3 got no peak, went to the end of the atoms, and their peaks were listed as
// Pk_6 and Pk_7, "no atom close".
TEST(FourierListing, AtomsMovedByWholeCellsKeepTheirPeaks) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(EXAMPLES) / "fourier" / "pbso4.fou", dir / "pbso4.fou", fs::copy_options::overwrite_existing);
  const std::string job = suite_testing::read_file(fs::path(EXAMPLES) / "fourier" / "pbso4.inp");
  // The label and the peak number (Chem) of each row of the atoms and peaks of the distance part.
  const auto matched = [&](const std::vector<Edit>& edits) {
    std::string text = job;
    for (const Edit& e : edits) text.replace(text.find(e.from), e.from.size(), e.to);
    std::ofstream(dir / "job.inp") << text;
    EXPECT_EQ(fourier_in_scratch("job"), 0);
    const std::vector<std::string> listing = lines_of(dir / "job.fout");
    auto at = std::find_if(listing.begin(), listing.end(),
                           [](const std::string& l) { return l.find("<Chem> corresponds") != std::string::npos; });
    at = std::find_if(at, listing.end(), [](const std::string& l) { return l.find("=====") != std::string::npos; });
    std::vector<std::string> rows;
    for (; at != listing.end() && ++at != listing.end() && at->find_first_not_of(' ') != std::string::npos;)
      rows.push_back(at->substr(0, 17));
    return rows;
  };
  const std::vector<std::string> in_cell = matched({});
  ASSERT_EQ(in_cell.size(), 5u);
  EXPECT_EQ(in_cell[2], "    O1          4");
  EXPECT_EQ(matched({{"O1      -0.09249", "O1    -100.09249"}, {"0.80929", "3.80929"}}), in_cell);
}

// The atoms of the cell are those of the site wherever the job writes it: PbSO4 with O1 at
// x = -0.09249, -100.09249 or 0.90751 exports the same 24 atoms in its .pdb (gemmi reading it; O1's
// four images those of gemmi's orbit of x = 0.90751), where a hundred cells off O1 was written twice,
// at -0.783 and 7.684 A, and lists the same S-O1 distance, 1.4621 A (cctbx: 1.46206), where the
// far atom's single-precision coordinate gave 1.4620.
TEST(FourierExports, AnAtomWrittenInAnyCellGivesTheSameAtomsAndDistances) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(EXAMPLES) / "fourier" / "pbso4.fou", dir / "pbso4.fou", fs::copy_options::overwrite_existing);
  const std::string job = suite_testing::read_file(fs::path(EXAMPLES) / "fourier" / "pbso4.inp");
  std::string pdbs;
  for (const std::string x : {"-0.09249", "-100.09249", "0.90751"}) {
    SCOPED_TRACE(x);
    std::string text = job;
    text.replace(text.find("-0.09249"), 8, x);
    const std::string code = "at" + std::to_string(pdbs.size());
    std::ofstream(dir / (code + ".inp")) << text;
    ASSERT_EQ(fourier_in_scratch(code), 0);
    const std::string listing = suite_testing::read_file(dir / (code + ".fout"));
    const std::size_t at = listing.find("(S    )-(O1   ):");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(listing.substr(at + 16, 9), "   1.4621");
    pdbs += " " + (dir / (code + ".pdb")).string();
  }
  const std::string check =
      "import sys, gemmi\n"
      "cell = gemmi.UnitCell(8.4669, 5.3895, 6.9487, 90, 90, 90)\n"
      "runs = []\n"
      "for name in sys.argv[1:]:\n"
      "    st = gemmi.read_structure(name)\n"
      "    runs.append(sorted((a.element.name, round(a.pos.x, 3), round(a.pos.y, 3), round(a.pos.z, 3))\n"
      "                       for ch in st[0] for r in ch for a in r))\n"
      "assert len(runs[0]) == 24, len(runs[0])\n"
      "assert runs[1] == runs[0] and runs[2] == runs[0], runs\n"
      "ops = gemmi.SpaceGroup('P n m a').operations()\n"
      "orbit = {tuple(round(v % 1.0, 6) % 1.0 for v in op.apply_to_xyz([0.90751, 0.25, 0.59557])) for op in ops}\n"
      "assert len(orbit) == 4, orbit\n"
      "for f in orbit:\n"
      "    p = cell.orthogonalize(gemmi.Fractional(*f))\n"
      "    assert sum(abs(p.x - a[1]) < 2e-3 and abs(p.y - a[2]) < 2e-3 and abs(p.z - a[3]) < 2e-3\n"
      "               for a in runs[0]) == 1, (f, runs[0])\n";
  EXPECT_EQ(suite_testing::python_check(check, pdbs), "");
}

// What the formats allow still reads, as if it were not there: notes after the
// values of control and reflection lines, and a header line of the reflection
// file that begins with a number.
TEST(FourierInput, NotesAfterTheValuesAndAHeaderThatBeginsWithANumberRead) {
  const auto outputs = [] {
    EXPECT_EQ(fourier_in_scratch("job"), 0) << suite_testing::read_file(suite_testing::scratch_path() / "job.fout");
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) {
      std::string text;
      for (const std::string& line : lines_of(entry.path()))
        if (!std::regex_search(line, std::regex("date|time|seconds", std::regex::icase))) text += line + "\n";
      files[entry.path().filename().string()] = text;
      fs::remove_all(entry.path());
    }
    return files;
  };
  two_atoms_job({}, {});
  const std::map<std::string, std::string> plain = outputs();
  ASSERT_TRUE(plain.count("job.fout"));
  two_atoms_job({{"90 90 90", "90 90 90 ! cubic"}, {"0.3 0.2 0.1", "0.3 0.2 0.1 ! the oxygen"}},
                {{"    h   k   l", "198 reflections, lambda 1.909\n    h   k   l"},
                 {"15.3424", "15.3424 ! the first"}});
  std::map<std::string, std::string> noted = outputs();
  // The inputs themselves differ; what the run wrote does not.
  for (const char* input : {"job.inp", "two_atoms.fou"}) noted[input] = plain.at(input);
  EXPECT_EQ(noted, plain);
}

// A whole number in exponent form is read for its value ("1E1" is 10, ".5e1" is 5, not the integer
// part of the mantissa), a number with a plus sign before it as the number ("+2" is 2), and a tab
// between the values of a line parts them as a blank does: the run writes what the run of the plain
// job writes.
TEST(FourierInput, WholeNumbersInExponentFormAndTabsBetweenValuesRead) {
  const auto outputs = [](const std::vector<Edit>& control, const std::vector<Edit>& reflections) {
    for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) fs::remove_all(entry.path());
    two_atoms_job(control, reflections);
    EXPECT_EQ(fourier_in_scratch("job"), 0) << suite_testing::read_file(suite_testing::scratch_path() / "job.fout");
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) {
      const std::string name = entry.path().filename().string();
      if (name == "job.inp" || name == "two_atoms.fou") continue;
      std::string text;
      for (const std::string& line : lines_of(entry.path()))
        if (!std::regex_search(line, std::regex("date|time|seconds", std::regex::icase))) text += line + "\n";
      files[name] = text;
    }
    return files;
  };
  const std::map<std::string, std::string> plain = outputs({{"End", "Scan 10\nGrid 16 16 16\nEnd"}}, {});
  ASSERT_TRUE(plain.count("job.pks"));
  EXPECT_EQ(outputs({{"End", "Scan 1E1\nGrid .16e2 1.6e1 16.\nEnd"}}, {}), plain);
  EXPECT_EQ(outputs({{"End", "Scan +10\nGrid 16 +16 16\nEnd"}, {"Atom O1 0.3 0.2 0.1", "Atom O1 +0.3 0.2 +0.1"}},
                    {{"    0   0   2     11.3871", "    0   0  +2    +11.3871"}}),
            plain);
  EXPECT_EQ(outputs({{"End", "Scan 10\nGrid 16 16 16\nEnd"}, {"Atom O1 0.3 0.2 0.1", "Atom\tO1\t0.3\t0.2 0.1"}},
                    {{"    0   0   2     11.3871", "0\t0\t2\t11.3871"}}),
            plain);
}

// The lines of the listing that begin " => ": the run's messages and notes.
std::vector<std::string> listing_messages(const std::string& listing) {
  std::vector<std::string> found;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(" => ")) found.push_back(line);
  return found;
}

// A refused line of the control file gives its message and the line that holds it, and nothing that
// names another cause (a number not read on a line that holds none, left over from the lines before).
TEST(FourierBadInput, ARefusedControlLineGivesItsMessageAndItsLineOnly) {
  const struct {
    const char* line;
    std::vector<std::string> messages;
  } cases[] = {
      {"Fourier patt xxxx", {" => Message Error: Patterson type wrong", " => Line 4 of job.inp: Fourier patt xxxx"}},
      {"Fourier zzzz", {" => Message Error: Fourier Synthesis Type Wrong", " => Line 4 of job.inp: Fourier zzzz"}},
      {"# comment", {" => Message Error: Unknown command name: # co", " => Line 4 of job.inp: # comment"}},
      {"List foo", {" => Message Error: In List command...", " => Line 4 of job.inp: List foo"}},
      {"File foo", {" => Message Error: In File command...", " => Line 4 of job.inp: File foo"}},
      {"File fou nofile.fou",
       {" => Message Error: Opening the HKL - F's Data File: nofile.fou (does not exist)",
        " => Line 4 of job.inp: File fou nofile.fou"}},
      {"Fourier fobs mem nomem.den",
       {" => Message Error: File with Maximum Entropy Density doesn't exist!",
        " => Line 4 of job.inp: Fourier fobs mem nomem.den"}},
      {"Grid 8 8", {" => Message Error: In Grid values", " => Line 4 of job.inp: Grid 8 8"}},
      // Where the numbers of the line are at fault, the word that is no number is named.
      {"Grid 8 x 8",
       {" => Message Error: In Grid values",
        " => Line 4 of job.inp: The variable cannot be computed as a number in GETNUM in: Grid 8 x 8"}},
      // A search for no peak is refused by the peak search, after the map; a negative count at its line.
      {"Scan 0", {" => Message Error: Number of peaks to found is zero"}},
      {"Scan -2", {" => Message Error: The number of peaks to find must be positive", " => Line 4 of job.inp: -2 in: Scan -2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) fs::remove_all(entry.path());
    // Right after the space group, whose symbol is no number.
    two_atoms_job({{"Spgr P 1", "Spgr P 1\n" + std::string(c.line)}}, {});
    EXPECT_EQ(fourier_in_scratch("job"), 1);
    const std::string listing = suite_testing::read_file(suite_testing::scratch_path() / "job.fout");
    EXPECT_EQ(listing_messages(listing), c.messages) << listing;
    EXPECT_NE(listing.find("Fourier Program finished in Error"), std::string::npos);
    EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "job.pks"));
  }
}

// A folder in place of the reflection or atom file is said to be one, not to be missing.
TEST(FourierBadInput, AFolderInPlaceOfADataFileIsSaidToBeOne) {
  for (const char* line : {"File fou folder.fou", "File atom folder.atm"}) {
    SCOPED_TRACE(line);
    for (const auto& entry : fs::directory_iterator(suite_testing::scratch_path())) fs::remove_all(entry.path());
    two_atoms_job({{"Spgr P 1", "Spgr P 1\n" + std::string(line)}}, {});
    fs::create_directory(suite_testing::scratch_path() / "folder.fou");
    fs::create_directory(suite_testing::scratch_path() / "folder.atm");
    EXPECT_EQ(fourier_in_scratch("job"), 1);
    const std::string listing = suite_testing::read_file(suite_testing::scratch_path() / "job.fout");
    const std::string name = std::string(line).substr(std::string(line).rfind(' ') + 1);
    EXPECT_NE(listing.find(name + " (\"" + name + "\" is a directory)"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" => Line 4 of job.inp: " + std::string(line)), std::string::npos) << listing;
  }
}

// Asking for more peaks than the map can have finds all it has: the same peaks as asking for exactly those.
TEST(FourierBadInput, AScanOfMorePeaksThanTheMapHasFindsThemAll) {
  two_atoms_job({{"End", "Scan 2147483647\nEnd"}}, {});
  ASSERT_EQ(fourier_in_scratch("job"), 0) << suite_testing::read_file(suite_testing::scratch_path() / "job.fout");
  const std::vector<Peak> all = read_peaks(suite_testing::scratch_path() / "job.pks");
  ASSERT_GE(all.size(), 2u);
  two_atoms_job({{"End", "Scan " + std::to_string(all.size()) + "\nEnd"}}, {});
  ASSERT_EQ(fourier_in_scratch("job"), 0);
  const std::vector<Peak> asked = read_peaks(suite_testing::scratch_path() / "job.pks");
  ASSERT_EQ(asked.size(), all.size());
  for (std::size_t p = 0; p < all.size(); ++p) EXPECT_EQ(asked[p].x, all[p].x) << p;
}

// A maximum-entropy density file whose counts promise more values than it holds.
TEST(FourierBadInput, ADensityFileShorterThanItsCountsIsRefusedBeforeAnythingIsAllocated) {
  two_atoms_job({{"Fourier fobs", "Fourier fobs mem dens.mem"}}, {});
  std::ofstream(suite_testing::scratch_file("dens.mem")) << "density\n 999 999 999\n"
                                                            " 0.000 1.000   1.000 0.000 0.000\n"
                                                            " 0.000 1.000   0.000 1.000 0.000\n"
                                                            " 0.000 1.000   0.000 0.000 1.000\n"
                                                            "values\n     1.000     2.000\n";
  EXPECT_EQ(fourier_in_scratch("job"), 1);
  const std::string listing = suite_testing::read_file(suite_testing::scratch_path() / "job.fout");
  EXPECT_NE(listing.find(" => Message Error: In the Maximum Entropy Density File: the file is too short for 999 x 999 "
                         "x 999 values"),
            std::string::npos)
      << listing;
}

}  // namespace

// Data files in a folder far deeper than the map file's fields are read whole, and the map file,
// whose fields of 150 characters other programs read, says which names it keeps cut.
TEST(FourierInput, FilesInADeepFolderAreReadWholeAndTheMapFileSaysWhatItCuts) {
  const fs::path deep = suite_testing::scratch_path() / std::string(120, 'd') / std::string(120, 'e');
  fs::create_directories(deep);
  const std::string reflections = (deep / "two_atoms.fou").string(), map = (deep / "deep.bin").string();
  two_atoms_job({{"File fou two_atoms.fou", "File fou " + reflections + "\nFile bin " + map}}, {});
  fs::rename(suite_testing::scratch_path() / "two_atoms.fou", reflections);
  ASSERT_GT(("File fou " + reflections).size(), 256u) << "longer than a control line's old width";
  EXPECT_EQ(fourier_in_scratch("job"), 0);
  const std::string listing = suite_testing::read_file(suite_testing::scratch_path() / "job.fout");
  EXPECT_NE(listing.find("Fourier Program finished OK"), std::string::npos) << listing;
  EXPECT_NE(listing.find(reflections), std::string::npos) << "the name listed whole";
  EXPECT_TRUE(fs::exists(map));
  for (const char* field : {"Binary Data", "HKL- F Data"})
    EXPECT_NE(listing.find(std::string("The ") + field + " field of the map file " + map + " holds 150 characters"),
              std::string::npos)
        << field << "\n" << listing;
  EXPECT_EQ(listing.find("The Input Data field"), std::string::npos) << "job.inp fits";
}
