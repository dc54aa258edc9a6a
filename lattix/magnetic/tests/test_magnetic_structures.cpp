// The magnetic structure record and its conversions to and from a magnetic space group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_string_utilities.h"
#include "magnetic_test_support.h"

namespace {

namespace mg = latx_magnetic_groups;
namespace cs = latx_crystallographic_symmetry;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using latx_string_utilities::trim;

// The shared error text is shifted left and stripped of padding, so expected messages can be
// written as plain literals.
std::string message() { return trim(latx_string_utilities::adjustl(mg::err_magnetic_mess)); }

// P n' m a' from its generators, with a parent group and a transformation.
mg::Magnetic_Space_Group_Type pnma_primed(bool mxmymz = true) {
  // The last item of each text is the time inversion. The other operators come from products of
  // these three, and the tests below count on eight in all.
  const std::vector<std::string> generators = {"-x+1/2,-y,z+1/2,-1", "-x,y+1/2,-z,+1", "-x,-y,-z,-1"};
  mg::Magnetic_Space_Group_Type g;
  mg::Magnetic_SpG_From_Symbol("", "GEN", g, 3, generators);
  EXPECT_FALSE(cs::err_symm);
  // The generators give no parent or name, so the descriptive fields are set by hand, padded to
  // their fixed lengths. Mode CC needs the parent and the transformation, while the other tests
  // only check that the names are carried along.
  g.parent_number = 62;
  g.parent_name = magnetic_test::text("P n m a", 20);
  g.transform_from_parent = magnetic_test::text("a,b,c;0,0,0", 40);
  g.name_bns = magnetic_test::text("Pn'ma'", 34);
  g.number_bns = magnetic_test::text("62.448", 15);
  // This rewrites the moment texts in the u,v,w notation. The zero translation keeps shifts out of
  // the text, because a moment is only rotated; the matrices themselves stay as they are.
  if (!mxmymz) {
    g.mxmymz_form = false;
    for (int k = 1; k <= g.multiplicity; ++k) {
      std::string t(40, ' ');
      cs::get_symsymbi(g.mag_ops(k).rotation, {0.0f, 0.0f, 0.0f}, t);
      g.mag_op_texts(k) = mg::Xyz_To_Moment_Text(t, false);
    }
  }
  return g;
}

TEST(MagneticStructureRecord, InitialisationKeepsTheOperators) {
  // A default-constructed record has blank texts and no lattice points. Only the initialisation
  // gives it the usable defaults checked next, such as one lattice point.
  mg::Magnetic_Structure_Type m;
  EXPECT_EQ(m.model_name, std::string(31, ' '));
  EXPECT_EQ(m.lattice_point_count, 0);
  mg::Init_Magnetic_Structure(m);
  EXPECT_EQ(trim(m.model_name), "Unnamed Model");
  EXPECT_EQ(trim(m.moment_frame), "Crystal_Frame");
  EXPECT_EQ(m.lattice_symbol, "P");
  EXPECT_EQ(m.lattice_point_count, 1);
  EXPECT_EQ(m.centre_code, 1);
  EXPECT_EQ(m.mag_centre_code, 1);
  // The record is dirtied on purpose before the second initialisation. Counts, propagation vectors
  // and basis functions must return to zero, while the operator texts must keep both their size
  // and their contents.
  m.reduced_op_count = 4;
  m.op_texts = cs::blank_texts(8, 40);
  m.op_texts(1) = magnetic_test::text("x,y,z", 40);
  m.kvec_count = 2;
  m.kvectors(1, 1) = 0.5f;
  m.basis_functions(2, 3, 4)[1] = {1.0f, 2.0f};
  mg::Init_Magnetic_Structure(m);
  EXPECT_EQ(m.reduced_op_count, 0);
  EXPECT_EQ(m.kvec_count, 0);
  EXPECT_FLOAT_EQ(m.kvectors(1, 1), 0.0f);
  EXPECT_EQ(m.basis_functions(2, 3, 4)[1], latx_math_3d::cmpl_sp(0.0f, 0.0f));
  ASSERT_EQ(m.op_texts.size(), 8u);
  EXPECT_EQ(trim(m.op_texts(1)), "x,y,z");
}

TEST(MagneticStructureFromGroup, ModesOfTheCell) {
  mg::Magnetic_Space_Group_Type g = pnma_primed();
  mg::Magnetic_Structure_Type s;
  mg::init_err_magnetic();
  // The group does not yet say that its cell is the magnetic one, so this mode must fail and leave
  // a structure with no operators.
  mg::Magnetic_Structure_From_SpG(g, "MC", s);
  EXPECT_TRUE(mg::err_magnetic);
  EXPECT_EQ(message(), "The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
  EXPECT_EQ(s.reduced_op_count, 0);

  mg::init_err_magnetic();
  // Modes are accepted in either case: "MC" above and "mc" below reach the same mode.
  mg::Magnetic_Structure_From_SpG(g, "cc", s);
  ASSERT_FALSE(mg::err_magnetic) << message();
  // The name field holds 31 characters, so the longer title is cut after "k-ve" and there is no
  // padding to trim.
  EXPECT_EQ(s.model_name, "Using the crystal cell and k-ve");
  EXPECT_EQ(s.lattice_symbol, "P");
  EXPECT_EQ(s.kvec_count, 1);
  EXPECT_EQ(s.lattice_point_count, 1);
  EXPECT_EQ(s.centre_code, 1);
  EXPECT_EQ(s.mag_ops_per_op, 1);
  // With one lattice point and centre code 1, nothing is factored out of the list: the reduced
  // operators are all the operators of the group.
  EXPECT_EQ(s.reduced_op_count, g.multiplicity);
  EXPECT_EQ(s.multiplicity, g.multiplicity);
  EXPECT_EQ(trim(s.name_bns), "Pn'ma'");
  EXPECT_EQ(s.parent_number, 62);
  for (int i = 1; i <= g.multiplicity; ++i) {
    EXPECT_EQ(s.op_texts(i), g.op_texts(i));
    EXPECT_EQ(s.mag_ops(i, 1).rotation, g.mag_ops(i).rotation);
  }
  // A moment is an axial vector, so its matrix is det(R) times the time inversion times R. For the
  // primed inversion that is (-1)(-1)(-I) = -I, hence the text -u,-v,-w.
  const int k = magnetic_test::find_operator(g, magnetic_test::negated(latx_math_3d::identity3<int>()), {}, -1);
  ASSERT_GT(k, 0);
  EXPECT_EQ(trim(s.mag_op_texts(k, 1)), "-u,-v,-w, 0.0");

  g.mag_cell_given = true;
  mg::Magnetic_Structure_From_SpG(g, "mc", s);
  EXPECT_EQ(trim(s.model_name), "Using the magnetic cell");
  mg::Magnetic_Structure_From_SpG(g, "xx", s);
  // An unknown mode is not an error but yields an empty structure. The flag was last cleared
  // before the "cc" call, so this check covers the "mc" call too.
  EXPECT_FALSE(mg::err_magnetic);
  EXPECT_EQ(s.reduced_op_count, 0);

  // The u,v,w texts of a group in that notation get the phase as well.
  mg::Magnetic_Structure_From_SpG(pnma_primed(false), "cc", s);
  // The index k was found in the other group; it still fits because both are built from the same
  // generators in the same order.
  EXPECT_EQ(trim(s.mag_op_texts(k, 1)), "-u,-v,-w, 0.0");

  // Without a parent group, or with a transformation that does not read, mode cc fails.
  for (std::string_view transform : {"", "2a,b,c;0,0"}) {
    // A fresh group in each pass confines the change to the transformation: first blank, then with
    // only two of the three origin components.
    g = pnma_primed();
    g.transform_from_parent = magnetic_test::text(transform, 40);
    mg::init_err_magnetic();
    mg::Magnetic_Structure_From_SpG(g, "cc", s);
    EXPECT_EQ(message(),
              "This option is available only if the parent group and the transformation has ben provided! Use mode MC!");
  }
}

// m' = M m for every operator of a group, keyed by the operator's position part.
std::vector<std::pair<std::string, vec3<int>>> moment_images(const mg::Magnetic_Space_Group_Type& g,
                                                              const vec3<int>& m) {
  std::vector<std::pair<std::string, vec3<int>>> images;
  for (int k = 1; k <= g.multiplicity; ++k) {
    // The image must start at zero because the products are summed into it. Matrix indices count
    // from 1, vector elements from 0.
    vec3<int> out{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) out[i - 1] += g.mag_ops(k).rotation(i, j) * m[j - 1];
    std::string position(40, ' ');
    cs::get_symsymbi(g.ops(k).Rot_Mat, g.ops(k).Transl, position);
    images.emplace_back(trim(position), out);
  }
  // Sorting by position text makes the lists comparable even when two groups hold the same
  // operators in a different order.
  std::sort(images.begin(), images.end());
  return images;
}

TEST(MagneticStructureFromGroup, ConvertedBackGivesTheSameMoments) {
  // In the count line, the first number is that of the SYMM lines and the last two are those of
  // the centring and anti-centring vectors. The first block states only time inversions, the
  // second also writes out the moments: its -y,x,z operator takes (1,-2,3) to (my,-mx,-mz) =
  // (-2,-1,-3).
  const std::vector<std::vector<std::string>> blocks = {
      {"C_cmm'm'  number: 65.489  <--Magnetic Space group symbol", "N_Clat", "4 2 1 2", "Centring vectors",
       "0.5 0.5 0", "Anti-Centring vectors", "0 0 0.5", "0.5 0.5 0.5", "SYMM x,y,z,+1", "SYMM -x,-y,z,-1",
       "SYMM -x,y,-z,-1", "SYMM x,-y,-z,+1"},
      {"P4'  number: 75.3  <--Magnetic Space group symbol", "N_Clat", "4 1 0 0", "SYMM x,y,z mx,my,mz",
       "SYMM -y,x,z my,-mx,-mz -1", "SYMM -x,-y,z -mx,-my,mz +1", "SYMM y,-x,z -my,mx,-mz -1"}};
  for (const std::vector<std::string>& block : blocks) {
    mg::init_err_magnetic();
    mg::Magnetic_Space_Group_Type g;
    mg::Read_Magnetic_SpG_From_Lines(block, 1, static_cast<int>(block.size()), g, "PCR");
    ASSERT_FALSE(mg::err_magnetic) << message();
    // Without this flag mode "mc" would refuse the group.
    g.mag_cell_given = true;
    mg::Magnetic_Structure_Type s;
    mg::Magnetic_Structure_From_SpG(g, "mc", s);
    mg::Magnetic_Space_Group_Type back;
    mg::Magnetic_SpG_From_Structure(s, back);
    ASSERT_FALSE(mg::err_magnetic) << block[0] << message();
    EXPECT_EQ(back.multiplicity, g.multiplicity);
    // The first block pairs time reversal with pure translations, which makes it kind 4. In P4'
    // only rotations are primed, which makes it kind 3.
    EXPECT_EQ(back.group_kind, block[0].starts_with("C") ? 4 : 3);
    EXPECT_EQ(trim(back.name_bns), trim(g.name_bns));
    // The operators agree as sets; so do the images of every moment under them.
    for (const vec3<int>& m : {vec3<int>{1, 0, 0}, vec3<int>{0, 2, 0}, vec3<int>{1, -2, 3}}) {
      // The three trial moments are linearly independent, so equal images under all of them mean
      // equal moment matrices.
      const auto before = moment_images(g, m);
      const auto after = moment_images(back, m);
      // The loop below indexes both lists by the length of the first, so a difference in length
      // has to end the test here.
      ASSERT_EQ(before.size(), after.size());
      for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(before[k], after[k]) << block[0];
    }
    magnetic_test::expect_magnetic_group(back);
  }
}

TEST(MagneticGroupFromStructure, StructuresWithoutAGroupAreErrors) {
  mg::Magnetic_Space_Group_Type g = pnma_primed();
  g.mag_cell_given = true;
  mg::Magnetic_Structure_Type s;
  // This valid structure is the common starting point. Each case below copies it, changes one
  // thing and clears the error state first, so the message belongs to that case alone.
  mg::Magnetic_Structure_From_SpG(g, "mc", s);
  mg::Magnetic_Space_Group_Type back;

  mg::Magnetic_Structure_Type k_half = s;
  // With a component of one half the moments change sign from one cell to the next along that
  // axis, so the lattice translations no longer preserve them.
  k_half.kvectors(1, 1) = 0.5f;
  mg::init_err_magnetic();
  mg::Magnetic_SpG_From_Structure(k_half, back);
  EXPECT_EQ(message(), "Only a magnetic structure with null propagation vectors has a magnetic space group");
  EXPECT_EQ(back.multiplicity, 0);

  mg::Magnetic_Structure_Type rotated = s;
  rotated.mag_ops(2, 1).rotation = latx_math_3d::identity3<int>();
  // A valid moment matrix is plus or minus det(R) R. The rotations of this group are diagonal, so
  // an off-diagonal element can match neither sign.
  rotated.mag_ops(2, 1).rotation(1, 2) = 1;
  mg::init_err_magnetic();
  mg::Magnetic_SpG_From_Structure(rotated, back);
  EXPECT_EQ(message(), "The magnetic operator of symmetry operator #2 combines no time reversal with it: the "
                       "structure has no magnetic space group");

  mg::Magnetic_Structure_Type partial = s;
  // Three of the eight operators cannot be closed under multiplication, since the order of a
  // subgroup must divide 8.
  partial.reduced_op_count = 3;
  mg::init_err_magnetic();
  mg::Magnetic_SpG_From_Structure(partial, back);
  EXPECT_EQ(message(), "The operators of the magnetic structure do not form a group");

  // A phase of one half cycle reverses the moment: the time inversion follows it.
  mg::Magnetic_Structure_Type half_cycle = s;
  for (int i = 1; i <= s.reduced_op_count; ++i)
    if (half_cycle.mag_ops(i, 1).phase < 0.0f) {
      // Negating the matrix and adding half a cycle, a factor exp(i pi) = -1, are two sign changes
      // that cancel. The group must therefore still come out with eight operators and kind 3.
      half_cycle.mag_ops(i, 1).rotation = magnetic_test::negated(half_cycle.mag_ops(i, 1).rotation);
      half_cycle.mag_ops(i, 1).phase = 0.5f;
    }
  mg::init_err_magnetic();
  mg::Magnetic_SpG_From_Structure(half_cycle, back);
  EXPECT_FALSE(mg::err_magnetic) << message();
  EXPECT_EQ(back.multiplicity, 8);
  EXPECT_EQ(back.group_kind, 3);
}

}  // namespace
