// The exports fourier writes in every run, field by field as its earlier writer wrote them one
// record at a time: the VTK structured grid, the binary grid, the binary map file and the PDB
// file of a small PbSO4 map (tests/data/exports, SOURCES.md in tests/data). Every file is read
// as its layout says: its texts and integers must be the same, its reals the same within a
// relative 1e-4 (the FFT of a build without optimisation rounds the map's last bits otherwise,
// and the densities, the peaks and their statistics follow).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fourier_map_file.h"
#include "latx_atoms.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

bool near(double written, double earlier) {
  return std::isfinite(written) && std::abs(written - earlier) <= 1.0e-4 * std::max({1.0, std::abs(earlier)});
}

// Reads the fields of a little-endian byte stream in order; `failed` once a read runs past
// its end.
class Fields {
 public:
  explicit Fields(std::string bytes) : bytes_(std::move(bytes)) {}
  template <class T>
  T next() {
    T value{};
    if (at_ + sizeof(T) > bytes_.size()) {
      failed = true;
      return value;
    }
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::string text(std::size_t n) {
    if (at_ + n > bytes_.size()) {
      failed = true;
      return {};
    }
    at_ += n;
    return bytes_.substr(at_ - n, n);
  }
  std::string rest() { return text(bytes_.size() - at_); }
  bool failed = false;

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// The binary grid: version (4 integers), title (80 characters), kind and extents (4 integers
// each), the cell (6 reals), then the points of the grid.
void compare_pgrid(const std::string& written, const std::string& earlier) {
  Fields w(written), e(earlier);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.next<std::int32_t>(), e.next<std::int32_t>()) << "version " << i;
  EXPECT_EQ(w.text(80), e.text(80)) << "title";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.next<std::int32_t>(), e.next<std::int32_t>()) << "kind " << i;
  std::int32_t points = 0;
  for (int i = 0; i < 4; ++i) {
    points = w.next<std::int32_t>();
    EXPECT_EQ(points, e.next<std::int32_t>()) << "extent " << i;
  }
  for (int i = 0; i < 6; ++i) {
    const float a = w.next<float>(), b = e.next<float>();
    EXPECT_TRUE(near(a, b)) << "cell " << i << ": " << a << " " << b;
  }
  ASSERT_EQ(points, 16 * 8 * 8);
  int differ = 0;
  for (int i = 0; i < points; ++i) {
    const float a = w.next<float>(), b = e.next<float>();
    if (!near(a, b) && ++differ <= 5) ADD_FAILURE() << "point " << i << ": " << a << " " << b;
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(w.rest(), e.rest());
  EXPECT_FALSE(w.failed || e.failed);
}

// The VTK structured grid: its XML text to the "_" of its appended data, then the byte count and
// the 3 n coordinates of the points, the byte count and the n densities, and its closing text.
void compare_vts(const std::string& written, const std::string& earlier) {
  const std::size_t w_head = written.find("\n_"), e_head = earlier.find("\n_");
  ASSERT_NE(w_head, std::string::npos);
  ASSERT_EQ(written.substr(0, w_head + 2), earlier.substr(0, e_head + 2));
  Fields w(written.substr(w_head + 2)), e(earlier.substr(e_head + 2));
  for (const char* array : {"points", "density"}) {
    const std::int32_t bytes = w.next<std::int32_t>();
    ASSERT_EQ(bytes, e.next<std::int32_t>()) << array;
    int differ = 0;
    for (std::int32_t i = 0; i < bytes / 4; ++i) {
      const float a = w.next<float>(), b = e.next<float>();
      if (!near(a, b) && ++differ <= 5) ADD_FAILURE() << array << " " << i << ": " << a << " " << b;
    }
    EXPECT_EQ(differ, 0) << array;
  }
  EXPECT_EQ(w.rest(), e.rest());
  EXPECT_FALSE(w.failed || e.failed);
}

// A text file line by line, word by word: a word that reads as a number must be the same within
// the tolerance, any other the same.
void compare_text(const std::string& written, const std::string& earlier) {
  std::istringstream w(written), e(earlier);
  int line = 0;
  for (std::string a, b; std::getline(e, b);) {
    ++line;
    ASSERT_TRUE(std::getline(w, a)) << "line " << line << " is missing";
    std::istringstream wa(a), eb(b);
    std::vector<std::string> ws, es;
    for (std::string word; wa >> word;) ws.push_back(word);
    for (std::string word; eb >> word;) es.push_back(word);
    ASSERT_EQ(ws.size(), es.size()) << "line " << line << ": " << a;
    for (std::size_t k = 0; k < ws.size(); ++k) {
      char* end_a = nullptr;
      char* end_b = nullptr;
      const double x = std::strtod(ws[k].c_str(), &end_a), y = std::strtod(es[k].c_str(), &end_b);
      if (*end_a == '\0' && *end_b == '\0' && end_b != es[k].c_str())
        EXPECT_TRUE(near(x, y)) << "line " << line << ", word " << k + 1 << ": " << ws[k] << " " << es[k];
      else
        EXPECT_EQ(ws[k], es[k]) << "line " << line << ", word " << k + 1;
    }
  }
  std::string more;
  EXPECT_FALSE(std::getline(w, more)) << "a line more: " << more;
}

// The binary map file, read by the map file's own reader: its header, its density and the list
// of atoms and peaks that follows it.
struct Map {
  fourier_map_file::Map_Header header;
  latx::barray3<float> rho;
  latx_atoms::Atom_List_Type peaks;
};

Map read_map(const fs::path& file) {
  Map map;
  constexpr int unit = 77;
  EXPECT_EQ(runtime_units::open(unit, file.string(), {.status = "old", .access = "stream", .action = "read"}),
            runtime_iostat::iostat_ok)
      << file;
  EXPECT_EQ(fourier_map_file::Read_Map_Header(unit, map.header), fourier_map_file::Record_None) << file;
  const auto& g = map.header.grid;
  map.rho.allocate(latx::bounds{1, g[0]}, latx::bounds{1, g[1]}, latx::bounds{1, g[2]});
  EXPECT_TRUE(fourier_map_file::Read_Map_Density(unit, map.rho)) << file;
  if (map.header.npeaks > 0) {
    bool ok = false;
    latx_atoms::Read_Bin_Atom_List(map.peaks, unit, ok);
    EXPECT_TRUE(ok) << file;
  }
  runtime_units::close(unit);
  return map;
}

void compare_map(const fs::path& written, const fs::path& earlier) {
  const Map w = read_map(written), e = read_map(earlier);
  const auto& a = w.header;
  const auto& b = e.header;
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.version, b.version);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(near(a.cell.lengths[i], b.cell.lengths[i])) << "cell length " << i;
    EXPECT_TRUE(near(a.cell.angles[i], b.cell.angles[i])) << "cell angle " << i;
  }
  EXPECT_EQ(a.spg.HM_Symb, b.spg.HM_Symb);
  EXPECT_EQ(a.spg.Hall_Symb, b.spg.Hall_Symb);
  ASSERT_EQ(a.atoms.natoms, b.atoms.natoms);
  for (int i = 1; i <= a.atoms.natoms; ++i) {
    EXPECT_EQ(a.atoms.atoms(i).label, b.atoms.atoms(i).label) << "atom " << i;
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(near(a.atoms.atoms(i).x[j], b.atoms.atoms(i).x[j])) << "atom " << i;
  }
  EXPECT_EQ(a.input_file, b.input_file);
  EXPECT_EQ(a.binary_file, b.binary_file);
  EXPECT_EQ(a.reflection_file, b.reflection_file);
  EXPECT_EQ(a.atom_file, b.atom_file);
  EXPECT_EQ(a.columns, b.columns);
  EXPECT_EQ(a.list_mode, b.list_mode);
  EXPECT_EQ(a.fourier_type, b.fourier_type);
  EXPECT_EQ(a.npeaks, b.npeaks);
  EXPECT_EQ(a.grid, b.grid);
  const std::vector<std::pair<const char*, std::pair<float, float>>> reals = {
      {"dist_min", {a.dist_min, b.dist_min}},   {"dist_max", {a.dist_max, b.dist_max}},
      {"angle_dmax", {a.angle_dmax, b.angle_dmax}}, {"f000", {a.f000, b.f000}},
      {"scale", {a.scale, b.scale}},             {"s_min", {a.s_min, b.s_min}},
      {"s_max", {a.s_max, b.s_max}},             {"sigma_cut", {a.sigma_cut, b.sigma_cut}},
      {"rho_min", {a.rho_min, b.rho_min}},       {"rho_max", {a.rho_max, b.rho_max}},
      {"rho_mean", {a.rho_mean, b.rho_mean}},    {"rho_sigma", {a.rho_sigma, b.rho_sigma}}};
  for (const auto& [name, v] : reals) EXPECT_TRUE(near(v.first, v.second)) << name << ": " << v.first << " " << v.second;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(near(a.map_limits[i], b.map_limits[i])) << "map limit " << i;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(a.grid_step[i], b.grid_step[i])) << "grid step " << i;
  int differ = 0;
  for (int k = 1; k <= a.grid[2]; ++k)
    for (int j = 1; j <= a.grid[1]; ++j)
      for (int i = 1; i <= a.grid[0]; ++i)
        if (!near(w.rho(i, j, k), e.rho(i, j, k)) && ++differ <= 5)
          ADD_FAILURE() << "density " << i << " " << j << " " << k << ": " << w.rho(i, j, k) << " " << e.rho(i, j, k);
  EXPECT_EQ(differ, 0);
  ASSERT_EQ(w.peaks.natoms, e.peaks.natoms);
  for (int i = 1; i <= w.peaks.natoms; ++i) {
    const auto& p = w.peaks.atoms(i);
    const auto& q = e.peaks.atoms(i);
    EXPECT_EQ(p.label, q.label) << "peak " << i;
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(near(p.x[j], q.x[j])) << "peak " << i << " x " << j;
    EXPECT_TRUE(near(p.occ, q.occ)) << "peak " << i;
    EXPECT_TRUE(near(p.biso, q.biso)) << "peak " << i;
  }
}

TEST(FourierExports, AreFieldByFieldThoseOfTheEarlierWriter) {
  const fs::path data = fs::path(FOURIER_TEST_DATA) / "exports";
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"small.inp", "small.fou"})
    fs::copy_file(data / name, dir / name, fs::copy_options::overwrite_existing);
  const auto cwd = fs::current_path();
  fs::current_path(dir);
  int status = -1;
  runtime_system::execute_program_to_file(FOURIER_PROGRAM, {"small"}, "screen.log", &status);
  fs::current_path(cwd);
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "small.fout");
  {
    SCOPED_TRACE("small.pgrid");
    compare_pgrid(suite_testing::read_file(dir / "small.pgrid"), suite_testing::read_file(data / "small.pgrid"));
  }
  {
    SCOPED_TRACE("small.vts");
    compare_vts(suite_testing::read_file(dir / "small.vts"), suite_testing::read_file(data / "small.vts"));
  }
  {
    SCOPED_TRACE("small.pdb");
    compare_text(suite_testing::read_file(dir / "small.pdb"), suite_testing::read_file(data / "small.pdb"));
  }
  {
    SCOPED_TRACE("small.bin");
    compare_map(dir / "small.bin", data / "small.bin");
  }
}

}  // namespace
