// Species lists and their set-up from the atomic tables, the user tables of
// form factors, the lookup of internal X-ray coefficients, the coefficient
// fit and the parameter helpers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "run_messages.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace lat = latx_atomic_tables;
namespace lsu = latx_string_utilities;
using run_dimensions::NATS;

// Fixture for the species lists; its two readers shorten the lookups of an atom's species number
// and of a species symbol.
class Species : public Structure_Factor_Test {
 protected:
  // Phase k with atoms of the symbols and labels, all at the origin.
  void atoms(int k, std::initializer_list<std::pair<const char*, const char*>> list, int jbt = 0) {
    set_phase(k, "P 1", {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, jbt);
    for (const auto& [label, typ] : list) add_atom(k, label, typ, {0.0f, 0.0f, 0.0f});
  }
  // A positive number is an ordinary species, a negative one marks a user-supplied object with its
  // species as the absolute value, and 0 means none was assigned. Index NATS + g holds the
  // magnetic species of atom g.
  static int species(int g, int p) { return ss::ATOM_SPE(g, p); }
  static std::string symbol(int s, int p) { return ss::SPE_SYMB(s, p); }
};

// The four-Gaussian factor is a1 exp(-b1 s^2) + ... + a4 exp(-b4 s^2) + c,
// bit for bit, with zero exponents (all of them for neutrons), a negative
// zero, or none, and a non-finite s^2.
TEST_F(Species, CoefficientFactorIsTheFourGaussianSum) {
  // Each row is a1, b1, a2, b2, a3, b3, a4, b4, c.
  const float coefficients[][9] = {{0, 0, 0, 0, 0, 0, 0, 0, 0},
                                   {2.5f, 0, -1.25f, 0, 0, 0, 3e-3f, 0, 0.75f},
                                   {6.2915f, 2.4386f, 3.0353f, 32.3337f, 1.9891f, 0.6785f, 1.541f, 81.6937f, 1.1407f},
                                   {1.5f, -0.0f, 0.5f, 12.0f, -2.0f, 0, 1.0f, 0.25f, -0.125f}};
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& c : coefficients)
    for (const double Ss : {0.0, 1e-3, 0.0625, 0.4321, 2.0, inf, std::nan("")}) {
      for (int i = 1; i <= 9; ++i) cm::Patterns(1).Sf_Coef(i, 1) = c[i - 1];
      // A zero exponent cannot simply be replaced by a factor of 1: at infinite s^2 the product 0
      // x inf is NaN, and the sum must then be NaN too.
      auto term = [&](int i) { return static_cast<double>(c[2 * i]) * std::exp(-c[2 * i + 1] * Ss); };
      const double sum = term(0) + term(1) + term(2) + term(3) + c[8];
      const double f = ss::Coefficient_Form_Factor(1, 1, Ss);
      // A NaN equals nothing, so it is tested apart. Elsewhere the bits are compared, which also
      // separates 0 from -0 and fixes the order of the additions.
      if (std::isnan(sum))
        EXPECT_TRUE(std::isnan(f)) << c[0] << " at " << Ss;
      else
        EXPECT_EQ(std::bit_cast<std::uint64_t>(f), std::bit_cast<std::uint64_t>(sum)) << c[0] << " at " << Ss;
    }
}

// ------------------------------------------------------------ user tables

