// The space-group report, the Wyckoff table and orbits, and the binary record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_symmetry_tables.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
namespace fs = std::filesystem;

// Checks the text and binary output of the symmetry library against exact lines, columns and byte
// offsets. Sample groups are built in memory by record_of and p21c, and the report tests pass a
// writer to lines_of, which sends its output through a scratch file and returns the lines. The
// binary tests write records with stream access, often patch or cut the bytes, and read them back.
// The tests share one unit number and two fixed scratch file names, so a unit must be closed
// before the next open and before the file is read directly.
constexpr int unit = 41;

// Cuts or blank-pads to exactly the given width, because the record fields are compared at full
// width, trailing blanks included: text("b", 5) is "b" and four blanks.
std::string text(std::string_view value, std::size_t width) {
  std::string t(value.substr(0, width));
  t.resize(width, ' ');
  return t;
}

// A record of the given operators (all of them, in record order) on the
// lattice of the letter, with the fields the report prints filled in.
cs::Space_Group_Type record_of(std::initializer_list<std::string_view> ops, int reduced, int centre_kind,
                               std::string_view letter) {
  cs::Space_Group_Type g;
  // latsym has to run first: Num_Latt_Pts and Latt_Vectors, copied below, are library globals that
  // describe the lattice letter last set.
  cs::latsym(letter);
  g.Latt_Symb = text(letter, 1);
  g.Num_Latt = cs::Num_Latt_Pts;
  g.Latt_trans.allocate(latx::bounds{1, 3}, latx::bounds{1, g.Num_Latt});
  for (int j = 1; j <= g.Num_Latt; ++j)
    for (int i = 1; i <= 3; ++i) g.Latt_trans(i, j) = cs::Latt_Vectors(i, j);
  // The total counts every listed operator, so callers must list inverted and centred copies too;
  // reduced says how many at the front form the short list.
  g.Multiplicity = static_cast<int>(ops.size());
  g.Num_Red_Ops = reduced;
  g.Centre_Kind = centre_kind;
  g.SymOp.allocate(latx::bounds{1, g.Multiplicity});
  g.SymopSymb = cs::blank_texts(g.Multiplicity, 50);
  int k = 0;
  for (std::string_view op : ops) {
    ++k;
    cs::read_xsym(op, 1, g.SymOp(k).Rot_Mat, &g.SymOp(k).Transl);
    g.SymopSymb(k) = text(op, 50);
  }
  return g;
}

