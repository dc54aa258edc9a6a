/*
 * Checks that sf::Spaced_HM_Symbol turns space-group symbols written in many ways into one
 * blank-separated form. One test walks the whole settings table, squeezing each symbol through
 * compact_of and reading it back through spaced_of; the other compares hand-written inputs,
 * including texts that must be refused, with exact results.
 */
#include <gtest/gtest.h>

#include <string>

#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "latx_symmetry_tables.h"

namespace sf = latx_structure_files;
namespace lsu = latx_string_utilities;
namespace tables = latx_symmetry_tables;

namespace {

std::string spaced_of(std::string_view symbol) {
  // The non-empty seed exposes a refusal that leaves the output alone: known would be false while
  // spaced still held text, failing the check below.
  std::string spaced = "not touched";
  const bool known = sf::Spaced_HM_Symbol(symbol, spaced);
  EXPECT_EQ(known, !spaced.empty()) << symbol;
  return spaced;
}

// A table symbol written without blanks, its screw digits as subscripts when
// marked is set: "P 42/M N M" gives "P42/mnm", or "P4_2/mnm" marked.
std::string compact_of(const std::string& spaced, bool marked) {
  std::string out;
  std::string part;
  const auto flush = [&] {
    // Only a part that starts with a screw axis is marked, so "42/m" becomes "4_2/m", while "-4"
    // and a lone "3" stay as they are.
    if (marked && part.size() >= 2 && part[0] >= '2' && part[0] <= '6' && part[1] >= '1' && part[1] <= '5')
      part.insert(1, "_");
    out += part;
    part.clear();
  };
  const std::string text = lsu::trim(spaced);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') {
      flush();
    } else if (c == ':') {
      flush();
      // The setting suffix is copied with its case unchanged, and part is already empty, so the
      // final flush adds nothing.
      out += text.substr(i);
      break;
    } else {
      part += i == 0 ? c : lsu::l_case(std::string(1, c))[0];
    }
  }
  flush();
  return out;
}

}  // namespace

// Every setting of the table, written compact with or without subscript marks,
// reads back as that setting.
TEST(SpacedSymbols, EverySettingOfTheTableRoundTrips) {
  tables::set_spgr_info();
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    const std::string table = lsu::trim(tables::Spgr_Info(h).Spg_HM);
    for (bool marked : {false, true}) {
      const std::string compact = compact_of(table, marked);
      // Symbols come back with lower-case letters, as in "P 42/m n m", hence the upper-casing
      // before comparing with the table.
      EXPECT_EQ(lsu::u_case(spaced_of(compact)), table) << "row " << h << ": " << compact;
    }
    EXPECT_EQ(lsu::u_case(spaced_of(table)), table) << "row " << h;
  }
}

TEST(SpacedSymbols, WrittenFormsAndSuffixes) {
  struct Case {
    const char* given;
    const char* spaced;
  };
  // Letter case counts here, unlike in the round trip: "p42/MNM" must give "P 42/m n m", and the
  // suffix ":r" must give ":R".
  for (const Case& c : {Case{"Cm", "C m"}, Case{"Pc", "P c"}, Case{"Fm-3m", "F m -3 m"}, Case{"Imm2", "I m m 2"},
                        Case{"P21/c", "P 21/c"}, Case{"P 21/c", "P 21/c"}, Case{"P121/c1", "P 1 21/c 1"},
                        Case{"P4_2/mnm", "P 42/m n m"}, Case{"P 42/mnm", "P 42/m n m"}, Case{"p42/MNM", "P 42/m n m"},
                        Case{"P2_12_12_1", "P 21 21 21"}, Case{"P212121", "P 21 21 21"}, Case{"P3121", "P 31 2 1"},
                        Case{"P321", "P 3 2 1"}, Case{"P4212", "P 4 21 2"}, Case{"P-421c", "P -4 21 c"},
                        Case{"P-42_1c", "P -4 21 c"}, Case{"P6_3/mmc", "P 63/m m c"}, Case{"I41/amd:2", "I 41/a m d:2"},
                        Case{"R-3m:H", "R -3 m:H"}, Case{"R-3m:r", "R -3 m:R"}, Case{"F d -3 m :1", "F d -3 m:1"},
                        Case{"Fd-3m:1", "F d -3 m:1"}, Case{" Ia-3d ", "I a -3 d"}, Case{"P 21 /c", "P 21/c"},
                        Case{"Cmce", "C m c e"}, Case{"Ccce:1", "C c c e:1"}})  // e-glide symbols
    EXPECT_EQ(spaced_of(c.given), c.spaced) << c.given;

  // Hall symbols, numbers and texts that name no setting of the table.
  for (const char* other : {"-P 2ybc", "P 2yb", "14", "", "   ", "X 2", "P 2/m 2/m 2/m", "P 4_5", "Pm-3m%"})
    EXPECT_EQ(spaced_of(other), "") << other;
}
