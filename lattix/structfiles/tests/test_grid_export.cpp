/*
 * Checks the VTK, binary density and PDB writers by reading back the files they leave under
 * scratch names. The binary files are loaded whole as a string and numbers are copied out at fixed
 * byte offsets, so the tests pin the layout as well as the values. Most grids hold 0, 1, 2 and so
 * on in storage order, so that a single value shows whether it stands at the right place. Failure
 * is reported through a flag and a message in the writers' namespace, which a test has to clear
 * before it provokes an error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "latx_grid_export.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace ge = latx_grid_export;
namespace cm = latx_crystal_metrics;
namespace sym = latx_crystallographic_symmetry;

namespace {

std::string scratch(const char* name) {
  return suite_testing::scratch_file(name);
}

std::string bytes_of(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copying the bytes avoids reading a T at an unaligned address. The caller must keep offset +
// sizeof(T) within the string.
template <class T>
T at(const std::string& bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

latx::barray3<float> ramp(int nx, int ny, int nz) {
  latx::barray3<float> d(latx::bounds{1, nx}, latx::bounds{1, ny}, latx::bounds{1, nz});
  float v = 0.0f;
  for (float& x : d) x = v++;
  return d;
}

}  // namespace

TEST(GridExport, VtkHeaderOffsetsAndPoints) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({4, 5, 6}, {90, 90, 90}, cell);
  const std::string name = scratch("grid");
  ge::Write_VTK_Density(ramp(4, 3, 2), cell, 0, 1, 0, 1, 0, 1, name);
  const std::string b = bytes_of(name + ".vts");
  EXPECT_NE(b.find("<StructuredGrid WholeExtent=\"0 3 0 2 0 1\">\n"), std::string::npos);
  EXPECT_NE(b.find("offset=\"292\" type=\"Float32\" Name=\"density\""), std::string::npos);
  const std::string opening = "<AppendedData encoding=\"raw\">\n_";
  const std::size_t u = b.find(opening) + opening.size();  // offsets count from the byte after "_"
  // The 4 x 3 x 2 points have three 4-byte coordinates each, 288 bytes. With the 4-byte length in
  // front of them the density block starts at 292, the offset named in the header; its own length
  // is 24 * 4 = 96 and its values start at 296.
  EXPECT_EQ(at<std::int32_t>(b, u), 288);
  EXPECT_FLOAT_EQ(at<float>(b, u + 4 + 12), 1.0f);  // point 2 at x = 0.25 of a = 4
  EXPECT_EQ(at<std::int32_t>(b, u + 292), 96);
  EXPECT_FLOAT_EQ(at<float>(b, u + 296 + 4 * 23), 23.0f);
  EXPECT_EQ(b.substr(u + 296 + 96), "\n</AppendedData>\n</VTKFile>\n");
}

TEST(GridExport, BinaryGridsInBothPrecisions) {
  const std::string name = scratch("dens");
  ge::Write_Density_Grid(ramp(2, 3, 4), {4, 5, 6, 90, 91, 92}, "title", name, "p");
  std::string b = bytes_of(name + ".pgrid");
  // A header of 152 bytes comes before the 2 * 3 * 4 = 24 values, which take 4 bytes each here and
  // 8 bytes each, 192 in all, in the double grid below.
  ASSERT_EQ(b.size(), 152u + 96u);
  EXPECT_EQ(at<std::int32_t>(b, 0), 3);
  EXPECT_EQ(b.substr(16, 5), "title");
  EXPECT_EQ(b[95], '\n');
  EXPECT_EQ(at<std::int32_t>(b, 96), 1);
  EXPECT_EQ(at<std::int32_t>(b, 116), 3);
  EXPECT_EQ(at<std::int32_t>(b, 124), 24);
  EXPECT_FLOAT_EQ(at<float>(b, 148), 92.0f);
  EXPECT_FLOAT_EQ(at<float>(b, 152 + 4 * 5), 5.0f);

  latx::barray3<double> d(latx::bounds{1, 2}, latx::bounds{1, 3}, latx::bounds{1, 4});
  d.fill(0.5);
  for (const char* mode : {"g", " ", "PG"}) {
    ge::Write_Density_Grid(d, {4, 5, 6, 90, 90, 90}, "t", name, mode);
    b = bytes_of(name + ".ggrid");
    ASSERT_EQ(b.size(), 152u + 192u) << mode;
    EXPECT_EQ(at<std::int32_t>(b, 96), 0) << mode;
    EXPECT_DOUBLE_EQ(at<double>(b, 152 + 8 * 23), 0.5);
  }

  // Cleared so that only the write into a missing directory can set it.
  ge::err_grid_export = false;
  ge::Write_Density_Grid(d, {4, 5, 6, 90, 90, 90}, "t", "/no/such/dir/x", "p");
  EXPECT_TRUE(ge::err_grid_export);
  EXPECT_EQ(latx_string_utilities::trim(ge::err_grid_export_mess), "Error opening the file: /no/such/dir/x");
}

TEST(GridExport, PdbCellContentAndScale) {
  cm::Cell_Type cell;
  // The angle of 100 degrees makes two axes oblique, so the scale rows need an off-diagonal term,
  // which the product at the end of the test depends on.
  cm::set_crystal_cell({5, 6, 7}, {90, 100, 90}, cell);
  sym::Space_Group_Type spg;
  sym::Set_SpaceGroup("P -1", spg);
  latx_atoms::Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(2, atoms);
  atoms.atoms(1).chem_symbol = "O ";
  // This position is the origin moved by a whole cell, and the inversion of P -1 maps the origin
  // onto itself, so one atom is written. The second atom lies on no inversion centre and gives
  // two.
  atoms.atoms(1).x = {1.0f, 0.0f, 0.0f};
  atoms.atoms(2).chem_symbol = "Fe";
  atoms.atoms(2).x = {0.1f, 0.2f, 0.3f};
  const std::string name = scratch("struct");
  ge::Write_PDB_File(cell, spg, atoms, name);
  std::ifstream in(name + ".pdb");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 11u);  // title, cell, 3 origin and 3 scale lines; O at the origin once, Fe twice
  EXPECT_EQ(lines[1].substr(0, 33), "CRYST1    5.000    6.000    7.000");
  EXPECT_EQ(lines[1].substr(54), "       P -1   2");
  EXPECT_TRUE(lines[8].starts_with("ATOM      1    O")) << lines[8];
  EXPECT_EQ(lines[8].substr(30, 8), "   0.000");  // x = 1 is written as 0
  // SCALE rows times the Cartesian position give back the fractional one
  std::array<double, 3> cart{};
  for (int k = 0; k < 3; ++k) cart[k] = std::stod(lines[9].substr(30 + 8 * k, 8));
  for (int r = 0; r < 3; ++r) {
    double f = 0;
    for (int k = 0; k < 3; ++k) f += std::stod(lines[5 + r].substr(10 + 10 * k, 10)) * cart[k];
    EXPECT_NEAR(f, atoms.atoms(2).x[r], 2e-3);
  }
  EXPECT_TRUE(lines[10].starts_with("ATOM      3   Fe"));
  EXPECT_TRUE(lines[10].ends_with("Fe"));
}
