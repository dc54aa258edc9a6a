// Hermann-Mauguin symbol interpreter: groups against the same groups read
// from their Hall symbols, the operators of the worked symbols, and the
// syntax check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_symmetry_interp_support.h"

namespace {

using namespace interp_test;

// One row of the table below: a symbol for hms(), a symbol for hall(), and two values that neither
// reader supplies to the other, so a shared mistake in both interpreters can still show up against
// the order or the lattice symbol.
struct symbol_pair {
  const char* hm;
  const char* hall;  // the same group in the same setting and origin
  // Operators of the completed group, with inversion partners and centring translations counted
  // but whole-cell translations left out. "C 2/c" has 2 reduced operators, doubled by the
  // inversion and again by the C centring, hence 8.
  int order;
  // Family letter followed by the centring letter. The trigonal P groups are written "hP" like the
  // hexagonal ones, and R groups on hexagonal axes "hR".
  const char* lattice_symbol;
};

// Every crystal system and centring; centric groups in origin choice 2,
// rhombohedral ones on hexagonal axes.
const symbol_pair pairs[] = {
    {"P 1", "P 1", 1, "aP"},
    {"P -1", "-P 1", 2, "aP"},
    {"P 21/c", "-P 2ybc", 4, "mP"},
    {"C 2/c", "-C 2yc", 8, "mC"},
    {"P c", "P -2yc", 2, "mP"},
    {"P 1 1 21/n", "-P 2n", 4, "mP"},
    {"P 2 2 2", "P 2 2", 4, "oP"},
    {"P 21 21 21", "P 2ac 2ab", 4, "oP"},
    {"C 2 2 21", "C 2c 2", 8, "oC"},
    {"P C A 21", "P 2c -2ac", 4, "oP"},
    {"P N A 21", "P 2c -2n", 4, "oP"},
    {"A M M 2", "A 2 -2", 8, "oA"},
    {"F D D 2", "F 2 -2d", 16, "oF"},
    {"P M M M", "-P 2 2", 8, "oP"},
    {"P N N N", "-P 2ab 2bc", 8, "oP"},
    {"P N M A", "-P 2ac 2n", 8, "oP"},
    {"C M C M", "-C 2c 2", 16, "oC"},
    {"I M M A", "-I 2b 2", 16, "oI"},
    {"I B A M", "-I 2 2c", 16, "oI"},
    {"F D D D", "-F 2uv 2vw", 32, "oF"},
    {"P 4", "P 4", 4, "tP"},
    {"P 41", "P 4w", 4, "tP"},
    {"P 4/N", "-P 4a", 8, "tP"},
    {"I 41/A", "-I 4ad", 16, "tI"},
    {"P 41 2 2", "P 4w 2c", 8, "tP"},
    {"P 41 21 2", "P 4abw 2nw", 8, "tP"},
    {"I 41 2 2", "I 4bw 2bw", 16, "tI"},
    {"I 41 M D", "I 4bw -2", 16, "tI"},
    {"P -4 21 C", "P -4 2n", 8, "tP"},
    {"P -4 M 2", "P -4 -2", 8, "tP"},
    {"I -4 2 D", "I -4 2bw", 16, "tI"},
    {"P 4/M M M", "-P 4 2", 16, "tP"},
    {"P 4/N B M", "-P 4a 2b", 16, "tP"},
    {"P 42/M N M", "-P 4n 2n", 16, "tP"},
    {"I 4/M M M", "-I 4 2", 32, "tI"},
    {"I 41/A M D", "-I 4bd 2", 32, "tI"},
    {"P 31", "P 31", 3, "hP"},
    {"R 3", "R 3", 9, "hR"},
    {"R -3", "-R 3", 18, "hR"},
    {"P 3 1 2", "P 3 2", 6, "hP"},
    {"P 31 1 2", "P 31 2c (0 0 1)", 6, "hP"},
    {"P 31 2 1", "P 31 2\"", 6, "hP"},
    {"P 3 M 1", "P 3 -2\"", 6, "hP"},
    {"P 3 1 C", "P 3 -2c", 6, "hP"},
    {"P -3 1 C", "-P 3 2c", 12, "hP"},
    {"R 3 M", "R 3 -2\"", 18, "hR"},
    {"R -3 C", "-R 3 2\"c", 36, "hR"},
    {"P 61", "P 61", 6, "hP"},
    {"P -6", "P -6", 6, "hP"},
    {"P 63/M", "-P 6c", 12, "hP"},
    {"P 61 2 2", "P 61 2 (0 0 -1)", 12, "hP"},
    {"P -6 M 2", "P -6 2", 12, "hP"},
    {"P -6 2 M", "P -6 -2", 12, "hP"},
    {"P 63 M C", "P 6c -2c", 12, "hP"},
    {"P 6/M C C", "-P 6 2c", 24, "hP"},
    {"P 63/M M C", "-P 6c 2c", 24, "hP"},
    {"P 2 3", "P 2 2 3", 12, "cP"},
    {"P 21 3", "P 2ac 2ab 3", 12, "cP"},
    {"I A -3", "-I 2b 2c 3", 48, "cI"},
    {"F D -3", "-F 2uv 2vw 3", 96, "cF"},
    {"P 41 3 2", "P 4bd 2ab 3", 24, "cP"},
    {"P 43 3 2", "P 4acd 2ab 3", 24, "cP"},
    {"I 41 3 2", "I 4bd 2c 3", 48, "cI"},
    {"F 41 3 2", "F 4d 2 3", 96, "cF"},
    {"P -4 3 N", "P -4n 2 3", 24, "cP"},
    {"I -4 3 D", "I -4bd 2c 3", 48, "cI"},
    {"F -4 3 C", "F -4c 2 3", 96, "cF"},
    {"P M -3 N", "-P 4n 2 3", 48, "cP"},
    {"P N -3 N", "-P 4a 2bc 3", 48, "cP"},
    {"F M -3 M", "-F 4 2 3", 192, "cF"},
    {"F D -3 M", "-F 4vw 2vw 3", 192, "cF"},
    {"F D -3 C", "-F 4ud 2vw 3", 192, "cF"},
    {"I A -3 D", "-I 4bd 2c 3", 96, "cI"},
};

// Each symbol is read by both interpreters and the two completed lists are compared as sets, so
// the order in which either reader lists its operators does not matter. The readers leave their
// centring vectors in shared state that the next call resets, and g stays usable after hall()
// because take_state has copied them into it.
TEST(HermannMauguinSymbol, SameGroupsAsTheirHallSymbols) {
  for (const symbol_pair& p : pairs) {
    SCOPED_TRACE(p.hm);
    const reduced_group g = hms(p.hm);
    // An ASSERT leaves the whole test function, so the first symbol that fails to read also stops
    // the rows after it.
    ASSERT_FALSE(g.failed) << g.message;
    EXPECT_EQ(g.lattice_symbol, p.lattice_symbol);
    const std::vector<cs::Sym_Oper_Type> all = complete(g);
    EXPECT_EQ(static_cast<int>(all.size()), p.order);
    // This has to hold for the comparison below to be exact. same_group checks equal sizes and
    // looks for each operator of the first list in the second; with no repeats in the first list,
    // that makes the two sets equal.
    EXPECT_TRUE(is_group(all));
    const reduced_group h = hall(p.hall);
    ASSERT_FALSE(h.failed) << p.hall;
    EXPECT_EQ(g.system, h.system);
    // hall() can report an inversion centre away from the origin as 0, which complete() handles
    // through centre_position. hms() returns no such position, so its centric groups have to come
    // out as 2, and both centric values of the Hall reader are folded into 2 here.
    EXPECT_EQ(g.centre, h.centre == 1 ? 1 : 2);
    EXPECT_TRUE(same_group(all, complete(h))) << p.hall;
  }
}

// Pins list positions and exact translations, which the set comparison above cannot see because it
// ignores order and whole cells.
TEST(HermannMauguinSymbol, OperatorsOfWorkedSymbols) {
  const struct {
    const char* symbol;
    int from;  // first operator compared
    const char* texts;
  } worked[] = {
      {"P 21/c", 1, "x,y,z; -x,y+1/2,-z+1/2"},
      {"P 1 1 21/n", 2, "-x+1/2,-y+1/2,z+1/2"},
      {"C 2/c", 2, "-x,y,-z+1/2"},
      {"P c", 2, "x,-y,z+1/2"},
      {"P 1 2/M", 2, "x,y,-z"},
      {"P 21 21 21", 2, "x+1/2,-y+1/2,-z; -x,y+1/2,-z+1/2; -x+1/2,-y,z+1/2"},
      {"P C A 21", 2, "-x+1/2,y,z+1/2; x+1/2,-y,z; -x,-y,z+1/2"},
      {"P N M 21", 2, "-x,y+1/2,z+1/2; x,-y+1/2,z; -x,-y,z+1/2"},
      {"P N M A", 2, "x+1/2,-y+1/2,-z+1/2; -x,y+1/2,-z; -x+1/2,-y,z+1/2"},
      {"C M M A", 2, "x+1/2,-y+1/2,-z; -x+1/2,y,-z; -x,-y+1/2,z"},
      {"I M M A", 2, "x+1/2,-y+1/2,-z+1/2; -x+1/2,y,-z+1/2; -x,-y+1/2,z"},
      {"F D D 2", 2, "-x+1/4,y+1/4,z+1/4; x+1/4,-y+1/4,z+1/4; -x,-y,z"},
      {"F D D D", 2, "x,-y+1/4,-z+1/4; -x+1/4,y,-z+1/4; -x+1/4,-y+1/4,z"},
      {"P 41 2 2", 5, "y,x,-z+3/4; x,-y,-z+1/2; -y,-x,-z+1/4; -x,y,-z"},
      {"P 4/N", 2, "-y+1/2,x,z; -x+1/2,-y+1/2,z; y,-x+1/2,z"},
      {"I 41/A", 2, "-y+3/4,x+1/4,z+1/4; -x+1/2,-y,z+1/2; y+3/4,-x+3/4,z+3/4"},
      {"P 31 1 2", 4, "-y,-x,-z+2/3"},
      {"P 61 2 2", 7, "y,x,-z+1/3"},
      {"P 63 C M", 7, "-y,-x,z+1/2"},
      {"P 21 3", 2, "x+1/2,-y+1/2,-z; -x,y+1/2,-z+1/2; -x+1/2,-y,z+1/2"},
      {"P 41 3 2", 13, "y+3/4,x+1/4,-z+1/4"},
  };
  for (const auto& w : worked) {
    const reduced_group g = hms(w.symbol);
    std::string texts;
    // Collecting stops once the text is as long as the expected one, so a row may name just a
    // stretch of the list. "P 41 3 2" starts at operator 13 and stops after that single operator.
    // A shorter operator text than expected pulls in the next operator, and the comparison then
    // fails.
    for (int k = w.from; k <= g.count && texts.size() < std::string(w.texts).size(); ++k)
      texts += (k > w.from ? "; " : "") + g.text(k);
    EXPECT_EQ(texts, w.texts) << w.symbol;
  }
  // Rotation parts of the classes, in list order.
  EXPECT_EQ(hms("P -4 2 M").texts(), "x,y,z; y,-x,-z; -x,-y,z; -y,x,-z; x,-y,-z; y,x,z; -x,y,-z; -y,-x,z");
  // Operators 4 to 6 are the first three with z negated: the threefold rotations combined with the
  // mirror plane normal to the axis.
  EXPECT_EQ(hms("P -6").texts(), "x,y,z; -y,x-y,z; -x+y,-x,z; x,y,-z; -y,x-y,-z; -x+y,-x,-z");
}

// Comparing texts() requires the same operators in the same order with the same translations,
// which is stricter than same_group.
TEST(HermannMauguinSymbol, SpellingsOfOneGroup) {
  const reduced_group p21c = hms("P 21/C");
  for (const char* spelling : {"p 21/c", "   P 21/c", "P 1 21/C 1"}) EXPECT_EQ(hms(spelling).texts(), p21c.texts());
  EXPECT_EQ(hms("P 2/M 2/M 2/M").texts(), hms("P M M M").texts());
  // texts() shows the reduced list alone, without the inversion, so the centre needs its own
  // check.
  EXPECT_EQ(hms("P 2/M 2/M 2/M").centre, 2);
  EXPECT_EQ(hms("P 21/N 21/M 21/A").texts(), hms("P N M A").texts());
  // "21/M/M" shrinks to "21/" plus the last "M", which is "21/M".
  EXPECT_EQ(hms("P 21/M/M").texts(), hms("P 21/M").texts());  // a long word keeps three characters and its last
}

// The count is that of the reduced list. "P -1" gives 1 operator with centre 2, a group of two
// once the inversion partner is added.
TEST(HermannMauguinSymbol, TriclinicAndMonoclinicReading) {
  const struct {
    const char* symbol;
    int system, centre, count;
    const char* lattice_symbol;
  } cases[] = {{"P -1", 1, 2, 1, "aP"}, {"P 1", 1, 1, 1, "aP"}, {"P -2", 1, 2, 1, "aP"},
               {"P 1 1 1", 1, 1, 1, "aP"}, {"C 2/c", 2, 2, 2, "mC"}, {"P 21/c", 2, 2, 2, "mP"}};
  for (const auto& c : cases) {
    const reduced_group g = hms(c.symbol);
    EXPECT_FALSE(g.failed) << c.symbol;
    EXPECT_EQ(g.system, c.system) << c.symbol;
    EXPECT_EQ(g.centre, c.centre) << c.symbol;
    EXPECT_EQ(g.count, c.count) << c.symbol;
    EXPECT_EQ(g.lattice_symbol, c.lattice_symbol) << c.symbol;
  }
}

// A three in the second direction marks a cubic symbol, whereas "P 3 1 2" in the table above has
// its three in the first direction and is trigonal. The count is 24 for the acentric and the
// centric symbols alike, since the inversion of the centric ones is held in the centre value.
TEST(HermannMauguinSymbol, CubicWhereverDirectionTwoHoldsAThree) {
  for (const char* symbol : {"P 4 3 2", "P 43 3 2", "P 4/M -3 2/M", "P 42/N -3 2/M"}) {
    const reduced_group g = hms(symbol);
    EXPECT_EQ(g.system, 7) << symbol;
    EXPECT_EQ(g.count, 24) << symbol;
  }
  EXPECT_TRUE(same_group(complete(hms("P 4/M -3 2/M")), complete(hms("P M -3 M"))));
}

// Blanks separate symmetry directions, so they decide which rule a symbol breaks. "P 2 3" is a
// valid cubic group, but "P 23" puts both digits in one direction and reads as a screw axis 2 with
// subscript 3, which does not exist.
TEST(HermannMauguinSymbol, RejectedSymbols) {
  const struct {
    const char* symbol;
    // Compared after trailing blanks are cut; the leading blank belongs to the message.
    const char* message;
  } rejected[] = {
      {"X 2/m", " Wrong space-group symbol: X 2/m"},
      {"P", " Wrong space-group symbol: P"},  // a lattice letter alone names no group
      {"P4/mmm", " Wrong space-group symbol: P4/mmm"},
      {"R M M M", " Wrong space-group symbol: R M M M"},
      {"", " Wrong space-group symbol:"},
      {"P 6 5", " The fivefold axis is not allowed"},
      {"P 2E 2", " The symbol: E is not allowed"},
      {"P 22", " The symbol: 2 has been repeated within the same symmetry direction"},
      {"P 2M", " A rotation axis cannot be immediately followed by a plane\r within the same symmetry direction"},
      {"P M2", " A mirror plane cannot be immediately followed by a rotation axis\r within the same symmetry direction"},
      {"P MN 2", " There is more than one plane within the same symmetry direction"},
      {"P 23", " Screw axis: 2 3 not allowed"},
  };
  for (const auto& r : rejected) {
    const reduced_group g = hms(r.symbol);
    EXPECT_TRUE(g.failed) << r.symbol;
    EXPECT_EQ(g.message, r.message) << r.symbol;
    // reduced_group starts its count at -1, so a 1 here shows that the failing path still sets the
    // count.
    EXPECT_EQ(g.count, 1) << r.symbol;
  }
  // The wrong-symbol message carries the symbol padded to 20 characters.
  hms("X 2/m");
  // Read from the module's own string because g.message is trimmed. The prefix with its blank
  // takes 27 characters and the symbol field 20, of which "X 2/m" fills 5, leaving 15 blanks: 47
  // in total.
  EXPECT_EQ(cs::err_symm_mess.substr(0, 47), " Wrong space-group symbol: X 2/m" + std::string(15, ' '));
  // A symbol rejected as wrong leaves lattice 0, unlike the failed check that follows.
  EXPECT_EQ(hms("X 2/m").lattice, 0);
  // A failed check leaves the system and the lattice decided.
  const reduced_group g = hms("P 6 5");
  EXPECT_EQ(g.system, 6);
  EXPECT_EQ(g.lattice, 1);
  EXPECT_EQ(g.lattice_symbol, "hP");
  // Without the blank, 65 is one screw axis and the symbol is valid.
  EXPECT_FALSE(hms("P 65").failed);
}

}  // namespace