// P 1 21/c 1 as the report prints it.
cs::Space_Group_Type p21c() {
  // The first two operators are the reduced set, the last two their products with the inversion.
  // Negating -x,y+1/2,-z+1/2 gives x,-y-1/2,z-1/2, which is x,-y+1/2,z+1/2 modulo whole cells.
  cs::Space_Group_Type g =
      record_of({"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}, 2, 2, "P");
  g.SG_Num = 14;
  g.HM_Symb = text("P 1 21/c 1", 20);
  g.Hall_Symb = text("-P 2ybc", 16);
  g.Setting_Info = text("Generated from Hall symbol", 90);
  g.Cryst_Sys = text("Monoclinic", 12);
  g.Laue_Symb = text("2/m", 5);
  g.PG_Symb = text("2/m", 5);
  g.Bravais_Symb = text("mP", 2);
  g.Centre_Info = text("Centric (-1 at origin)", 80);
  g.Num_Gener = 2;
  // Column 2 holds the upper limits of x, y and z; the lower limits in column 1 keep their initial
  // values, which the header shows as 0.000.
  g.Asym_Unit(1, 2) = 1.0f;
  g.Asym_Unit(2, 2) = 0.25f;
  g.Asym_Unit(3, 2) = 1.0f;
  return g;
}

// The lines that a write on the unit produces.
std::vector<std::string> lines_of(const std::function<void(int)>& write) {
  const fs::path path = suite_testing::scratch_path() / "report.txt";
  runtime_units::open_options options;
  options.status = "replace";
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and do not
  // compile in a function that returns a result.
  EXPECT_EQ(runtime_units::open(unit, path.string(), options), 0);
  write(unit);
  // Closing comes before reading so that everything written to the unit has reached the file.
  runtime_units::close(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  fs::remove(path);
  return lines;
}

// These are 21 lines, so index 21 in the tests below is the first line after the header. The
// Bravais Lattice line shows Latt_Symb (P), and the Lattice Symbol line shows Bravais_Symb (mP).
const std::vector<std::string> p21c_header = {
    "",
    "",
    "        Information on Space Group: ",
    "        --------------------------- ",
    "",
    " =>   Number of Space group:  14",
    " =>  Hermann-Mauguin Symbol: P 1 21/c 1",
    " =>             Hall Symbol: -P 2ybc",
    " =>            Setting Type: Generated from Hall symbol",
    " =>          Crystal System: Monoclinic",
    " =>              Laue Class: 2/m",
    " =>             Point Group: 2/m",
    " =>         Bravais Lattice: P",
    " =>          Lattice Symbol: mP",
    " =>  Reduced Number of S.O.:   2",
    " =>    General multiplicity:   4",
    " =>          Centrosymmetry: Centric (-1 at origin)",
    " =>  Generators (exc. -1&L):   2",
    " =>         Asymmetric unit:  0.000 <= x <=  1.000",
    "                              0.000 <= y <=  0.250",
    "                              0.000 <= z <=  1.000",
};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SpaceGroupReport, ShortFormOfAPrimitiveGroup) {
  const std::vector<std::string> lines = lines_of([](int u) { cs::write_spacegroup(p21c(), u); });
  // The reduced operators share a line in slots of 50 characters: 15 for the label, 5 for x,y,z
  // and 30 blanks put the second label at column 50. A P lattice adds no centring lines to the
  // short form.
  const std::vector<std::string> expected = joined(
      p21c_header, {"", " => List of S.O. without inversion and lattice centring translations",
                    " => SYMM(  1): x,y,z" + std::string(30, ' ') + " => SYMM(  2): -x,y+1/2,-z+1/2", ""});
  EXPECT_EQ(lines, expected);
}

TEST(SpaceGroupReport, OptionalHeaderLinesNeedTwoCharacters) {
  cs::Space_Group_Type g = p21c();
  g.Centre_Kind = 0;
  g.Centre_Pos = {0.25f, 0.0f, 0.0f};
  // One character is too short for the setting choice to be printed, while the generalized Hall
  // symbol is long enough. That one extra line moves the setting type from index 8 to 9 and puts
  // the centre position at 22, straight after the asymmetric unit.
  g.Setting_Choice = text("b", 5);
  g.GenHall_Symb = text("-P 2ybc", 90);
  std::vector<std::string> lines = lines_of([&](int u) { cs::write_spacegroup(g, u); });
  ASSERT_GT(lines.size(), 22u);
  EXPECT_EQ(lines[8], " => Generalized Hall Symbol: -P 2ybc");
  EXPECT_EQ(lines[9], " =>            Setting Type: Generated from Hall symbol");
  EXPECT_EQ(lines[22].substr(0, 30), " =>               Centre at: (");
  // The roles are swapped: now the choice has two characters and the Hall text one, so index 8
  // holds the setting choice.
  g.Setting_Choice = text("b1", 5);
  g.GenHall_Symb = text("-", 90);
  lines = lines_of([&](int u) { cs::write_spacegroup(g, u); });
  EXPECT_EQ(lines[8], " =>    Table Setting Choice: b1");
}

TEST(SpaceGroupReport, ZLatticeShowsItsCentringWithoutFull) {
  cs::Space_Group_Type g = p21c();
  g.Latt_Symb = "Z";
  // The count includes the zero vector in column 1, so the report announces one centring vector,
  // the one in column 2.
  g.Num_Latt = 2;
  g.Latt_trans.allocate(latx::bounds{1, 3}, latx::bounds{1, 2});
  g.Latt_trans(3, 2) = 0.5f;
  const std::vector<std::string> lines = lines_of([&](int u) { cs::write_spacegroup(g, u); });
  // The six lines after the header are the centring title, one line of vectors, a blank, the
  // operator title, one line with both reduced operators, and a closing blank.
  ASSERT_EQ(lines.size(), p21c_header.size() + 6);
  EXPECT_EQ(lines[21], " => Non-conventional Centring vectors:  1");
  EXPECT_EQ(lines[22].size(), 100u);
  EXPECT_EQ(lines[22].substr(0, 15), " => Latt( 1): (");
  EXPECT_EQ(lines[23], "");
  EXPECT_EQ(lines[24], " => List of S.O. without inversion and lattice centring translations");
}

TEST(SpaceGroupReport, FullFormOfAFaceCentredGroup) {
  cs::Space_Group_Type g =
      record_of({"x,y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"}, 1, 1, "F");
  // Passing the argument is what selects the full list, not its value: false here and true in the
  // tests below both give it.
  const bool no = false;
  const std::vector<std::string> lines = lines_of([&](int u) { cs::write_spacegroup(g, u, &no); });
  ASSERT_GE(lines.size(), 30u);
  EXPECT_EQ(lines[21], " => Centring vectors:  3");
  EXPECT_EQ(lines[22].size(), 100u);
  EXPECT_EQ(lines[22].substr(0, 15), " => Latt( 1): (");
  // Vectors stand two to a line in slots of 50 characters. The F lattice has three besides the
  // zero vector, so the second slot of the last line is all blanks.
  EXPECT_EQ(lines[22].substr(50, 15), " => Latt( 2): (");
  EXPECT_EQ(lines[23].substr(0, 15), " => Latt( 3): (");
  EXPECT_EQ(lines[23].substr(50), std::string(50, ' '));
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(lines[25], " => List of all Symmetry Operators and Symmetry Symbols");
  EXPECT_EQ(lines[26], "");
  for (int i = 1; i <= 4; ++i) {
    std::string symbol(100, ' ');
    cs::symmetry_symbol_xyz(g.SymopSymb(i), symbol);
    const std::string op = g.SymopSymb(i).substr(0, g.SymopSymb(i).find(' '));
    // The label and operator are padded to 49 characters, so "Symbol: " starts at column 49
    // whatever the operator's length. The expected symbol comes from the library's own
    // symmetry_symbol_xyz, so this checks placement, not the symbol itself.
    EXPECT_EQ(lines[26 + i], text(" => SYMM(  " + std::to_string(i) + "): " + op, 49) + "Symbol: " +
                                 symbol.substr(0, symbol.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(lines.size(), 31u);  // no Wyckoff orbits: nothing after the operators
}

TEST(SpaceGroupReport, SymbolOverwritesALongOperatorText) {
  cs::Space_Group_Type g = record_of({"x,y,z", "-x,-y,-z"}, 2, 1, "P");
  // The label takes 15 characters and the operator up to 7/12 takes 34, which together reach
  // column 49. The symbol therefore replaces " and more" with no blank between.
  g.SymopSymb(2) = text("-x+y+1/12,-x-y+11/12,2x-3y+5z+7/12 and more", 50);
  const bool yes = true;
  const std::vector<std::string> lines = lines_of([&](int u) { cs::write_spacegroup(g, u, &yes); });
  ASSERT_GE(lines.size(), 28u);
  EXPECT_EQ(lines[27].substr(0, 57), " => SYMM(  2): -x+y+1/12,-x-y+11/12,2x-3y+5z+7/12Symbol: ");
}

TEST(SpaceGroupReport, BodyCentredFullFormHasOneCentringLine) {
  cs::Space_Group_Type g = record_of({"x,y,z", "x+1/2,y+1/2,z+1/2"}, 1, 1, "I");
  const bool yes = true;
  const std::vector<std::string> lines = lines_of([&](int u) { cs::write_spacegroup(g, u, &yes); });
  // One vector needs one line, so the operator title stands at index 24, one earlier than for the
  // F group with its two lines of vectors.
  ASSERT_GE(lines.size(), 25u);
  EXPECT_EQ(lines[21], " => Centring vectors:  1");
  EXPECT_EQ(lines[22].substr(0, 15), " => Latt( 1): (");
  EXPECT_EQ(lines[23], "");
  EXPECT_EQ(lines[24], " => List of all Symmetry Operators and Symmetry Symbols");
}

TEST(SpaceGroupReport, ShortListStopsAtTheEndOfThePage) {
  cs::Space_Group_Type g = record_of({"x,y,z"}, 1, 1, "P");
  // Both counts are raised together, and the two arrays below are resized to match, so that the
  // listing has 400 entries to go through.
  g.Multiplicity = g.Num_Red_Ops = 400;
  g.SymOp.allocate(latx::bounds{1, 400});
  g.SymopSymb = cs::blank_texts(400, 50);
  const std::vector<std::string> lines = lines_of([&](int u) { cs::write_spacegroup(g, u); });
  // After the header come a blank, the title and 192 lines: 191 lines of two operators, which end
  // at number 382, and the closing message.
  EXPECT_EQ(lines.size(), p21c_header.size() + 2 + 192);
  EXPECT_EQ(lines.back(), "   <= Maximum number of lines exhausted!");
  EXPECT_EQ(lines[lines.size() - 2].substr(50, 15), " => SYMM(382):");
}

// Three orbits; the first has four positions.
cs::Wyckoff_Sites_Type three_orbits() {
  cs::Wyckoff_Sites_Type w;
  w.Num_Orbits = 3;
  // The counts differ and the largest comes first, so stored order, reverse order and order by
  // size all give different listings. Four positions also need a second line, since three fit on
  // one.
  const int counts[3] = {4, 1, 2};
  for (int j = 1; j <= 3; ++j) {
    cs::Wyckoff_Orbit_Type& o = w.Orbit(j);
    o.Num_Coords = counts[j - 1];
    // Twice the number of positions, so a report that printed Num_Coords as the multiplicity would
    // fail.
    o.Orbit_Mult = 2 * o.Num_Coords;
    for (int k = 1; k <= o.Num_Coords; ++k)
      o.Coords(k) = text("p" + std::to_string(j) + "_" + std::to_string(k), 40);
  }
  return w;
}

// Builds an expected table line: 4 blanks, 3 for the multiplicity, 7 blanks, 12 for the letter and
// 3 blanks, so positions start at columns 29, 49 and 69. A continuation line passes blanks for the
// multiplicity and the letter.
std::string orbit_line(std::string_view mult, char letter, std::string_view a, std::string_view b,
                       std::string_view c) {
  std::string line = "    " + std::string(mult) + std::string(7, ' ');
  line += letter == ' ' ? std::string(12, ' ') : std::string(1, letter) + std::string(11, ' ');
  return line + "   " + text(a, 20) + text(b, 20) + text(c, 40);
}

TEST(WyckoffReport, LettersRunDownFromTheLastOrbit) {
  // Orbits print from the last to the first, and with three of them the last gets c and the first
  // a. The trailing blanks of the symbol must not reach the title.
  const std::vector<std::string> lines = lines_of([](int u) { cs::write_wyckoff(three_orbits(), "P m m m   ", u); });
  const std::vector<std::string> expected = {
      "",
      " => Special Wyckoff Positions for P m m m",
      " ",
      "    Multp     Site        Representative Coordinates (centring translations excluded)",
      orbit_line("  4", 'c', "p3_1", "p3_2", ""),
      " ",
      orbit_line("  2", 'b', "p2_1", "", ""),
      " ",
      orbit_line("  8", 'a', "p1_1", "p1_2", "p1_3"),
      orbit_line("   ", ' ', "p1_4", "", ""),
      " ",
  };
  EXPECT_EQ(lines, expected);
}

TEST(WyckoffReport, SortedListsTheLargestOrbitFirst) {
  const std::vector<std::string> lines =
      lines_of([](int u) { cs::write_wyckoff(three_orbits(), "P", u, true); });
  ASSERT_EQ(lines.size(), 11u);
  // Letters follow the printed order, not the orbit's index: the first orbit, a in the unsorted
  // list, becomes c once its multiplicity of 8 puts it on top.
  EXPECT_EQ(lines[4], orbit_line("  8", 'c', "p1_1", "p1_2", "p1_3"));
  EXPECT_EQ(lines[5], orbit_line("   ", ' ', "p1_4", "", ""));
  EXPECT_EQ(lines[6], " ");
  EXPECT_EQ(lines[7], orbit_line("  4", 'b', "p3_1", "p3_2", ""));
  EXPECT_EQ(lines[9], orbit_line("  2", 'a', "p2_1", "", ""));
}

// In every setting of the table each position of the Wyckoff list stands
// apart, three coordinates between blanks, the long ones of the cubic groups
// too (where -x+1/2,-x+1/2,-x+1/2 of P n -3:1 ran into the position after it),
// and the others in their columns.
TEST(WyckoffReport, EveryPositionOfEverySettingStandsApart) {
  // Fills the settings table before its rows are read below.
  latx_symmetry_tables::set_spgr_info();
  int positions = 0;
  for (int h = 1; h <= latx_symmetry_tables::num_spgr_settings; ++h) {
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(latx_symmetry_tables::Spgr_Info(h).Spg_Hall, g, std::nullopt, std::nullopt, "HAL");
    const std::vector<std::string> lines = lines_of([&](int u) { cs::write_wyckoff(g.Wyckoff_Sites, g.HM_Symb, u); });
    // The first four lines are titles; lines under 30 characters are the separators between orbits
    // and hold no position.
    for (std::size_t k = 4; k < lines.size(); ++k) {
      if (lines[k].size() < 30) continue;
      // Dropping the first 29 characters removes the multiplicity and the letter, so what is left
      // splits at blanks into positions. One position has two commas; two run together would form
      // a single word with four or more.
      std::istringstream words(lines[k].substr(29));
      for (std::string w; words >> w; ++positions)
        EXPECT_EQ(std::count(w.begin(), w.end(), ','), 2) << g.HM_Symb << ": " << lines[k];
      // Where text begins exactly at a column start, the character before it must be blank. A
      // position displaced by a long neighbour may leave a blank at the column start, and the
      // check then passes it over.
      for (const std::size_t column : {29u, 49u, 69u})
        if (lines[k].size() > column + 1 && lines[k][column] != ' ') {
          EXPECT_EQ(lines[k][column - 1], ' ') << g.HM_Symb << ": " << lines[k];
        }
    }
  }
  // Guards against a pass in which the loops met few or no positions.
  EXPECT_GT(positions, 12000);
}

TEST(WyckoffReport, NoOrbitsNoOutputAndNegativeCountOnlyTitles) {
  cs::Wyckoff_Sites_Type w;
  EXPECT_TRUE(lines_of([&](int u) { cs::write_wyckoff(w, "P 1", u); }).empty());
  // A zero count suppresses the table altogether, whereas a negative one still prints the four
  // title lines with no orbits below them.
  w.Num_Orbits = -1;
  EXPECT_EQ(lines_of([&](int u) { cs::write_wyckoff(w, "P 1", u); }).size(), 4u);
}

std::vector<std::string> orbit_of(const cs::Space_Group_Type& g, std::string_view position) {
  // One entry more than there are operators, all filled with q, so that an entry the call leaves
  // untouched shows up: those past the count must come back empty.
  std::vector<std::string> orbit(g.Multiplicity + 1, std::string(40, 'q'));
  int count = -1;
  cs::wyckoff_orbit(g, position, count, orbit);
  std::vector<std::string> texts;
  for (int k = 0; k < count; ++k) texts.push_back(orbit[k].substr(0, orbit[k].find_last_not_of(' ') + 1));
  for (std::size_t k = count; k < orbit.size(); ++k) EXPECT_EQ(orbit[k], "");
  return texts;
}

TEST(WyckoffOrbit, PositionsModuloTheCentringTranslations) {
  cs::Space_Group_Type g = record_of({"x,y,z", "-x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,z"}, 2, 1, "C");
  // The twofold axis takes y = 1/4 to -1/4, written as 3/4. The centred copies of both positions
  // are left out, so four operators give two texts, and the leading blanks of the input are
  // dropped.
  EXPECT_EQ(orbit_of(g, "  x,1/4,z"), (std::vector<std::string>{"x,1/4,z", "-x,3/4,z"}));
  EXPECT_EQ(orbit_of(g, "0,1/2,z"), (std::vector<std::string>{"0,1/2,z"}));  // the image is a centring away
  // A blank position gives an empty orbit and an unreadable coordinate still gives two texts;
  // neither raises the error flag.
  EXPECT_TRUE(orbit_of(g, "   ").empty());
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(orbit_of(g, "x,?,z").size(), 2u);
  EXPECT_FALSE(cs::err_symm);
  const cs::Space_Group_Type p1 = record_of({"x,y,z"}, 1, 1, "P");
  EXPECT_EQ(orbit_of(p1, " x,y,z"), (std::vector<std::string>{"x,y,z"}));
}

// ------------------------------------------------------------ binary record

fs::path record_path() { return suite_testing::scratch_path() / "record.bin"; }

void open_stream(const fs::path& path, std::string_view status) {
  runtime_units::open_options options;
  options.status = std::string(status);
  // Stream access puts no markers around the data, so the byte offsets in the tests are plain sums
  // of field sizes.
  options.access = "stream";
  ASSERT_EQ(runtime_units::open(unit, path.string(), options), 0);
}

void write_records(const std::vector<cs::Space_Group_Type>& groups) {
  open_stream(record_path(), "replace");
  // Records follow one another with nothing between them, in the order given.
  for (const cs::Space_Group_Type& g : groups) cs::write_bin_spacegroup(g, unit);
  runtime_units::close(unit);
}

std::vector<char> file_bytes() {
  std::ifstream in(record_path(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const std::vector<char>& bytes) {
  std::ofstream out(record_path(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

cs::Space_Group_Type read_record(bool& ok) {
  cs::Space_Group_Type g;
  // The generalized Hall symbol is not part of the record; this leftover lets a test see that the
  // reader blanks it.
  g.GenHall_Symb = text("left over", 90);
  open_stream(record_path(), "old");
  cs::read_bin_spacegroup(g, unit, ok);
  runtime_units::close(unit);
  return g;
}

// Overwrites four bytes in the machine's own byte order. The vector is not grown, so at + 4 must
// not exceed its size.
void put_int(std::vector<char>& bytes, std::size_t at, std::int32_t v) { std::memcpy(&bytes[at], &v, 4); }

cs::Space_Group_Type with_orbits() {
  cs::Space_Group_Type g = p21c();
  g.Hexa_Axes = true;
  g.GenHall_Symb = text("-P 2ybc", 90);
  g.Centring_Text = text("  P: { 000 }", 51);
  g.Wyckoff_Sites.Num_Orbits = 2;
  for (int j = 1; j <= 2; ++j) {
    cs::Wyckoff_Orbit_Type& o = g.Wyckoff_Sites.Orbit(j);
    o.Num_Coords = 2;
    // Set although the record does not carry it: after reading back, the multiplicity is expected
    // to be 0.
    o.Orbit_Mult = 2;
    o.Orig_Coord = text("orbit " + std::to_string(j), 40);
    o.Coords(1) = text("0,0,0", 40);
    o.Coords(2) = text("0,1/2,1/2", 40);
  }
  return g;
}

// Compares fields that survive the round trip. GenHall_Symb and Orbit_Mult are absent here because
// the record drops them; the round-trip test checks those two separately.
void expect_same_record(const cs::Space_Group_Type& a, const cs::Space_Group_Type& b) {
  EXPECT_EQ(a.SG_Num, b.SG_Num);
  EXPECT_EQ(a.HM_Symb, b.HM_Symb);
  EXPECT_EQ(a.Hall_Symb, b.Hall_Symb);
  EXPECT_EQ(a.Setting_Info, b.Setting_Info);
  EXPECT_EQ(a.Hexa_Axes, b.Hexa_Axes);
  EXPECT_EQ(a.Bravais_Symb, b.Bravais_Symb);
  EXPECT_EQ(a.Latt_trans, b.Latt_trans);
  EXPECT_EQ(a.Centring_Text, b.Centring_Text);
  EXPECT_EQ(a.Centre_Info, b.Centre_Info);
  EXPECT_EQ(a.Multiplicity, b.Multiplicity);
  for (int i = 1; i <= a.Multiplicity; ++i) {
    EXPECT_EQ(a.SymOp(i).Rot_Mat, b.SymOp(i).Rot_Mat);
    EXPECT_EQ(a.SymOp(i).Transl, b.SymOp(i).Transl);
    EXPECT_EQ(a.SymopSymb(i), b.SymopSymb(i));
  }
  EXPECT_EQ(a.Asym_Unit, b.Asym_Unit);
  ASSERT_EQ(a.Wyckoff_Sites.Num_Orbits, b.Wyckoff_Sites.Num_Orbits);
  for (int j = 1; j <= a.Wyckoff_Sites.Num_Orbits; ++j) {
    EXPECT_EQ(a.Wyckoff_Sites.Orbit(j).Num_Coords, b.Wyckoff_Sites.Orbit(j).Num_Coords);
    EXPECT_EQ(a.Wyckoff_Sites.Orbit(j).Orig_Coord, b.Wyckoff_Sites.Orbit(j).Orig_Coord);
    EXPECT_EQ(a.Wyckoff_Sites.Orbit(j).Coords, b.Wyckoff_Sites.Orbit(j).Coords);
  }
}

TEST(SpaceGroupRecord, LayoutOfP1) {
  cs::Space_Group_Type g = record_of({"x,y,z"}, 1, 1, "P");
  g.SG_Num = 1;
  g.Asym_Unit(1, 2) = 1.0f;
  write_records({g});
  const std::vector<char> bytes = file_bytes();
  // The total is 327 fixed bytes before the operators, 12 for one centring vector, 98 for one
  // operator, 24 for the asymmetric unit and 4 for the orbit count. An operator is 36 bytes of
  // rotation, 12 of translation and 50 of text.
  ASSERT_EQ(bytes.size(), 465u);
  std::int32_t v = 0;
  std::memcpy(&v, &bytes[0], 4);
  EXPECT_EQ(v, 1);
  std::memcpy(&v, &bytes[164], 4);
  EXPECT_EQ(v, 1);  // Centring_Count
  std::memcpy(&v, &bytes[327 + 12], 4);
  EXPECT_EQ(v, 1);  // R11 of the identity
  EXPECT_EQ(std::string(&bytes[327 + 12 + 48], 5), "x,y,z");
  float upper_x = 0.0f;
  // The asymmetric unit is stored column by column, so the upper x limit follows the three 4-byte
  // lower limits.
  std::memcpy(&upper_x, &bytes[327 + 12 + 98 + 12], 4);
  EXPECT_EQ(upper_x, 1.0f);
}

TEST(SpaceGroupRecord, WrittenAndReadBackTwiceInOrder) {
  const cs::Space_Group_Type first = with_orbits();
  cs::Space_Group_Type second = record_of({"x,y,z", "x+1/2,y+1/2,z+1/2"}, 1, 1, "I");
  second.SG_Num = 197;
  write_records({first, second});
  open_stream(record_path(), "old");
  cs::Space_Group_Type a, b;
  bool ok_a = false, ok_b = false;
  cs::read_bin_spacegroup(a, unit, ok_a);
  // Reading goes on from where the first record ended, so the second comes out right only if the
  // first read took exactly its own bytes.
  cs::read_bin_spacegroup(b, unit, ok_b);
  runtime_units::close(unit);
  EXPECT_TRUE(ok_a);
  EXPECT_TRUE(ok_b);
  expect_same_record(first, a);
  expect_same_record(second, b);
  EXPECT_EQ(a.GenHall_Symb, std::string(90, ' '));
  EXPECT_EQ(a.Wyckoff_Sites.Orbit(1).Orbit_Mult, 0);
  fs::remove(record_path());
}

TEST(SpaceGroupRecord, FileEndingInsideTheOperators) {
  write_records({p21c()});
  std::vector<char> bytes = file_bytes();
  // Keeps the first operator whole and 50 of the 98 bytes of the second, which ends two characters
  // into its text. What was read before the cut stays, and the second text is blank.
  bytes.resize(327 + 12 + 98 + 50);
  put_file(bytes);
  // Starts as the opposite of the expected result, so a reader that never set it would be noticed.
  bool ok = true;
  const cs::Space_Group_Type g = read_record(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(g.SG_Num, 14);
  EXPECT_EQ(g.Num_Gener, 2);
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.SymopSymb(1), text("x,y,z", 50));
  EXPECT_EQ(g.SymopSymb(2), std::string(50, ' '));
  EXPECT_EQ(g.GenHall_Symb, std::string(90, ' '));
  fs::remove(record_path());
}

// The counts that size the arrays are believed only as far as the file holds their items: a
// garbage count fails the record without an allocation in its measure.
TEST(SpaceGroupRecord, CountsBeyondWhatTheFileHoldsFailWithoutTheirAllocation) {
  write_records({p21c()});
  const std::vector<char> plain = file_bytes();
  // The operator counts lie behind the centring vectors, hence the 12 bytes added for the single
  // vector of a P lattice.
  const std::size_t centrings_at = 164, reduced_at = 315 + 12, multiplicity_at = 319 + 12;
  struct Case {
    const char* what;
    std::size_t at;
    std::int32_t value;
  };
  for (const Case& c : {Case{"centring vectors", centrings_at, 1 << 30}, Case{"operators", multiplicity_at, 1 << 30},
                        Case{"reduced set beyond the operators", reduced_at, 5}}) {
    SCOPED_TRACE(c.what);
    std::vector<char> bytes = plain;
    put_int(bytes, c.at, c.value);
    put_file(bytes);
    bool ok = true;
    const cs::Space_Group_Type g = read_record(ok);
    EXPECT_FALSE(ok);
    // The sizes count elements: three for the one vector the file holds, and at most five
    // operators, far from the 1 << 30 asked for.
    EXPECT_LE(g.Latt_trans.size(), 3u);
    EXPECT_LE(g.SymOp.size(), 5u);
  }
  fs::remove(record_path());
}

TEST(SpaceGroupRecord, CountsTakenAsTheyComeWithinCapacity) {
  write_records({with_orbits()});
  std::vector<char> bytes = file_bytes();
  // The orbit count comes after four operators of 98 bytes and the 24 bytes of the asymmetric
  // unit. A negative value is kept as it stands and no orbit is read, yet the record succeeds.
  const std::size_t orbits_at = 327 + 12 + 4 * 98 + 24;
  put_int(bytes, orbits_at, -3);
  put_file(bytes);
  bool ok = false;
  cs::Space_Group_Type g = read_record(ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(g.Wyckoff_Sites.Num_Orbits, -3);
  EXPECT_EQ(g.Wyckoff_Sites.Orbit(1).Num_Coords, 0);

  // No centring vectors: the centring text follows the count at once.
  cs::Space_Group_Type none = p21c();
  none.Num_Latt = 0;
  write_records({none});
  g = read_record(ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(g.Latt_trans.empty());
  EXPECT_EQ(g.Centre_Info, none.Centre_Info);
  // The 355 bytes are 327 fixed, 24 for the asymmetric unit and 4 for the orbit count; no vector
  // bytes are written.
  EXPECT_EQ(file_bytes().size(), 355u + 98u * 4u);

  fs::remove(record_path());
}

TEST(SpaceGroupRecord, OrbitsBeyondCapacityAreReadAndDropped) {
  write_records({p21c()});
  const std::vector<char> plain = file_bytes();
  std::vector<char> bytes(plain.begin(), plain.end() - 4);  // up to the orbit count
  std::vector<char> count(4);
  put_int(count, 0, 30);
  bytes.insert(bytes.end(), count.begin(), count.end());
  for (int j = 0; j < 30; ++j) {
    // One orbit takes 4 bytes for its count, 40 for the original coordinate and 40 for each of its
    // 50 positions.
    std::vector<char> block(44 + 40 * 50, 'a');
    put_int(block, 0, 50);
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  // An intact record after the oversized one shows that the excess was consumed: one byte too few
  // or too many would spoil its space group number.
  bytes.insert(bytes.end(), plain.begin(), plain.end());
  put_file(bytes);
  open_stream(record_path(), "old");
  cs::Space_Group_Type big, next;
  bool ok_big = false, ok_next = false;
  cs::read_bin_spacegroup(big, unit, ok_big);
  cs::read_bin_spacegroup(next, unit, ok_next);
  runtime_units::close(unit);
  EXPECT_TRUE(ok_big);
  // Both limits are exceeded, 30 orbits against 26 and 50 positions against 48. The counts are cut
  // to the capacity and the last slots still hold data from the file.
  EXPECT_EQ(big.Wyckoff_Sites.Num_Orbits, 26);
  EXPECT_EQ(big.Wyckoff_Sites.Orbit(26).Num_Coords, 48);
  EXPECT_EQ(big.Wyckoff_Sites.Orbit(26).Coords(48), std::string(40, 'a'));
  EXPECT_TRUE(ok_next);
  EXPECT_EQ(next.SG_Num, 14);
  fs::remove(record_path());
}

}  // namespace
