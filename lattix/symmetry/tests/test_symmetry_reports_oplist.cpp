// The operator listing line and the operator name tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
namespace fs = std::filesystem;
using latx_string_utilities::trim;

// Checks that the operator name tables agree with the rotation matrices, and that write_sym prints
// the matching names. The table test parses each coordinate form back to a matrix and compares it
// with Standard_Rotation_Table. The listing tests write through a scratch file and compare whole
// lines; they also read the library's global error state, which the last call leaves behind.
constexpr int unit = 42;

// The rotation that a coordinate form such as "(-x+y,-x  , z)" names.
cs::mat3<int> rotation_of_form(std::string_view form) {
  // Drops the enclosing brackets, so the form must have at least two characters; the padding
  // blanks go next, before parsing.
  std::string text(form.substr(1, form.size() - 2));
  std::erase(text, ' ');
  cs::mat3<int> r{};
  cs::read_xsym(text, 1, r);
  return r;
}

// Takes a copy and returns it multiplied by the inversion, leaving the table entry unchanged.
cs::mat3<int> negated(cs::mat3<int> r) {
  for (int& e : r.e) e = -e;
  return r;
}

TEST(OperatorNameTables, RowsNameTheirRotations) {
  ASSERT_EQ(cs::Cubic_Operator_Names.extent(1), 48);
  ASSERT_EQ(cs::Hexagonal_Operator_Names.extent(1), 24);
  ASSERT_EQ(cs::Moment_Forms.extent(1), 72);
  for (int n = 1; n <= 48; ++n) {
    const cs::Operator_Name_Type& row = cs::Cubic_Operator_Names(n);
    // The rotation table stores no inverted operators: cubic rows 25 to 48 are rows 1 to 24
    // negated, so row 25 is minus the identity.
    const cs::mat3<int> r = n <= 24 ? cs::Standard_Rotation_Table(n) : negated(cs::Standard_Rotation_Table(n - 24));
    EXPECT_EQ(rotation_of_form(row.Coordinate_Form), r) << "cubic row " << n;
    EXPECT_EQ(row.Element_Symbol.size(), 14u);
    EXPECT_EQ(row.H_Symbol.size(), 3u);
    std::string moment = cs::Moment_Forms(n);
    // Without its M letters a moment form must equal the coordinate form, as "(-My, Mx, Mz)"
    // becomes "(-y, x, z)".
    std::erase(moment, 'M');
    EXPECT_EQ(trim(moment), row.Coordinate_Form) << "moment row " << n;
  }
  for (int n = 1; n <= 24; ++n) {
    const cs::Operator_Name_Type& row = cs::Hexagonal_Operator_Names(n);
    // The twelve hexagonal rotations are entries 25 to 36. Row 13 is entry 25 negated, and row 24
    // is entry 36 negated.
    const cs::mat3<int> r =
        n <= 12 ? cs::Standard_Rotation_Table(24 + n) : negated(cs::Standard_Rotation_Table(n + 12));
    EXPECT_EQ(rotation_of_form(row.Coordinate_Form), r) << "hexagonal row " << n;
    std::string moment = cs::Moment_Forms(48 + n);
    std::erase(moment, 'M');
    // Unlike the cubic rows, these are compared as parsed rotations, so differences in spacing do
    // not matter.
    EXPECT_EQ(rotation_of_form(moment), r) << "hexagonal moment row " << n;
  }
  EXPECT_EQ(cs::Seitz_Fractions(1).Name, " 0 ");
  EXPECT_EQ(cs::Seitz_Fractions(16).Name, "4  ");
}

std::vector<std::string> lines_of_write_sym(const char* op, int index, bool hexagonal, float phase, bool moment) {
  const fs::path path = suite_testing::scratch_path() / "oplist.txt";
  runtime_units::open_options options;
  options.status = "replace";
  EXPECT_EQ(runtime_units::open(unit, path.string(), options), 0);
  cs::mat3<int> r{};
  cs::vec3<float> t{};
  cs::read_xsym(op, 1, r, &t);
  // This flag is global and selects the hexagonal names; it is reset after the call so that later
  // listings start from the cubic ones.
  cs::Hexa_Flag = hexagonal;
  cs::write_sym(unit, index, r, t, phase, moment);
  cs::Hexa_Flag = false;
  runtime_units::close(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  fs::remove(path);
  return lines;
}

TEST(OperatorListing, LineOfEachName) {
  struct Case {
    const char* op;
    int index;
    bool hexagonal;
    const char* line;
  };
  // The first number is the caller's index, while h is the table row. The inversion is therefore
  // h25 in the cubic table and h13 in the hexagonal one. In the last case 1/10 yields no name, so
  // two translation entries remain.
  const Case cases[] = {
      {"-x,-y,z", 2, false, "   2 ::   2 ( 0, 0, z) ::  h4 :: -x,-y,z :: {-x,-y, z|  0   0   0 }"},
      {"-x,-y,-z", 25, false, "  25 ::  -1 :: h25 :: -x,-y,-z :: {-x,-y,-z|  0   0   0 }"},
      {"-x,-y,-z", 1, true, "   1 ::  -1 :: h13 :: -x,-y,-z :: {-x  ,  -y,-z|  0   0   0 }"},
      {"x,y,z+1/2", 3, true, "   3 ::   1 ::  h1 :: x,y,z+1/2 :: { x  ,   y, z|  0   0  1/2}"},
      {"x-1/2,y,z", 4, false, "   4 ::   1 ::  h1 :: x-1/2,y,z :: { x, y, z|-1/2  0   0 }"},
      {"x+1/10,y,z+1/4", 5, false, "   5 ::   1 ::  h1 :: x+1/10,y,z+1/4 :: { x, y, z|  0  1/4}"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = lines_of_write_sym(c.op, c.index, c.hexagonal, 0.0f, false);
    EXPECT_FALSE(cs::err_symm) << c.op;
    ASSERT_EQ(lines.size(), 1u) << c.op;
    EXPECT_EQ(lines[0], c.line);
  }
}

TEST(OperatorListing, MomentLineAndUntabulatedRotation) {
  std::vector<std::string> lines = lines_of_write_sym("-y,x,z", 7, false, 0.5f, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "      ( 7): (-My, Mx, Mz)       MPhas:       0.5000");
  // This rotation belongs to the hexagonal table, and y,z,x below to the cubic one. Each is looked
  // up in the other table, and the message names the group whose operators were searched.
  lines = lines_of_write_sym("-y,x-y,z", 7, false, 0.0f, true);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess),
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
  lines = lines_of_write_sym("y,z,x", 7, true, 0.0f, false);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess),
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P 6/m m m");
}

}  // namespace
