// Fix, vary and equal lines on magnetic atoms (moment components, phases and
// basis coefficients of their last Fourier coefficient) and on the
// populations of magnetic domains.
#include <gtest/gtest.h>

#include <string>

#include "refcodes_test_support.h"

using namespace refcodes_test;

namespace {

// Magnetic atoms with the labels, each with `fourier` coefficient sets.
mAtom_List_Type magnetic_atoms(std::initializer_list<std::string> labels, int fourier = 1) {
  mAtom_List_Type atoms;
  latx_atoms::Allocate_mAtom_List(static_cast<int>(labels.size()), atoms);
  int i = 0;
  for (const std::string& l : labels) {
    latx_atoms::mAtom_Record_Type& a = atoms.atoms(++i);
    a.label = latx_string_utilities::fit_width(l, 10);
    a.fourier_count = fourier;
    // The value depends on atom, component and coefficient set, so a read from the wrong place is
    // visible. Component 2 of set 3 of the first atom is 1 + 2 + 0.3 = 3.3. With zero sets nothing
    // is written.
    for (int m = 1; m <= fourier; ++m)
      for (int j = 1; j <= 3; ++j) a.fc_real(j, m) = static_cast<float>(i + j) + 0.1f * static_cast<float>(m);
  }
  return atoms;
}

// The first array index is the chirality index and the second the domain. magdom3 therefore
// belongs to domain 1 with chirality index 2, and is reachable only when the chirality flag is
// set. The populations 0.6 and 0.4 differ so that a parameter value shows which domain it came
// from.
Magnetic_Domain_Type two_domains(bool chirality = false) {
  Magnetic_Domain_Type d;
  d.domain_count = 2;
  d.chirality = chirality;
  d.domain_label(1, 1) = latx_string_utilities::fit_width("magdom1", 10);
  d.domain_label(1, 2) = latx_string_utilities::fit_width("magdom2", 10);
  d.domain_label(2, 1) = latx_string_utilities::fit_width("magdom3", 10);
  d.population(1, 1) = 0.6f;
  d.population(1, 2) = 0.4f;
  return d;
}

// Reads the whole text in one go. The parameter list is not reset here, so successive calls within
// a test continue the numbering and see the codes set by earlier calls.
void read_magnetic(std::initializer_list<std::string> text, mAtom_List_Type& atoms, Magnetic_Domain_Type& domains) {
  const File_List_Type lines = lines_of(text);
  Read_Magnetic_Refinement_Codes(lines, 1, lines.nlines, atoms, domains);
}

}  // namespace

// Names match labels without regard to case, but the parameter names come out in one spelling:
// "rx_fe1" finds Fe1, whose parameter is Rx_Fe1. With three coefficient sets, only the third is
// numbered.
TEST(MagneticCodes, VaryLinesNumberTheLastFourierCoefficient) {
  reset_module();
  mAtom_List_Type atoms = magnetic_atoms({"Fe1", "Fe2"}, 3);
  Magnetic_Domain_Type domains = two_domains();
  read_magnetic({"  vary rxyz   ! every atom", "vary rx_fe1 -5 5 0.1 1", "VARY Ix_Fe2 2"}, atoms, domains);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // Rx, Ry, Rz of both atoms once; the second Rx of Fe1 is already numbered; then Ix of Fe2.
  EXPECT_EQ(Num_Refinable, 7);
  EXPECT_EQ(trim(Param_Names(1)), "Rx_Fe1");
  EXPECT_EQ(trim(Param_Names(4)), "Rx_Fe2");
  EXPECT_EQ(trim(Param_Names(7)), "Ix_Fe2");
  // Parameter 2 is Ry_Fe1, and its start value is taken from set 3, the set that carries the code.
  EXPECT_FLOAT_EQ(Param_Values(2), atoms.atoms(1).fc_real(2, 3));
  EXPECT_FLOAT_EQ(Param_Bounds(1, 1), 0.0f);  // numbered by "vary rxyz" before the bounds of the next line
  // A single number after a name becomes both the lower and the upper bound, here 2 and 2.
  EXPECT_FLOAT_EQ(Param_Bounds(1, 7), 2.0f);
  EXPECT_FLOAT_EQ(Param_Bounds(2, 7), 2.0f);
  EXPECT_EQ(Param_Atom(7), 2);
  EXPECT_EQ(atoms.atoms(2).fc_imag_code(1, 3), 7);
  // The earlier coefficient sets keep code 0, although the option named no set.
  for (int m = 1; m <= 2; ++m) EXPECT_EQ(atoms.atoms(1).fc_real_code(1, m), 0) << m;
}