TEST_F(Species, InterpolationOfAUserTable) {
  const float S[] = {0.0f, 200.0f, 400.0f, 400.0f, 800.0f};
  const float F[] = {10.0f, 8.0f, 6.0f, 5.0f, 1.0f};
  for (int i = 1; i <= 5; ++i) ss::SPE_SVAL(i, 1, 1) = S[i - 1], ss::SPE_FF(i, 1, 1) = F[i - 1];
  ss::SPE_NFF(1, 1) = 5;
  struct Case {
    float x, f;
  };
  // Between entries the table is linear: 300 lies midway between 8 and 6 and gives 7, and 600
  // midway between 5 and 1 gives 3. Outside the table the end values hold, and at the doubled
  // abscissa 400 the later entry, 5, is taken.
  const Case cases[] = {{-5.0f, 10.0f}, {0.0f, 10.0f}, {100.0f, 9.0f}, {200.0f, 8.0f},  {300.0f, 7.0f},
                        {400.0f, 5.0f}, {600.0f, 3.0f}, {800.0f, 1.0f}, {1000.0f, 1.0f}};
  for (const Case& c : cases) {
    float f = -1.0f;
    ss::Interpolate_Form_Factor(1, c.x, 1, f);
    EXPECT_FLOAT_EQ(f, c.f) << c.x;  // the equal abscissae 400, 400 are skipped
  }
  float f = -1.0f;
  // A NaN abscissa leaves the output argument untouched, so the caller's earlier value survives.
  ss::Interpolate_Form_Factor(1, std::numeric_limits<float>::quiet_NaN(), 1, f);
  EXPECT_EQ(f, -1.0f);
  // A table of one entry is a constant.
  ss::SPE_NFF(1, 1) = 1;
  ss::Interpolate_Form_Factor(1, 300.0f, 1, f);
  EXPECT_EQ(f, 10.0f);
}

TEST_F(Species, UserSpeciesOfKindTwoTakeTheInternalCoefficients) {
  lsu::assign_text(ss::SPE_SYMB(1, 1), "FE+3");
  // Set beforehand to show that the lookup fills in the Gaussian coefficients but keeps the user's
  // own anomalous terms.
  ss::SPE_DFP(1, 1) = -1.5f;
  ss::SPE_DFPP(1, 1) = 3.25f;
  // Returns f(0) and also rewrites the symbol in lower case, the form in which the X-ray table is
  // searched.
  const float f0 = ss::Lookup_Xray_Coeffs(1, 1);
  EXPECT_EQ(symbol(1, 1), "fe+3");
  int r = 1;
  while (lat::Xray_FF_Table(r).Symb != "fe+3") ++r;
  const lat::Xray_FF_Type& row = lat::Xray_FF_Table(r);
  for (int i = 1; i <= 4; ++i) {
    // The a and b of a Gaussian alternate in slots 1 to 8; slot 9 holds c, slot 10 f(0) and slot
    // 11 the atomic number.
    EXPECT_EQ(ss::SPE_FF(2 * i - 1, 1, 1), row.a(i));
    EXPECT_EQ(ss::SPE_FF(2 * i, 1, 1), row.b(i));
  }
  EXPECT_EQ(ss::SPE_FF(9, 1, 1), row.c);
  EXPECT_EQ(ss::SPE_FF(11, 1, 1), 26.0f);
  EXPECT_NEAR(f0, 23.0f, 0.05f);  // f(0) of Fe3+ is its electron count
  EXPECT_EQ(ss::SPE_FF(10, 1, 1), f0);
  EXPECT_EQ(ss::SPE_DFP(1, 1), -1.5f);
  EXPECT_EQ(ss::SPE_DFPP(1, 1), 3.25f);
}

TEST_F(Species, UnknownKindTwoSymbolEndsTheRun) {
  lsu::assign_text(ss::SPE_SYMB(1, 1), "Xq");
  // The call runs in a child process, so the exit does not end the test program, and changes to
  // memory there are not seen here. The message is therefore looked for in the listing.
  EXPECT_EXIT(ss::Lookup_Xray_Coeffs(1, 1), testing::ExitedWithCode(1), "");
  EXPECT_NE(listing().find(" => Scattering coefficients NOT FOUND for * Xq   *"), std::string::npos);
}

// ----------------------------------------------------------- X-ray set-up

