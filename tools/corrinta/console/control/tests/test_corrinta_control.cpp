// The key of a control-file line, its values, and the TWIN block as the
// reduction program and the editor read it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "corrinta_control.h"
#include "latx_string_utilities.h"

namespace {

namespace cc = corrinta_control;

// The lines of the text as a line source.
struct Lines {
  // A newline at the end of the text adds no empty line, so next can be compared with a count of
  // the lines written in the test.
  explicit Lines(const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  // The returned function holds the address of this object, so the Lines must outlive it. It moves
  // next in the object itself, which lets a test see how far a reader went. At the end it returns
  // false and leaves the caller's line as it was.
  cc::line_source source() {
    return [this](std::string& line) {
      if (next == lines.size()) return false;
      line = lines[next++];
      return true;
    };
  }
  std::vector<std::string> lines;
  std::size_t next = 0;
};

// Takes off the blanks that fill a fixed-width text at its end; those in front stay, which the
// console case of the twin name below relies on.
std::string trimmed(const std::string& text) { return latx_string_utilities::trim(text); }

TEST(CorrintaControl, KeysAreTheFirstFiveCharactersInUpperCase) {
  // A short key is filled with blanks to five characters, so "CELL " and "CELLX" stay different
  // keys; blanks in front are skipped, and an empty line gives five blanks.
  const std::pair<const char*, const char*> cases[] = {
      {"cell 5 5 5 90 90 90", "CELL "}, {"   TRANSF 1 0 0", "TRANS"}, {"TWIN", "TWIN "},
      {"CELLX 5 5 5", "CELLX"},         {"statistics", "STATI"},    {"", "     "}};
  for (const auto& [line, key] : cases) EXPECT_EQ(cc::line_key(line), key) << line;
  std::array<float, 3> k{};
  EXPECT_TRUE(cc::read_reals(" 0.5, 0 0.25  ! comment", k));
  EXPECT_FLOAT_EQ(k[2], 0.25f);
  EXPECT_FALSE(cc::read_reals("0.5 0", k));
  // A float could hold a NaN, but it is refused as a value, just as the line with two numbers for
  // three places is.
  EXPECT_FALSE(cc::read_reals("0.5 nan 0", k));
  cc::mat3<float> m{};
  ASSERT_TRUE(cc::read_matrix("1 2 3 4 5 6 7 8 9", m));
  EXPECT_EQ(m(1, 3), 3.0f);  // by rows
  EXPECT_EQ(m(3, 1), 7.0f);
}

// Ten lines up to and including TWIN_end, then one that belongs to the keyword loop. The nines of
// the lower-case item would show up as an extra first domain if a reader took it.
constexpr const char* Block = "TWIN_nam   Merohedral twin  ! by the c axis\n"
                              "! a comment\n"
                              "# another\n"
                              "twin_mat 9 9 9 9 9 9 9 9 9\n"
                              "TWIN_typ 1 ! the type\n"
                              "TWIN_mat 1 0 0 0 1 0 0 0 1\n"
                              "TWIN_mat -1 0 0 0 -1 0 0 0 1 ! twofold\n"
                              "TWIN_mac   D9   ! machine\n"
                              "TWIN_spg   P 4/m\n"
                              "TWIN_end\n"
                              "CELL 5 5 5 90 90 90\n";

TEST(CorrintaControl, BothReadersTakeATwinBlockToItsEnd) {
  for (const cc::Reader reader : {cc::Reader::console, cc::Reader::editor}) {
    const bool console = reader == cc::Reader::console;
    // A fresh source and record for each reader, so that neither the position nor the domains of
    // the first pass carry over.
    Lines lines(Block);
    cc::Twin_Law_Type twin;
    EXPECT_EQ(cc::read_twin_law(lines.source(), twin, reader), "");
    EXPECT_TRUE(twin.twin_read);
    // The name, two comments, the lower-case item, the type, two matrices, the machine, the group
    // and the end make ten lines; next counts from 0 and so stands at CELL.
    EXPECT_EQ(lines.next, 10u);  // the line after TWIN_end is left to the keyword loop
    EXPECT_EQ(twin.twin_type, 1);
    EXPECT_EQ(twin.domain_count, 2);  // the lower-case item is ignored
    EXPECT_EQ(twin.domain_direct(2)(1, 1), -1.0f);
    EXPECT_EQ(twin.twin_name.size(), 80u);
    // The console reader keeps the three blanks after the keyword, the editor drops them. In a
    // name both keep the "!" and what follows as text.
    EXPECT_EQ(trimmed(twin.twin_name), console ? "   Merohedral twin  ! by the c axis" : "Merohedral twin  ! by the c axis");
    // The comparison is exact, filling included: the console takes the six characters after the
    // keyword, the editor a field of 20 that starts at the word.
    EXPECT_EQ(twin.diffractometer, console ? "   D9 " : "D9" + std::string(18, ' '));
    EXPECT_EQ(trimmed(twin.domain_space_group), "P 4/m");
    EXPECT_TRUE(twin.spg_given);
  }
  // a block that ends with the file is read
  Lines open_block("TWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\n");
  cc::Twin_Law_Type twin;
  EXPECT_EQ(cc::read_twin_law(open_block.source(), twin, cc::Reader::editor), "");
  EXPECT_TRUE(twin.twin_read);
  EXPECT_EQ(twin.domain_count, 1);
}

// Both readers take the fourth type; the editor, which keeps the TWIN_rot lines as written, counts
// no domain for them.
TEST(CorrintaControl, BothReadersTakeTheFourthTypeAndTheReductionProgramItsRotations) {
  const std::string rotations = "TWIN_typ 4\nTWIN_rot 0 0 1 90\nTWIN_rot 1 0 0 180\nTWIN_end\n";
  Lines console_lines(rotations);
  cc::Twin_Law_Type twin;
  EXPECT_EQ(cc::read_twin_law(console_lines.source(), twin, cc::Reader::console), "");
  EXPECT_EQ(twin.domain_count, 3);  // domain 1 is the reference orientation
  // The two TWIN_rot lines fill domains 2 and 3 in order, the fourth number of each being the
  // angle in degrees.
  EXPECT_FLOAT_EQ(twin.rotation_angle(3), 180.0f);
  EXPECT_NEAR(twin.domain_rotation(2)(1, 2), -1.0f, 1e-6);  // 90 degrees about z: x -> y
  EXPECT_NEAR(twin.domain_rotation(2)(2, 1), 1.0f, 1e-6);
  Lines editor_lines(rotations);
  cc::Twin_Law_Type edited;
  EXPECT_EQ(cc::read_twin_law(editor_lines.source(), edited, cc::Reader::editor), "");
  EXPECT_TRUE(edited.twin_read);
  EXPECT_EQ(edited.twin_type, 4);
  EXPECT_EQ(edited.domain_count, 0);
  // All four lines are consumed although no domain is counted, so the rotations do not spill into
  // the keyword loop.
  EXPECT_EQ(editor_lines.next, 4u);
}

TEST(CorrintaControl, AnItemThatCannotBeReadEndsTheBlockWithItsMessage) {
  std::string many = "TWIN_typ 1\n";
  for (int n = 1; n <= 25; ++n) many += "TWIN_mat 1 0 0 0 1 0 0 0 1\n";
  // The same kind of failure is worded by reader: console messages start with " => ", editor
  // messages do not. In the TWIN_trf case the numbers after "!" are comment, which leaves three of
  // the nine.
  const struct {
    std::string block;
    cc::Reader reader;
    std::string message;
  } cases[] = {
      {"TWIN_typ x\n", cc::Reader::console, " => Error reading the TWIN law file, item: TWIN_typ"},
      {"TWIN_typ 5\n", cc::Reader::console, " => Illegal TWIN_typ: It should be 1,2,3 or 4!"},
      {"TWIN_ubm 1 0 0 0 1 0\n", cc::Reader::editor, "Error reading the TWIN law file, item: TWIN_ubm"},
      {"TWIN_rot 0 0 1\n", cc::Reader::console, " => Error reading the TWIN law file, item: TWIN_rot"},
      {"TWIN_trf 1 0 0 ! 0 1 0 0 0 1\n", cc::Reader::editor, "Error reading the TWIN law file, item: TWIN_trf"},
      // a twin law holds 24 domains: a 25th is refused as its item
      {many, cc::Reader::console, " => Error reading the TWIN law file, item: TWIN_mat"},
  };
  for (const auto& c : cases) {
    // TWIN_end closes every block, so a refusal comes from the item itself and not from input that
    // runs out.
    Lines lines(c.block + "TWIN_end\n");
    cc::Twin_Law_Type twin;
    EXPECT_EQ(cc::read_twin_law(lines.source(), twin, c.reader), c.message) << c.block;
    EXPECT_FALSE(twin.twin_read);
    // Matters for the block of 25 matrices: the refused one must not push the count past the
    // capacity.
    EXPECT_LE(twin.domain_count, cc::Max_Domains);
  }
}

}  // namespace