// Shows which numbers on a line take effect. They count when they follow an option that has no
// labels, or follow a full code-name, but not when they stand between an option and its labels.
// The numbering is six real components, three imaginary ones of Fe1 and then the phase.
TEST(MagneticCodes, BoundsOnOptionAndNamedItems) {
  reset_module();
  mAtom_List_Type atoms = magnetic_atoms({"Fe1", "Fe2"});
  Magnetic_Domain_Type domains = two_domains();
  read_magnetic({"vary rxyz 0 3", "vary Ixyz 0 1 Fe1", "vary MagPh_Fe2 -1 1 0.1 1"}, atoms, domains);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(Num_Refinable, 10);
  EXPECT_FLOAT_EQ(Param_Bounds(2, 6), 3.0f);
  // Numbers in front of the first label are not its bounds.
  EXPECT_EQ(trim(Param_Names(7)), "Ix_Fe1");
  EXPECT_FLOAT_EQ(Param_Bounds(2, 7), 0.0f);
  EXPECT_EQ(trim(Param_Names(10)), "MagPh_Fe2");
  EXPECT_FLOAT_EQ(Param_Bounds(3, 10), 0.1f);
  EXPECT_EQ(Param_Bound_Cond(10), 1);
}

// The spherical names have no storage of their own: Rm_ uses the first real component, where Rx_
// lives, and Rth_ the third, where Rz_ lives. Varying or fixing under one name therefore acts on
// the other as well.
TEST(MagneticCodes, SphericalNamesShareTheCartesianCodes) {
  reset_module();
  mAtom_List_Type atoms = magnetic_atoms({"Fe1"});
  Magnetic_Domain_Type domains = two_domains();
  read_magnetic({"vary Rm_Fe1 Rz_Fe1", "vary Rx_Fe1"}, atoms, domains);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(Num_Refinable, 2);  // Rx_ finds the code Rm_ gave
  EXPECT_EQ(atoms.atoms(1).fc_real_code(1, 1), 1);
  read_magnetic({"fix Rth_Fe1"}, atoms, domains);
  // Rz_Fe1 had been given number 2, and fixing Rth_Fe1 removes exactly that parameter.
  EXPECT_EQ(Num_Refinable, 1);
  EXPECT_EQ(atoms.atoms(1).fc_real_code(3, 1), 0);
  EXPECT_FLOAT_EQ(atoms.atoms(1).fc_real_mult(3, 1), 0.0f);
}

// Lines address only the last coefficient set, but renumbering after a removal must go through all
// sets. A code left behind in set 1 would otherwise point to a different parameter.
TEST(MagneticCodes, FixRenumbersEveryCoefficient) {
  reset_module();
  mAtom_List_Type atoms = magnetic_atoms({"Fe1", "Fe2"}, 2);
  Magnetic_Domain_Type domains = two_domains();
  read_magnetic({"vary rxyz"}, atoms, domains);
  atoms.atoms(1).fc_real_code(2, 1) = 5;  // a code of the first coefficient, written by another reader
  read_magnetic({"fix Rz_Fe1"}, atoms, domains);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(Num_Refinable, 5);
  // The codes of set 2 run from 1 to 6, and Rz_Fe1 held 3. Removing it turns the hand-written 5
  // into 4, Rz_Fe2 from 6 into 5, and Rx_Fe2 from 4 into 3.
  EXPECT_EQ(atoms.atoms(1).fc_real_code(2, 1), 4);
  EXPECT_EQ(atoms.atoms(2).fc_real_code(3, 2), 5);
  EXPECT_EQ(trim(Param_Names(3)), "Rx_Fe2");
}