TEST_F(Species, XraySpeciesAreSharedByPhasesAndTakeTheAnomalousColumn) {
  atoms(1, {{"Fe1", "Fe"}, {"O1", "O"}});
  // Atoms are numbered through all phases, so these two are atoms 3 and 4.
  atoms(2, {{"Fe2", "FE"}, {"Si1", "Si"}});
  ss::Set_Scattering_Factors(1, 1, 2, 0, 3, 0);
  // The second call extends the list left by the first: fe and o are species 1 and 2, Fe of phase
  // 2 finds species 1 again, and si becomes 3.
  ss::Set_Scattering_Factors(1, 2, 2, 0, 3, 0);
  EXPECT_EQ(ss::NSPEC(1), 3);
  EXPECT_EQ(species(1, 1), 1);
  EXPECT_EQ(species(3, 1), 1);  // Fe and FE are one X-ray species
  EXPECT_EQ(species(4, 1), 3);
  EXPECT_EQ(symbol(1, 1), "fe  ");
  EXPECT_EQ(ss::SPE_FF(11, 1, 1), 26.0f);
  // The column of the anomalous table is the fifth argument of the set-up call, here 3.
  EXPECT_EQ(ss::SPE_DFP(1, 1), lat::Anomalous_Table(26).Delta_Fp(3));
  EXPECT_EQ(ss::SPE_DFPP(1, 1), lat::Anomalous_Table(26).Delta_Fpp(3));
  const std::string text = listing();
  EXPECT_NE(text.find(" => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)"), std::string::npos);
  EXPECT_NE(text.find(" FE     11.7695   4.7611"), std::string::npos);  // a1, b1 of Fe in fields of width 9
  // a neutron pattern: the symbols are compared as written
  ss::Set_Scattering_Factors(2, 1, 2, 0, 0, 1);
  ss::Set_Scattering_Factors(2, 2, 2, 0, 0, 1);
  // Fe, O, FE and Si are four species because the neutron comparison respects case; the two
  // spellings of iron still get the same length.
  EXPECT_EQ(ss::NSPEC(2), 4);
  EXPECT_NE(species(1, 2), species(3, 2));
  EXPECT_EQ(ss::SPE_DFP(species(1, 2), 2), ss::SPE_DFP(species(3, 2), 2));
  EXPECT_NEAR(ss::SPE_DFP(species(1, 2), 2), 0.945f, 1e-4f);  // Fe, 9.45 fm
}

TEST_F(Species, UserSpeciesComeFirstAndAreSearchedLikeTheOthers) {
  // The user's species hold places 1 and 2 before any atom is seen. Cu finds the user's "cu" at 2,
  // while O matches neither and is appended as 3.
  cm::Patterns(1).Nsc = 2;
  lsu::assign_text(ss::SPE_SYMB(1, 1), "mn");
  lsu::assign_text(ss::SPE_SYMB(2, 1), "cu");
  atoms(1, {{"O1", "O"}, {"Cu1", "Cu"}});
  ss::Set_Scattering_Factors(1, 1, 2, 2, 3, 0);
  EXPECT_EQ(species(1, 1), 3);
  EXPECT_EQ(species(2, 1), 2);
  EXPECT_EQ(ss::NSPEC(1), 3);
}

TEST_F(Species, EmptyPhasesLeaveTheListAsItIs) {
  atoms(1, {});
  // A phase without atoms returns the list unchanged even though two user species are announced.
  ss::Set_Scattering_Factors(1, 1, 0, 2, 3, 0);
  EXPECT_EQ(ss::NSPEC(1), 0);
  atoms(1, {{"O1", "O"}});
  ss::Set_Scattering_Factors(1, 1, 1, 0, 3, 0);
  ss::Set_Scattering_Factors(1, 2, 0, 0, 3, 0);
  EXPECT_EQ(ss::NSPEC(1), 1);
}

TEST_F(Species, ElectronSpeciesListNoAnomalousTerms) {
  atoms(1, {{"U1", "U"}});
  ss::Set_Scattering_Factors(1, 1, 1, 0, 3, 4);
  // Both terms stay 0 although an anomalous column is passed: the last argument, 4, selects
  // electrons.
  EXPECT_EQ(ss::SPE_DFP(1, 1), 0.0f);
  EXPECT_EQ(ss::SPE_DFPP(1, 1), 0.0f);
  const std::string text = listing();
  EXPECT_NE(text.find("Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 }"), std::string::npos);
  EXPECT_NE(text.find("  92.0000   0.0000   0.0000\n"), std::string::npos);
}

