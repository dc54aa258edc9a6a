// The atomic data table and the MENDEL listing against published values:
// atomic weights of IUPAC 1983 as tabulated, the neutron scattering lengths
// of Sears (Neutron News 3, 1992) for a handful of elements, and the lookups
// by symbol, charge and atomic number.
#include <gtest/gtest.h>

#include "calc_atomdata.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace {

namespace ca = calc_atomdata;
namespace cs = calc_state;
namespace lsu = latx_string_utilities;

template <class F>
std::string listing(F&& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

std::string mendel(std::initializer_list<const char*> elements) {
  calc_shell::init_global_defaults();
  cs::mendel_elements.clear();
  for (const char* e : elements) cs::mendel_elements.push_back(lsu::fit_width(e, 4));
  cs::mendel_count = int(cs::mendel_elements.size());
  return listing(ca::write_atomic_features);
}

TEST(AtomicDataTable, SymbolMatchAndPublishedValues) {
  ca::reset_atomic_data_flags();
  ca::fill_atomic_data_table();
  struct Case {
    const char* symbol;
    int slot;
  };
  for (const Case& c : {Case{"fe", 26}, {"Fe", 26}, {"FE", 26}, {"Fe3", 0}, {"Fe+3", 0}, {"D", 201}, {"H", 1},
                        {"LW", 103}, {"Lr", 0}, {"O     ", 8}, {"Xx", 0}})
    EXPECT_EQ(ca::match_symbol(c.symbol), c.slot) << c.symbol;
  const auto& t = ca::atomic_data_table;
  EXPECT_FLOAT_EQ(t(26).weight, 55.847f);
  EXPECT_FLOAT_EQ(t(82).weight, 207.2f);
  EXPECT_FLOAT_EQ(t(201).weight, 2.01410f) << "the atomic mass of deuterium";
  EXPECT_EQ(t(201).z, 1);
  EXPECT_EQ(t(85).density, 0.0f);
  EXPECT_FLOAT_EQ(t(87).radius, 2.7f);
  EXPECT_FLOAT_EQ(t(96).density, 13.511f);
  EXPECT_EQ(lsu::trim(t(29).configuration), "[Ar] 3d10 4s1");
  EXPECT_EQ(lsu::trim(t(108).configuration), "[Rn] 5f14 + 6d6 7s2 ?");
  EXPECT_EQ(lsu::trim(t(108).symbol), "");
  // Coherent scattering lengths (10^-12 cm) of the published neutron table.
  EXPECT_NEAR(t(26).b_coherent, 0.945f, 1e-3);
  EXPECT_NEAR(t(1).b_coherent, -0.3739f, 1e-3);
  EXPECT_NEAR(t(201).b_coherent, 0.6671f, 1e-3);
  EXPECT_NEAR(t(23).b_coherent, -0.0382f, 1e-3);
  EXPECT_EQ(ca::display_symbol("CU+2"), "Cu+2");
  EXPECT_EQ(ca::display_symbol("o"), "O   ");
}

TEST(Mendel, ListsByCaseChargeAndNumber) {
  std::string text = mendel({"TI", "c"});
  EXPECT_NE(text.find("  >> Ti:"), std::string::npos);
  EXPECT_NE(text.find("  >> C:"), std::string::npos);
  text = mendel({"Fe"});
  for (const char* line : {"    . Symbole                  : Fe", "    . Name                     : Iron",
                           "    . Atomic number            :  26", "    . Atomic weight            :  55.8470",
                           "    . Electronic configuration : [Ar] 3d6 4s2",
                           "    . coherent scattering length:               0.9450 10-12 cm"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  text = mendel({"59"});
  EXPECT_NE(text.find("  >> Pr:"), std::string::npos);
  text = mendel({"201"});
  EXPECT_NE(text.find("  >> D:"), std::string::npos);
  EXPECT_EQ(text.find("X-rays data"), std::string::npos);  // no X-ray part for deuterium
  text = mendel({"Cu+2"});
  EXPECT_NE(text.find("  >> Cu+2:"), std::string::npos);
  EXPECT_NE(text.find("    . Atomic number            :  29"), std::string::npos);
  // A wrong atomic number ends the listing; so does 0.
  text = mendel({"99", "Fe"});
  EXPECT_NE(text.find("   !!! 99: incorrect atomic number !!"), std::string::npos);
  EXPECT_EQ(text.find("Fe:"), std::string::npos);
  text = mendel({"Fe", "0", "Cu"});
  EXPECT_NE(text.find("  >> Fe:"), std::string::npos);
  EXPECT_EQ(text.find("  >> Cu:"), std::string::npos);
}

// Text that names no element of the table (LR: the table has LW), and a
// negative number, are said and counted as errors of the input; nothing of
// them is listed, nor anything after them.
TEST(Mendel, AnUnknownElementIsSaidAndEndsTheListing) {
  const struct {
    const char* element;
    const char* said;
  } cases[] = {
      {"LR", "   !!! LR: unknown element, neither a chemical symbol of the table nor an atomic number !!\n"},
      {"XX", "   !!! XX: unknown element, neither a chemical symbol of the table nor an atomic number !!\n"},
      {"FE3", "   !!! FE3: unknown element, neither a chemical symbol of the table nor an atomic number !!\n"},
      {"Fe3+", "   !!! Fe3+: unknown element, neither a chemical symbol of the table nor an atomic number !!\n"},
      {"-5", "   !!! -5: incorrect atomic number !!\n"},
  };
  for (const auto& c : cases) {
    cs::input_errors = 0;
    const std::string text = mendel({c.element, "Cu"});
    EXPECT_EQ(text, "   \n  " + std::string(c.said)) << c.element;
    EXPECT_EQ(cs::input_errors, 1) << c.element;
  }
  cs::input_errors = 0;
}

}  // namespace