// The vary line names Fe2 first, so Fe2 gets 1 and Fe1 gets 2. The equal line then makes the
// higher-numbered field the reference, which is the case where its own number changes during the
// tie.
TEST(MagneticCodes, EqualLinesTieToTheReference) {
  reset_module();
  mAtom_List_Type atoms = magnetic_atoms({"Fe1", "Fe2"});
  Magnetic_Domain_Type domains = two_domains();
  read_magnetic({"vary Rx_Fe2 Rx_Fe1", "equal Rx_Fe1 Rx_Fe2 -1"}, atoms, domains);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // The reference held 2, the further field 1: 1 is removed and the reference becomes 1.
  EXPECT_EQ(Num_Refinable, 1);
  EXPECT_EQ(atoms.atoms(1).fc_real_code(1, 1), 1);
  EXPECT_EQ(atoms.atoms(2).fc_real_code(1, 1), 1);
  EXPECT_FLOAT_EQ(atoms.atoms(2).fc_real_mult(1, 1), -1.0f);
  EXPECT_EQ(Num_Constraints, 1);
  read_magnetic({"vary Ry_Fe1", "equal Ry_Fe1 Ry_Fe2"}, atoms, domains);
  // No number on the equal line means a multiplier of 1.0. Ry_Fe2 had no parameter before, so this
  // tie adds a code without removing anything from the list.
  EXPECT_FLOAT_EQ(atoms.atoms(2).fc_real_mult(2, 1), 1.0f);
  EXPECT_EQ(atoms.atoms(2).fc_real_code(2, 1), 2);
}

// Only part of each message is compared, so the line suffix does not matter here. The same
// unsupported coefficient name is worth two cases, because fix and vary treat it differently.
TEST(MagneticCodes, Failures) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"vary", "Option not defined"},
      {"fix C10_Fe1", "Option not defined for this type of variable"},
      {"vary C11_Fe1", "Option Not defined by this type of variables"},
      {"vary Q_Fe1", "Code-name not found for Q_Fe1"},
      {"vary Rx_Mn12345", "Atom label not found for Rx_Mn12345"},
      {"vary rxyz 1 2 3 4 5", "Only numbers in 1 2 3 4 5"},
      {"equal Rx_Fe1", "EQUAL keyword needs two labels: Rx_Fe1"},
      {"equal Rx_Fe1 Ry_Fe2", "No refinable parameter was selected for Rx_Fe1"},
      {"vary Rx_Fe1\nequal Rx_Fe1 C9_Fe2", "Code-name not found for C9_Fe2"},
  };
  for (const Case& c : cases) {
    reset_module();
    mAtom_List_Type atoms = magnetic_atoms({"Fe1", "Fe2", "Mn12345"});
    Magnetic_Domain_Type domains = two_domains();
    const std::string text = c.line;
    // A line break inside a case separates two input lines. The last case needs its vary line
    // first, since without a parameter for Rx_Fe1 the equal line would stop earlier with another
    // message.
    const std::size_t nl = text.find('\n');
    if (nl == std::string::npos)
      read_magnetic({text}, atoms, domains);
    else
      read_magnetic({text.substr(0, nl), text.substr(nl + 1)}, atoms, domains);
    EXPECT_TRUE(Refcode_Err_Flag) << c.line;
    EXPECT_NE(error_text().find(c.message), std::string::npos) << c.line << ": " << error_text();
  }
  // Fixing with C11_ does nothing and reports nothing; a Fourier-less atom is left alone.
  reset_module();
  // An atom with no coefficient set has no last set to number, so "vary rxyz" passes over it
  // without an error.
  mAtom_List_Type atoms = magnetic_atoms({"Fe1"}, 0);
  Magnetic_Domain_Type domains = two_domains();
  read_magnetic({"fix C11_Fe1", "vary rxyz"}, atoms, domains);
  EXPECT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(Num_Refinable, 0);
}