TEST_F(Species, ObjectsTakeTheSpeciesOfTheirLabelsElement) {
  // SPHS and ELLI are object names rather than elements, so the element has to come from the
  // label: Fe1 gives Fe, while Q1 gives none.
  atoms(1, {{"Fe1", "SPHS"}, {"Fe2", "Fe"}, {"Q1", "ELLI"}});
  ss::Set_Scattering_Factors(1, 1, 3, 0, 3, 0);
  EXPECT_EQ(species(1, 1), -1);
  EXPECT_EQ(symbol(1, 1), "fe  ");
  // The plain Fe atom shares the object's species, but with a positive number; only the sign tells
  // them apart.
  EXPECT_EQ(species(2, 1), 1);
  const int q = -species(3, 1);  // no element Q: a blank species of constant 1
  EXPECT_EQ(symbol(q, 1), "    ");
  EXPECT_EQ(ss::SPE_DFP(q, 1), 1.0f);
  // With the Gaussian coefficients zero, the 1 in SPE_DFP is all that remains, so the object
  // scatters as a constant.
  for (int i = 1; i <= ss::N_FORM; ++i) EXPECT_EQ(ss::SPE_FF(i, q, 1), 0.0f);
  const std::string text = listing();
  EXPECT_NE(text.find(" SPHS   Form-factor of an user-supplied object\n"
                      " => X-ray chemical Species form-factor associated to the object:\n FE  "),
            std::string::npos);
  // in a neutron pattern the unknown element has length 0
  ss::Set_Scattering_Factors(2, 1, 3, 0, 0, 1);
  EXPECT_EQ(ss::SPE_DFP(-species(3, 2), 2), 0.0f);
  EXPECT_NE(listing().find(" Fe1      SPHS   Form-factor of an user-supplied object\n"
                           " => Fermi length of the Chemical Species of the object: FE      0.9450"),
            std::string::npos);
}

TEST_F(Species, MagneticAtomsScatterWithTheirElementAndTheirIon) {
  atoms(1, {{"Fe1", "MFE3"}, {"O1", "O"}}, 10);
  cm::Atoms(1).N_t = 1;
  // Pattern 1 is X-ray and uses the element of the magnetic symbol; pattern 2 is neutron and needs
  // the element for the nuclear part and the ion for the magnetic part.
  ss::Set_Scattering_Factors(1, 1, 2, 0, 3, 0);
  EXPECT_EQ(symbol(species(1, 1), 1), "fe  ");
  ss::Set_Scattering_Factors(2, 1, 2, 0, 0, 1);
  EXPECT_EQ(symbol(species(1, 2), 2), "FE  ");
  const int m = species(NATS + 1, 2);
  EXPECT_EQ(symbol(m, 2), "MFE3");
  // A zero length keeps the magnetic species from adding to the nuclear scattering.
  EXPECT_EQ(ss::SPE_DFP(m, 2), 0.0f);
  int r = 1;
  while (lat::Magnetic_j0(r).Symb != "MFE3") ++r;
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(ss::SPE_FF(i, m, 2), lat::Magnetic_j0(r).Coeff(i));
  EXPECT_EQ(species(NATS + 2, 2), species(2, 2));  // a non-magnetic atom keeps its nuclear species
}

TEST_F(Species, RefinableMagneticFormFactorsHoldTheTablesOfTheirIon) {
  // The ion is read from the label, element and then charge digit: Ni1 becomes MNI1 and Mn2a
  // becomes MMN2, the trailing letter being ignored.
  atoms(1, {{"Ni1", "MPOL"}, {"Mn2a", "MPOL"}, {"Fe1", "DIPO"}}, 1);
  ss::Set_Scattering_Factors(1, 1, 3, 0, 0, 1);
  const int ni = -species(NATS + 1, 1), mn = -species(NATS + 2, 1);
  // An assertion that stops the test, since the numbers are used as table indices right below.
  ASSERT_GT(ni, 0);
  ASSERT_GT(mn, 0);
  EXPECT_EQ(symbol(ni, 1), "MNI1");
  EXPECT_EQ(symbol(mn, 1), "MMN2");
  EXPECT_EQ(species(NATS + 3, 1), 0);  // orbital models are left to their own routines
  for (int s : {ni, mn}) {
    int r = 1;
    while (lat::Magnetic_j0(r).Symb != symbol(s, 1)) ++r;
    // The <j2> table covers the first num_j2_rows rows of <j0>, and the <j6> table starts
    // j6_row_offset rows further down. An ion outside a table's range must have zeros there. The
    // seven coefficients of each order are stored in turn, <j2> from slot 8 and <j6> from slot 22.
    const bool j2 = r <= lat::num_j2_rows, j6 = j2 && r > lat::j6_row_offset;
    EXPECT_EQ(ss::SPE_FF(8, s, 1), j2 ? lat::Magnetic_j2(r).Coeff(1) : 0.0f);
    EXPECT_EQ(ss::SPE_FF(22, s, 1), j6 ? lat::Magnetic_j6(r - lat::j6_row_offset).Coeff(1) : 0.0f);
  }
  EXPECT_NE(listing().find(" MPOL   Magnetic Form-factor of an user-supplied object\n MNI1 <j0>: "),
            std::string::npos);
}