// Starts the counter at 5, as if other parameters came first, so the populations get 6 and 7. The
// order of the labels on the line has no influence: MAGDOM2 comes first but gets the higher
// number.
TEST(DomainCodes, PopulationsAreNumberedInDomainOrder) {
  reset_module();
  Num_Refinable = 5;
  mAtom_List_Type atoms = magnetic_atoms({"Fe1"});
  Magnetic_Domain_Type domains = two_domains();
  read_magnetic({"vary magd MAGDOM2 magdom1 0.2 0.8 magdom3"}, atoms, domains);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // magdom3 sits at index 2, which counts only for chirality domains.
  EXPECT_EQ(Num_Refinable, 7);
  EXPECT_EQ(domains.population_code(1, 1), 6);
  EXPECT_EQ(domains.population_code(1, 2), 7);
  EXPECT_EQ(trim(Param_Names(6)), "magdom1");
  EXPECT_FLOAT_EQ(Param_Values(6), 0.6f);
  // The 0.2 and 0.8 on the line are not used. Populations get the bounds 0 and 1, the step 0.01
  // and condition 1.
  EXPECT_FLOAT_EQ(Param_Bounds(1, 6), 0.0f);
  EXPECT_FLOAT_EQ(Param_Bounds(2, 6), 1.0f);
  EXPECT_FLOAT_EQ(Param_Bounds(3, 6), 0.01f);
  EXPECT_EQ(Param_Bound_Cond(6), 1);
  // Atom index 0 marks a parameter that belongs to no atom.
  EXPECT_EQ(Param_Atom(6), 0);
  // An equal line after a magd directive ties populations.
  read_magnetic({"vary magd magdom1", "equal magdom2 magdom1 0.5"}, atoms, domains);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // magdom1 already had a code, so the vary line added nothing and only turned the reading to
  // domains. The reference magdom2 held 7 and magdom1 held 6; removing 6 leaves both with 6 and
  // six parameters in all.
  EXPECT_EQ(Num_Refinable, 6);
  EXPECT_EQ(domains.population_code(1, 1), 6);
  EXPECT_EQ(domains.population_code(1, 2), 6);
  EXPECT_FLOAT_EQ(domains.population_mult(1, 1), 0.5f);
  read_magnetic({"fix magd magdom2"}, atoms, domains);
  EXPECT_EQ(Num_Refinable, 5);
  // Fixing magdom2 also releases magdom1, which shares its code, and the count is back at the
  // initial 5.
  EXPECT_EQ(domains.population_code(1, 1), 0);
}

// Calls the domain routines directly, with the text after the keyword, so the messages have no
// line suffix. Unlike the labels on a "vary magd" line, the reference label must match in case
// here.
TEST(DomainCodes, EqualLineFailuresAndAFixedReference) {
  reset_module();
  // Chirality is switched on so that the population with chirality index 2 can be numbered further
  // down.
  Magnetic_Domain_Type domains = two_domains(true);
  Read_Domain_Equal_Line("MAGDOM1 magdom2", domains);
  EXPECT_NE(error_text().find("does not fit any known code-name"), std::string::npos) << error_text();
  Read_Domain_Equal_Line("magdom1 magdom9", domains);
  EXPECT_EQ(error_text(), " Atom label not found for magdom9");
  // A fixed reference leaves the further population fixed.
  Apply_Domain_Code(4, "var", 2, 1, 0, 1, 0.01f, 1, domains);
  // The arguments are domain, then chirality index, the reverse of the array's index order: 1, 2
  // here means population(2, 1). The call before numbered magdom2 as 1, and this one gives 2 to
  // magdom3.
  Apply_Domain_Code(4, "var", 1, 2, 0, 1, 0.01f, 1, domains);  // magdom3, a chirality population
  ASSERT_EQ(Num_Refinable, 2);
  Read_Domain_Equal_Line("magdom1 magdom2", domains);
  EXPECT_FALSE(Refcode_Err_Flag) << error_text();
  // magdom1 has no code, so tying magdom2 to it removes parameter 1 and leaves magdom2 fixed as
  // well. magdom3 moves down from 2 to 1, and no error is raised.
  EXPECT_EQ(domains.population_code(1, 2), 0);
  EXPECT_EQ(domains.population_code(2, 1), 1);
  EXPECT_EQ(Num_Refinable, 1);
}