TEST_F(Species, FailuresOfTheSetUpEndTheRun) {
  const char* many[] = {"H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg", "Al", "Si", "P", "S"};
  set_phase(1, "P 1", {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  for (const char* e : many) add_atom(1, e, e, {0.0f, 0.0f, 0.0f});
  ss::Set_Scattering_Factors(1, 1, 16, 0, 3, 0);  // sixteen are accepted
  EXPECT_EQ(ss::NSPEC(1), 16);
  // A seventeenth distinct element is the first one too many.
  add_atom(1, "Cl1", "Cl", {0.0f, 0.0f, 0.0f});
  EXPECT_EXIT(ss::Set_Scattering_Factors(1, 1, 17, 0, 3, 0), testing::ExitedWithCode(1), "");
  // Restarts the atom list, so the unknown symbol is the only atom and the limit on species cannot
  // be the cause of the exit.
  cm::Phases(1).Nat = 0;
  add_atom(1, "X1", "Xx", {0.0f, 0.0f, 0.0f});
  // The same unknown symbol is tried with X-rays and with neutrons because the two searches report
  // different messages.
  EXPECT_EXIT(ss::Set_Scattering_Factors(1, 1, 1, 0, 3, 0), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(ss::Set_Scattering_Factors(1, 1, 1, 0, 0, 1), testing::ExitedWithCode(1), "");
  // an object passes the nuclear pass of a magnetic phase but not its magnetic pass
  cm::Phases(1).Nat = 0;
  cm::Phases(1).Jbt = 10;
  add_atom(1, "Fe1", "SPHS", {0.0f, 0.0f, 0.0f});
  EXPECT_EXIT(ss::Set_Scattering_Factors(1, 1, 1, 0, 0, 1), testing::ExitedWithCode(1), "");
  // Read once at the end: the listing has gathered the messages of the separate child processes.
  const std::string text = listing();
  EXPECT_NE(text.find(" => Scattering coefficients NOT FOUND for * Xx   *\n"), std::string::npos);
  EXPECT_NE(text.find(" => Scattering length NOT FOUND for *Xx   *\n"), std::string::npos);
  EXPECT_NE(text.find(" => Scattering coefficients NOT FOUND for * SPHS *\n"), std::string::npos);
}

// ------------------------------------------------ coefficient fit, parameters

TEST_F(Species, CoefficientFitReducesTheMisfit) {
  // entries of a two-Gaussian form factor: f = 4 exp(-10 s^2) + 2 exp(-1 s^2)
  for (int k = 1; k <= 3; ++k) {
    // The entries lie at s = 0.2, 0.4 and 0.6; the first is 4 exp(-0.4) + 2 exp(-0.04) = 4.603.
    const float s = 0.2f * k;
    ss::SPE_ENTRY_S(k, 1) = s;
    ss::SPE_ENTRY_F(k, 1) = 4.0f * std::exp(-10.0f * s * s) + 2.0f * std::exp(-s * s);
  }
  EXPECT_EQ(ss::Fit_Form_Factor_Coeffs(2, 3, 1), 2);
  latx::barray1<float> start(10), fitted(10);
  // A rough set of coefficients that serves as the yardstick for the fitted ones.
  for (int i = 1; i <= 3; ++i) start(i) = static_cast<float>(i);
  for (int i = 1; i <= 9; ++i) fitted(i) = ss::SPE_FF(i, 2, 1);
  float before = 0.0f, after = 0.0f;
  ss::Form_Factor_Fit_Misfit(start, before);
  ss::Form_Factor_Fit_Misfit(fitted, after);
  // Three entries cannot fix four coefficients, so the test asks for a misfit below a tenth of the
  // yardstick's, not for the original 4, 10, 2, 1.
  EXPECT_LT(after, 0.1f * before);
  for (int i = 5; i <= 9; ++i) EXPECT_EQ(ss::SPE_FF(i, 2, 1), 0.0f) << i;  // two terms only
  // At s = 0 the exponentials are 1, so f(0) is the sum of the two amplitudes.
  EXPECT_FLOAT_EQ(ss::SPE_FF(10, 2, 1), ss::SPE_FF(1, 2, 1) + ss::SPE_FF(3, 2, 1));
  latx::barray1<float> same = start;
  // With 0 as the second argument there is nothing to minimise, and the coefficients must come
  // back unchanged.
  ss::Form_Factor_Fit_Minimise(same, 0, 10);
  EXPECT_EQ(same, start);
}

TEST_F(Species, ParameterHelpersFindEveryOccurrence) {
  set_phase(1, "P 1", {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  add_atom(1, "A1", "C", {0.10f, 0.20f, 0.30f});
  add_atom(1, "A2", "C", {0.40f, 0.50f, 0.60f});
  refine(1, 1, 3, 1.0f);
  // Parameter 3 now drives two values in opposite directions: x of the first atom and y of the
  // second.
  refine(2, 2, 3, -1.0f);
  cm::Phase_Patterns(1, 1).Prof_Par(1) = 7.0f;
  cm::Phase_Patterns(1, 1).Prof_Lcode(1) = 5;
  cm::Phase_Patterns(1, 1).Prof_Code(1) = 1.0f;
  ss::Gather_Phase_Parameters(1, 1, 0, 2);
  EXPECT_EQ(wa::IANA(3), 1);
  // The value is that of the first atom, 0.10, and not the 0.50 of the other place the parameter
  // occurs.
  EXPECT_FLOAT_EQ(wa::DVX(3), 0.10f);
  EXPECT_FLOAT_EQ(wa::DVX(5), 7.0f);
  // The new value applies to the first occurrence; others move by the shift times their
  // multiplier: 0.15 - 0.10 = 0.05, so 0.50 becomes 0.45.
  ss::Set_Parameter_Value(1, 1, 0, 2, 3, 0.15f);
  EXPECT_FLOAT_EQ(cm::Atoms(1).Atom_Par(1), 0.15f);
  EXPECT_FLOAT_EQ(cm::Atoms(2).Atom_Par(2), 0.45f);  // moved by minus the shift
  // After this call DERIV holds the value before the change, not a derivative, and SHF the shift.
  EXPECT_FLOAT_EQ(wa::DERIV(3), 0.10f);
  EXPECT_FLOAT_EQ(wa::SHF(3), 0.05f);
  // ILI lists the parameter numbers to locate. Number 9 is used nowhere, so its count must be 0.
  wa::ILI(1) = 3, wa::ILI(2) = 5, wa::ILI(3) = 9;
  latx::barray1<int> count(3);
  latx::barray2<int> atom(4, 3), slot(4, 3), part(4, 3);
  // In the returned tables the first index counts the occurrences and the second is the position
  // in ILI, not the parameter number.
  ss::Map_Parameter_Locations(1, 1, 2, 0, 3, count, atom, slot, part);
  EXPECT_EQ(count(1), 2);
  EXPECT_EQ(atom(1, 1), 1);
  EXPECT_EQ(slot(2, 1), 2);
  EXPECT_EQ(count(2), 1);
  // Atom 0 marks a parameter that belongs to the phase's profile; the slot then refers to
  // Prof_Par.
  EXPECT_EQ(atom(1, 2), 0);
  EXPECT_EQ(slot(1, 2), 1);
  EXPECT_EQ(count(3), 0);
}

}  // namespace
