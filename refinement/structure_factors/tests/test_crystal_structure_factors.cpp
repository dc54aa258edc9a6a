// The crystal structure factor against an independent computation (cctbx, the
// committed fixture of PbSO4), its identities (absences, centric phases,
// Friedel pairs), the rules of the common contract, and its derivatives
// against central finite differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "crystal_structure_factors.h"
#include "latx_reflections_utilities.h"
#include "sf_test_support.h"
#include "structure_factors_internal.h"

namespace {

using namespace sf_test;
namespace csf = crystal_structure_factors;
namespace lru = latx_reflections_utilities;

constexpr double pi = 3.14159265358979323846;
// B = 8 pi^2 U with a mean-square displacement U of 0.010, about 0.790.
const float Biso = static_cast<float>(8.0 * pi * pi * 0.010);

struct Reflection {
  vec3<float> h;
  double f2;
};

// The cctbx fixture: inputs beyond the starting model and the |F|^2 of each case.
struct Fixture {
  std::map<std::string, double> length;
  std::map<std::string, std::pair<float, float>> anomalous;
  std::map<std::string, std::array<float, 6>> beta;
  std::map<std::string, vec3<float>> acentric_site;
  std::map<std::string, std::vector<Reflection>> cases;

  // Reads the file line by line, the first word deciding what the rest is. A line starting with
  // none of the known words, and not blank or a # comment, is taken as a reflection of the latest
  // case, so a case line has to come before its reflections. If the file cannot be opened the maps
  // stay empty, and the at() look-ups of the tests throw.
  Fixture() {
    std::ifstream in(std::string(SUITE_TEST_DATA) + "/pbso4_structure_factors.txt");
    std::string line, current;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string key;
      s >> key;
      if (key == "length") {
        std::string e;
        s >> e >> length[e];
      } else if (key == "anomalous") {
        std::string e;
        s >> e >> anomalous[e].first >> anomalous[e].second;
      } else if (key == "beta") {
        std::string l;
        s >> l;
        for (float& b : beta[l]) s >> b;
      } else if (key == "acentric_site") {
        std::string l;
        s >> l;
        for (float& x : acentric_site[l]) s >> x;
      } else if (key == "case") {
        s >> current;
      } else if (!key.empty() && key[0] != '#') {
        // The first index has already been read as the key, so it is converted from there and the
        // stream supplies the other two and the intensity. A key that is not a number makes
        // std::stof throw.
        Reflection r{};
        r.h[0] = std::stof(key);
        s >> r.h[1] >> r.h[2] >> r.f2;
        cases[current].push_back(r);
      }
    }
  }
};

const Fixture& fixture() {
  // The file is read once, at the first call, and the tests share the result. They get it as
  // const, so one test cannot alter what the next one compares with.
  static const Fixture f;
  return f;
}

// The occupancy of a site is its multiplicity over that of the general
// position: the sum runs over all operators.
struct Site {
  const char* label;
  const char* typ;
  vec3<float> x;
  float occupancy;
};
// The four sites at y = 1/4 lie on the mirror of P n m a and have 4 positions out of 8, hence 0.5;
// O3 has all 8 and 1.0. The tests address atoms by their place in this list: Pb is 1, S 2, O1 3,
// O2 4 and O3 5.
const Site PbSO4[] = {{"Pb", "Pb", {0.1882f, 0.25f, 0.167f}, 0.5f},
                      {"S", "S", {0.063f, 0.25f, 0.686f}, 0.5f},
                      {"O1", "O", {-0.095f, 0.25f, 0.600f}, 0.5f},
                      {"O2", "O", {0.181f, 0.25f, 0.543f}, 0.5f},
                      {"O3", "O", {0.085f, 0.026f, 0.806f}, 1.0f}};

class Crystal_Structure_Factor : public Structure_Factor_Test {
 protected:
  // PbSO4 as phase 1 in the group; pattern 1 sees it with neutrons, pattern 2 with X-rays.
  void build(const char* group = "P n m a", bool acentric_sites = false) {
    set_phase(1, group, {8.48f, 5.398f, 6.958f}, {90.0f, 90.0f, 90.0f});
    for (const Site& s : PbSO4) {
      if (acentric_sites)
        add_atom(1, s.label, s.typ, fixture().acentric_site.at(s.label), Biso);
      else
        add_atom(1, s.label, s.typ, s.x, Biso, s.occupancy);
    }
    cm::Phase_Patterns(1, 1).Jtyp = 1;
    cm::Phase_Patterns(1, 2).Jtyp = 0;
  }
  // Phase 1 empties the species list of pattern 1, and radiation 1 with the default Jbt of 0 leads
  // to the nuclear pass alone. That pass uses neither a user species count nor an anomalous
  // column, so both are 0.
  void neutron_species() { ss::Set_Scattering_Factors(1, 1, cm::Phases(1).Nat, 0, 0, 1); }
  // X-ray species with the f', f'' of the fixture (user species of kind 2), or none.
  void xray_species(bool anomalous) {
    // The count has to match the nsc passed to Set_Scattering_Factors below, which keeps slots 1
    // to 3 for these species; whatever the set-up adds starts at 4. The map is walked in
    // alphabetical order of the elements, so species numbers do not follow the order of the atoms.
    cm::Patterns(2).Nsc = 3;
    int s = 0;
    for (const auto& [element, terms] : fixture().anomalous) {
      ++s;
      latx_string_utilities::assign_text(ss::SPE_SYMB(s, 2), element);
      ss::SPE_KIND(s, 2) = 2;
      ss::SPE_DFP(s, 2) = anomalous ? terms.first : 0.0f;
      ss::SPE_DFPP(s, 2) = anomalous ? terms.second : 0.0f;
      ss::Lookup_Xray_Coeffs(s, 2);
    }
    ss::Set_Scattering_Factors(2, 1, cm::Phases(1).Nat, 3, 3, 0);
  }
  // iref is the reflection number, the first index of ASFA, BSFA and FHASEN. It defaults to 1, so
  // successive calls for different h use the same number unless a test passes another.
  float f2(int p, const vec3<float>& h, int iref = 1) {
    const cm::Phase_Type& ph = cm::Phases(1);
    float F2 = 0.0f;
    csf::Crystal_Structure_Factor(p, iref, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, ss_of(1, h), F2);
    return F2;
  }
  // Every reflection of the case agrees with cctbx to 1e-4 relative (1e-9 of the strongest for the weakest).
  void expect_case(const std::string& name, int p) {
    const std::vector<Reflection>& list = fixture().cases.at(name);
    // An empty list would let the loops below pass without comparing anything.
    ASSERT_FALSE(list.empty());
    // The strongest intensity sets a floor for the tolerance. With a strongest of 10000, a
    // reflection of 100 may differ by 0.01, while one of 0 may still differ by 1e-5 and not by
    // nothing.
    double strongest = 0.0;
    for (const Reflection& r : list) strongest = std::max(strongest, r.f2);
    for (const Reflection& r : list)
      EXPECT_NEAR(f2(p, r.h), r.f2, 1e-4 * std::max(r.f2, 1e-5 * strongest))
          << name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
  }
};

TEST_F(Crystal_Structure_Factor, NeutronIntensitiesOfPbSO4AgreeWithCctbx) {
  build();
  neutron_species();
  // The lengths are compared first, so that a difference in the intensities below cannot come from
  // different input values.
  for (int g = 1; g <= 5; ++g) {  // the periodic table's lengths are the published ones
    const std::string element = latx_string_utilities::trim(cm::Atoms(g).Typ);
    EXPECT_NEAR(ss::SPE_DFP(ss::ATOM_SPE(g, 1), 1), fixture().length.at(element), 1e-4) << element;
  }
  expect_case("neutron_iso", 1);
}

TEST_F(Crystal_Structure_Factor, XrayIntensitiesOfPbSO4WithAndWithoutAnomalousTermsAgreeWithCctbx) {
  build();
  xray_species(false);
  expect_case("xray_iso", 2);
  // The second call rewrites f' and f'' of the user species and sets up phase 1 afresh, so the two
  // cases run on one model without rebuilding it.
  xray_species(true);
  expect_case("xray_anom_iso", 2);
}

TEST_F(Crystal_Structure_Factor, AnisotropicDisplacementsAgreeWithCctbx) {
  build();
  neutron_species();
  for (int j = 1; j <= 5; ++j) {
    cm::Atom_Type& atom = cm::Atoms(j);
    // With Biso at 0 the isotropic factor is 1, and the displacement comes from the six betas in
    // slots 13 to 18 alone.
    atom.Atom_Par(4) = 0.0f;
    const std::array<float, 6>& b = fixture().beta.at(latx_string_utilities::trim(atom.Atom));
    for (int i = 0; i < 6; ++i) atom.Atom_Par(13 + i) = b[i];
  }
  expect_case("neutron_aniso", 1);
}

TEST_F(Crystal_Structure_Factor, AcentricAnomalousIntensitiesAreExactOrFriedelAveraged) {
  build("P 21 21 21", true);
  xray_species(true);
  ASSERT_EQ(cm::Phases(1).Cen, 1);
  const std::vector<Reflection>& list = fixture().cases.at("acentric_anom");
  // The fixture lists h and -h one after the other, and the loop reads list[i + 1]; an odd count
  // would run past the end.
  ASSERT_EQ(list.size() % 2, 0u);
  double strongest = 0.0;
  for (const Reflection& r : list) strongest = std::max(strongest, r.f2);
  auto tolerance = [&](double f2) { return 1e-4 * std::max(f2, 1e-5 * strongest); };
  for (std::size_t i = 0; i < list.size(); i += 2) {
    const Reflection &h = list[i], &minus_h = list[i + 1];
    // With f'' and no centre of symmetry the two members of a pair differ. For 90 and 110 the
    // exact calls must give those values, and the averaged calls 100 for either of them.
    const double mean = 0.5 * (h.f2 + minus_h.f2);
    // Irf = 4 asks for the exact intensity. Setting ipow = 2 while Irf is still 4 must give the
    // average, and so must Irf = 0 with ipow back at 0, which is also the state the next pair
    // starts from.
    cm::Phase_Patterns(1, 2).Irf = 4;
    EXPECT_NEAR(f2(2, h.h), h.f2, tolerance(h.f2)) << h.h[0] << " " << h.h[1] << " " << h.h[2];
    EXPECT_NEAR(f2(2, minus_h.h), minus_h.f2, tolerance(minus_h.f2));
    cm::Phase_Patterns(1, 2).ipow = 2;  // a powder pattern of integrated intensities: the average
    EXPECT_NEAR(f2(2, h.h), mean, tolerance(mean));
    cm::Phase_Patterns(1, 2).ipow = 0;
    cm::Phase_Patterns(1, 2).Irf = 0;
    EXPECT_NEAR(f2(2, minus_h.h), mean, tolerance(mean));
  }
}

TEST_F(Crystal_Structure_Factor, AbsentReflectionsVanishAndCentricPhasesAreZeroOrPi) {
  build();
  xray_species(false);
  // Without Fou or Rpa set the phase angles are not stored, and FHASEN would not show the phase of
  // this reflection.
  cm::Patterns(2).Fou = 1;
  int absent = 0;
  for (const Reflection& r : fixture().cases.at("xray_iso")) {
    const float F2 = f2(2, r.h);
    const vec3<int> hi{static_cast<int>(r.h[0]), static_cast<int>(r.h[1]), static_cast<int>(r.h[2])};
    // Absent reflections are held to a near-zero intensity and then skipped, since the phase of a
    // vanishing amplitude says nothing.
    if (lru::hkl_absenti(hi, cm::Phases(1).Space_Group)) {
      ++absent;
      EXPECT_LT(F2, 1e-6f) << hi[0] << " " << hi[1] << " " << hi[2];
      continue;
    }
    EXPECT_EQ(wa::BSFA(1, 2), 0.0f);
    const float phase = wa::FHASEN(1, 2);
    EXPECT_TRUE(std::abs(phase) < 1e-6f || std::abs(phase - pi) < 1e-6f) << phase;
    EXPECT_NEAR(wa::ASFA(1, 2) * wa::ASFA(1, 2), F2, 1e-4 * F2);  // |F| of the cell is q A
  }
  // Makes sure that the branch for absent reflections was really taken, more than ten times.
  EXPECT_GT(absent, 10);
}

TEST_F(Crystal_Structure_Factor, OperatorRangesOfAnAtom) {
  set_phase(1, "P 21 21 21", {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f});
  const int g = add_atom(1, "C1", "C", {0.11f, 0.23f, 0.37f});
  cm::Phase_Patterns(1, 2).Jtyp = 0;
  ss::Set_Scattering_Factors(2, 1, 1, 0, 3, 0);
  const vec3<float> h{1.0f, 2.0f, 3.0f};
  // Limits the atom to operators in..fin and returns the stored A + iB. The amplitude is a plain
  // sum over operators, so parts can be added and compared with a larger range, which intensities
  // would not allow.
  auto amplitude = [&](int in, int fin) {
    cm::Atoms(g).In = in, cm::Atoms(g).Fin = fin;
    float F2 = 0.0f;
    csf::Crystal_Structure_Factor(2, 1, 1, 4, 1, 0, 1, h, ss_of(1, h), F2);
    return std::complex<double>(wa::ASFA(1, 2), wa::BSFA(1, 2));
  };
  const std::complex<double> op1 = amplitude(1, 1), op2 = amplitude(2, 2), ops34 = amplitude(3, 4);
  EXPECT_LT(std::abs(amplitude(2, 4) - (op2 + ops34)), 1e-5);     // operators 2, 3 and 4
  EXPECT_GT(std::abs(op2 - op1), 1e-3);                           // operator 2 is not the identity
  EXPECT_LT(std::abs(amplitude(1, 4) - (op1 + op2 + ops34)), 1e-5);
  EXPECT_LT(std::abs(amplitude(0, 3) - amplitude(1, 4)), 1e-5);   // a zero bound: every operator
  EXPECT_EQ(amplitude(3, 2), std::complex<double>(0.0, 0.0));     // Fin < In: nothing
}

TEST_F(Crystal_Structure_Factor, StoredContributionAndPhaseAngleOptions) {
  build();
  xray_species(false);
  const vec3<float> h{1.0f, 1.0f, 1.0f};
  const float alone = f2(2, h);
  const float A = wa::ASFA(1, 2);
  // With Irf = 3 the stored amplitude is added to that of the atoms: A + 2A = 3A, so the intensity
  // is 9 times that of the atoms alone.
  cm::Phase_Patterns(1, 2).Irf = 3;
  wa::ASFA(1, 2) = 2.0f * A;  // a stored contribution of twice the atoms' part
  // phase_angle returns values from 0 up to 2 pi, so -7 cannot be mistaken for a computed phase;
  // finding it again shows that nothing was written.
  wa::FHASEN(1, 2) = -7.0f;
  EXPECT_NEAR(f2(2, h), 9.0f * alone, 1e-4 * alone);
  EXPECT_EQ(wa::ASFA(1, 2), 2.0f * A);             // the stored value is an input
  EXPECT_EQ(wa::FHASEN(1, 2), -7.0f);              // no phases asked for (Fou = 0, Rpa = 0)
  cm::Job_Options.Rpa = -1;
  cm::Phase_Patterns(1, 2).Irf = 0;
  // Clearing the stored amplitude means that finding A afterwards proves this call wrote it. For a
  // centric reflection the phase is then pi for a negative A and 0 otherwise.
  wa::ASFA(1, 2) = 0.0f;
  f2(2, h);
  EXPECT_EQ(wa::ASFA(1, 2), A);
  EXPECT_NEAR(wa::FHASEN(1, 2), A < 0 ? pi : 0.0, 1e-6);
}

TEST_F(Crystal_Structure_Factor, ElectronFactorsFromXrayCoefficientsButNotFromTables) {
  set_phase(1, "P 1", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  // One atom at the origin of P 1 has phase 0 and a single operator, so the intensity is simply
  // the square of its scattering factor.
  add_atom(1, "Si1", "Si", {0.0f, 0.0f, 0.0f});
  cm::Phase_Patterns(1, 2).Jtyp = 4;
  ss::Set_Scattering_Factors(2, 1, 1, 0, 3, 4);
  const vec3<float> h{1.0f, 0.0f, 0.0f};
  const double Ss = ss_of(1, h);
  const int s = ss::ATOM_SPE(1, 2);
  const double fx = ss::Coefficient_Form_Factor(s, 2, Ss);
  const double fe = 0.023934 * (14.0 - fx) / Ss;
  EXPECT_NEAR(f2(2, h), fe * fe, 1e-5 * fe * fe);
  // the same element as a user table: never converted
  cm::Patterns(2).Nsc = -1;
  // With a table entry for species 1, species_amplitude returns the table value before reaching
  // the electron conversion. The set-up for radiation 4 left f' at 0, so the amplitude is 3 and
  // the intensity 9.
  ss::SPE_NFF(1, 2) = 1;
  ss::SPE_FF(1, 1, 2) = 3.0f;
  ss::ATOM_SPE(1, 2) = 1;
  EXPECT_NEAR(f2(2, h), 9.0, 1e-5);
}

// A reflection asked for again is what a reflection never met gives, bit for
// bit, after each change of an input between the calls, and unchanged without one.
TEST_F(Crystal_Structure_Factor, ReflectionAskedForAgainSeesEveryChangedInput) {
  build();
  neutron_species();
  const vec3<float> h{1.0f, 2.0f, 3.0f};
  // Comparing bit patterns demands the identical float, with no tolerance; even 0 and -0 would
  // count as different.
  auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes pile up, each applied to the model the previous ones left, which is why before is
  // updated at the end of the loop. Slot 15 is the third beta, and the last entry shifts the
  // second translation component of operator 2.
  const Change changes[] = {
      {"x of Pb", [] { cm::Atoms(1).Atom_Par(1) += 0.01f; }},
      {"z of O3", [] { cm::Atoms(5).Atom_Par(3) -= 0.02f; }},
      {"Biso of S", [] { cm::Atoms(2).Atom_Par(4) += 0.3f; }},
      {"occupancy of O3", [] { cm::Atoms(5).Atom_Par(5) *= 0.5f; }},
      {"beta of O1", [] { cm::Atoms(3).Atom_Par(15) = 0.004f; }},
      {"operators of O2", [] { cm::Atoms(4).In = 1, cm::Atoms(4).Fin = 3; }},
      {"length of a species", [] { ss::SPE_DFP(ss::ATOM_SPE(1, 1), 1) += 0.1f; }},
      {"species of S", [] { ss::ATOM_SPE(2, 1) = ss::ATOM_SPE(1, 1); }},
      {"translation of an operator", [] { cm::Phases(1).Space_Group.SymOp(2).Transl[1] += 0.25f; }},
  };
  float before = f2(1, h, 1);
  EXPECT_EQ(bits(f2(1, h, 1)), bits(before)) << "nothing changed";
  // Numbers from 100 upwards have not been used in this test. Raising the counter after each use
  // gives each comparison a reflection with nothing kept for it.
  int never_met = 100;
  for (const Change& change : changes) {
    change.apply();
    const float again = f2(1, h, 1), fresh = f2(1, h, never_met++);
    EXPECT_EQ(bits(again), bits(fresh)) << change.what;
    // Shows that the change affects this reflection at all. Without it, a kept result that ignored
    // the change could not be told from a correct one.
    EXPECT_NE(again, before) << change.what;
    EXPECT_EQ(bits(f2(1, h, 1)), bits(again)) << change.what << ", asked for a third time";
    before = again;
  }
  // Another s^2 of the same indices (a moved cell), then a weight changed at it.
  const cm::Phase_Type& ph = cm::Phases(1);
  auto at = [&](int iref, float Ss, int Cen) {
    float F2 = 0.0f;
    csf::Crystal_Structure_Factor(1, iref, 1, ph.Nsym, ph.Nat, 0, Cen, h, Ss, F2);
    return bits(F2);
  };
  // Pass 0 meets the new s^2 for the first time, pass 1 repeats it unchanged, and pass 2 comes
  // after a new Biso of O1. The indices h stay the same throughout, so s^2 alone tells the moved
  // cell from the old one.
  const float moved = 1.01f * ss_of(1, h);
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) cm::Atoms(3).Atom_Par(4) += 0.5f;
    EXPECT_EQ(at(1, moved, ph.Cen), at(never_met++, moved, ph.Cen)) << "moved cell, pass " << pass;
    EXPECT_EQ(at(1, moved, ph.Cen), at(never_met++, moved, ph.Cen)) << "moved cell, pass " << pass << ", again";
  }
  // An acentric set of the same phase, and another reflection under the same number.
  EXPECT_EQ(at(1, moved, 1), at(never_met++, moved, 1));
  const vec3<float> k{2.0f, 1.0f, 1.0f};
  EXPECT_EQ(bits(f2(1, k, 1)), bits(f2(1, k, never_met)));
}

// Passes of fixed geometry, as a search's trials make them: the atoms move
// between passes, the weights may change within one; every reflection
// asked for again gives the bits of one never met.
TEST_F(Crystal_Structure_Factor, FixedGeometryPassesSeeTheAtomsMovedBetweenThem) {
  build();
  neutron_species();
  auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
  const vec3<float> hs[] = {{1.0f, 2.0f, 3.0f}, {2.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {3.0f, 1.0f, 2.0f}};
  // Reflections 1 to 4 are computed once before the trials, so the first pass already meets
  // numbers that were asked for earlier.
  for (int i = 0; i < 4; ++i) f2(1, hs[i], i + 1);
  int never_met = 100;
  for (int trial = 0; trial < 4; ++trial) {
    // The atoms move before the pass object is created. Inside a pass positions must stay put,
    // while a weight may change, as trial 2 does with the Biso of S at its third reflection.
    cm::Atoms(1).Atom_Par(1) += 0.013f, cm::Atoms(5).Atom_Par(2) -= 0.007f;
    csf::Fixed_Geometry_Pass pass;
    for (int i = 0; i < 4; ++i) {
      if (trial == 2 && i == 2) cm::Atoms(2).Atom_Par(4) += 0.4f;  // a weight within the pass
      const float again = f2(1, hs[i], i + 1);
      EXPECT_EQ(bits(again), bits(f2(1, hs[i], never_met++))) << "trial " << trial << " reflection " << i;
      if (trial == 3) {
        // A nested pass opens and closes while the outer one is still alive. The inner call must
        // give the same bits, and the outer pass must carry on correctly for the remaining
        // reflections.
        csf::Fixed_Geometry_Pass inner;
        EXPECT_EQ(bits(f2(1, hs[i], i + 1)), bits(again)) << "within an inner pass, reflection " << i;
      }
    }
  }
  // After the passes the geometry is compared at every reflection again.
  cm::Atoms(3).Atom_Par(3) += 0.02f;
  EXPECT_EQ(bits(f2(1, hs[0], 1)), bits(f2(1, hs[0], never_met)));
}

// The last cycle keeps no new sums: a reflection kept before is taken back
// and still sees a moved atom or weight, one never kept is formed in full,
// both with the bits of a reflection never met.
TEST_F(Crystal_Structure_Factor, WithoutNewSumsKeptTheOldServeAndTheRestAreFormed) {
  build();
  neutron_species();
  auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
  const vec3<float> kept{1.0f, 2.0f, 3.0f}, other{2.0f, 0.0f, 2.0f};
  const float first = f2(1, kept, 1);
  // The setting is not tied to a scope and stays until it is changed, so the test switches it back
  // on before its last two checks. Number 1 was computed before the switch, number 2 is first met
  // after it.
  csf::Keep_New_Sums(false);
  EXPECT_EQ(bits(f2(1, kept, 1)), bits(first));
  EXPECT_EQ(bits(f2(1, other, 2)), bits(f2(1, other, 100)));
  cm::Atoms(2).Atom_Par(4) += 0.3f;
  EXPECT_EQ(bits(f2(1, kept, 1)), bits(f2(1, kept, 101))) << "a weight changed";
  cm::Atoms(1).Atom_Par(3) += 0.01f;
  EXPECT_EQ(bits(f2(1, kept, 1)), bits(f2(1, kept, 102))) << "an atom moved";
  EXPECT_EQ(bits(f2(1, other, 2)), bits(f2(1, other, 103))) << "an atom moved, never kept";
  csf::Keep_New_Sums(true);
  EXPECT_EQ(bits(f2(1, other, 2)), bits(f2(1, other, 104)));
  EXPECT_EQ(bits(f2(1, other, 2)), bits(f2(1, other, 105))) << "kept now";
}

// ------------------------------------------------------------- derivatives

class Crystal_Derivatives : public Crystal_Structure_Factor {
 protected:
  // DERIV(n) after one call against the central difference of F2 by the parameter.
  void expect_derivative(int n, float& parameter, float step, const vec3<float>& h, const char* what) {
    // add_derivative adds to DERIV, so it has to be cleared before the one call whose result is
    // read.
    wa::DERIV.fill(0.0f);
    f2(2, h);
    const double analytic = wa::DERIV(n);
    const double numeric = central_difference(parameter, step, [&] { return f2(2, h); });
    // The allowed error is 0.2 percent of the larger of the two values, with a floor of 0.002. For
    // derivatives near 500 that is about 1, and a derivative near zero is not held to a vanishing
    // tolerance.
    EXPECT_NEAR(analytic, numeric, 2e-3 * std::max({std::abs(numeric), std::abs(analytic), 1.0})) << what;
  }
  void expect_all_classes(const vec3<float>& h) {
    cm::Atom_Type& pb = cm::Atoms(1);
    cm::Atom_Type& o3 = cm::Atoms(5);
    // Derivatives of the betas are formed only for atoms with N_t of at least 2, so this has to be
    // set before the calls.
    pb.N_t = o3.N_t = 2;
    refine(1, 1, 1), refine(1, 3, 2), refine(5, 2, 3), refine(1, 4, 4), refine(5, 5, 5);
    // The betas are 0.002, 0.004 and 0.006 on the diagonal and 0.0024, 0.0030 and 0.0036 off it,
    // where the factor 0.3 keeps the form positive definite. They take derivative numbers 6 to 11,
    // after the five assigned above.
    for (int i = 0; i < 6; ++i) o3.Atom_Par(13 + i) = 0.002f * (i + 1) * (i < 3 ? 1.0f : 0.3f), refine(5, 13 + i, 6 + i);
    expect_derivative(1, pb.Atom_Par(1), 1e-3f, h, "x of Pb");
    expect_derivative(2, pb.Atom_Par(3), 1e-3f, h, "z of Pb");
    expect_derivative(3, o3.Atom_Par(2), 1e-3f, h, "y of O3");
    expect_derivative(4, pb.Atom_Par(4), 0.05f, h, "Biso of Pb");
    expect_derivative(5, o3.Atom_Par(5), 0.1f, h, "Occ of O3");
    for (int i = 0; i < 6; ++i) expect_derivative(6 + i, o3.Atom_Par(13 + i), 1e-3f, h, "beta of O3");
  }
};

TEST_F(Crystal_Derivatives, EveryParameterClassInTheExactAndTheAveragedIntensity) {
  build("P 21 21 21", true);
  xray_species(true);
  // The two values lead through both branches of intensity_derivative: 4 the exact A^2 + B^2, 0
  // the average over h and -h.
  for (int irf : {4, 0}) {
    cm::Phase_Patterns(1, 2).Irf = irf;
    for (const vec3<float>& h : {vec3<float>{1, 2, 3}, vec3<float>{3, -1, 2}, vec3<float>{0, 4, 1}}) expect_all_classes(h);
  }
}

TEST_F(Crystal_Derivatives, CentrosymmetricPhaseAndNegativeMultiplier) {
  build();
  xray_species(true);
  refine(2, 1, 1, -0.5f);
  const vec3<float> h{2.0f, 1.0f, 3.0f};
  wa::DERIV.fill(0.0f);
  f2(2, h);
  // If the numeric derivative is 40, the entry must be -40 and not -20: the size 0.5 of the
  // multiplier is not applied here.
  const double minus = wa::DERIV(1);
  const double numeric = central_difference(cm::Atoms(2).Atom_Par(1), 1e-3f, [&] { return f2(2, h); });
  EXPECT_NEAR(minus, -numeric, 2e-3 * std::abs(numeric));  // only the sign of the multiplier
}

TEST_F(Crystal_Derivatives, OccupancyDerivativeOfAnEmptySite) {
  build();
  neutron_species();
  // At occupancy 0 the weights P and Q vanish, so the derivative cannot be had by dividing them by
  // the occupancy; it needs the weights per unit occupancy. The intensity is quadratic in the
  // occupancy, so the wide step of 0.1 adds no truncation error.
  cm::Atoms(3).Atom_Par(5) = 0.0f;
  refine(3, 5, 1);
  expect_derivative(1, cm::Atoms(3).Atom_Par(5), 0.1f, {1, 2, 1}, "Occ of a site with occupancy 0");
}

TEST_F(Crystal_Derivatives, NoDerivativesWhenNothingIsAskedFor) {
  build();
  neutron_species();
  refine(1, 1, 1);
  cm::Atoms(1).Atom_Par(13) = 0.01f;
  refine(1, 13, 2);  // N_t < 2: no derivative of the betas
  const vec3<float> h{1.0f, 2.0f, 3.0f};
  auto deriv_after = [&] {
    wa::DERIV.fill(0.0f);
    f2(1, h);
    return std::make_pair(wa::DERIV(1), wa::DERIV(2));
  };
  // The first check shows that a derivative does appear with the default settings. NOATREF, Cry
  // and NFREE are then tried in turn, the first two being reset before the next, so a zero can be
  // put down to one switch.
  EXPECT_NE(deriv_after().first, 0.0f);
  EXPECT_EQ(deriv_after().second, 0.0f);
  cm::Phases(1).NOATREF = 1;
  EXPECT_EQ(deriv_after().first, 0.0f);
  cm::Phases(1).NOATREF = 0;
  cm::Job_Options.Cry = 2;
  EXPECT_EQ(deriv_after().first, 0.0f);
  cm::Job_Options.Cry = 0;
  cm::Job_Options.NFREE = 0;
  EXPECT_EQ(deriv_after().first, 0.0f);
}

TEST_F(Crystal_Derivatives, ObjectWithAnImaginaryFormFactorInTheAveragedIntensity) {
  build("P 21 21 21", true);
  xray_species(true);
  cm::Atom_Type& o1 = cm::Atoms(3);
  // The type is now neither a species nor a table row, so the repeated set-up treats O1 as an
  // object and stores a negative index. Its f' and f'' then come from the atom's slots 19 and 20.
  latx_string_utilities::assign_text(o1.Typ, "ANOM");
  ss::Set_Scattering_Factors(2, 1, 5, 3, 3, 0);
  ASSERT_LT(ss::ATOM_SPE(3, 2), 0);
  o1.N_t = 2;
  o1.Atom_Par(19) = 0.4f;
  o1.Atom_Par(20) = 1.5f;
  refine(3, 19, 1), refine(3, 20, 2), refine(3, 1, 3);
  for (int irf : {0, 4}) {
    cm::Phase_Patterns(1, 2).Irf = irf;
    const vec3<float> h{2.0f, 1.0f, 1.0f};
    expect_derivative(1, o1.Atom_Par(19), 0.1f, h, "f' of ANOM");
    expect_derivative(2, o1.Atom_Par(20), 0.1f, h, "f'' of ANOM");
    expect_derivative(3, o1.Atom_Par(1), 1e-3f, h, "x of ANOM");
  }
}

TEST_F(Crystal_Structure_Factor, RealVariantIsTheIntensityWithoutTheMultiplier) {
  build();
  xray_species(true);
  const vec3<float> h{1.0f, 2.0f, 2.0f};
  const float full = f2(2, h);
  float real = 0.0f;
  csf::Crystal_Structure_Factor_Real(2, 1, 1, 4, 5, 0, 2, h, ss_of(1, h), real);
  // The variant leaves out F2MULT, so its result times F2MULT must reproduce the intensity of the
  // full routine.
  EXPECT_NEAR(real * cm::Phases(1).F2MULT, full, 1e-5 * full);
  refine(1, 1, 1);
  cm::Phases(1).NOATREF = 1;  // not consulted by the variant
  wa::DERIV.fill(0.0f);
  csf::Crystal_Structure_Factor_Real(2, 1, 1, 4, 5, 0, 2, h, ss_of(1, h), real);
  const double analytic = wa::DERIV(1);
  const double numeric = central_difference(cm::Atoms(1).Atom_Par(1), 1e-3f, [&] {
    float v = 0.0f;
    csf::Crystal_Structure_Factor_Real(2, 1, 1, 4, 5, 0, 2, h, ss_of(1, h), v);
    return v;
  });
  EXPECT_NEAR(analytic, numeric, 2e-3 * std::abs(numeric));
}

TEST_F(Crystal_Structure_Factor, AtomOrbitsOfEachAtom) {
  build();
  const std::string file = suite_testing::scratch_file("orbits.txt");
  runtime_units::open(30, file);
  csf::Write_Atom_Orbits(1, 0, 30);
  // The unit is closed before the file is read back, so that buffered lines have reached it.
  runtime_units::close(30);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // One leading line, 4 positions for each of the four mirror atoms and 8 for O3 make 25 lines.
  ASSERT_EQ(lines.size(), 1u + 4 * 4 + 8);  // four atoms on the mirror, O3 in the general position
  EXPECT_EQ(lines[0], "   ");
  EXPECT_EQ(lines[1], "   0.18820   0.25000   0.16700  Pb    Pb        ");
  // The coordinates take three fields of ten characters and two blanks follow, so the labels start
  // at 32. The coordinates are left out of this check because they depend on the order in which
  // the operators are applied.
  EXPECT_EQ(lines.back().substr(32), "O     O3        ");
}

}  // namespace

namespace {

TEST(Phase_Functions, SineAndCosineOfPhasesInCycles) {
  namespace sfi = structure_factors_internal;
  // Multiples of an eighth of a turn include the borders where the quarter-turn count switches,
  // and the offsets of 1e-9 step to either side of them. The 55 phases make 13 blocks of four and
  // 3 left over, so the scalar tail of the array form runs too.
  std::vector<double> t;
  for (double base : {0.0, 0.125, 0.25, 0.375, 0.5, -0.125, -0.25, -0.5, 1000.37, -2718.2818, 3.0e6 + 0.1})
    for (double d : {-1e-9, 0.0, 1e-9, 0.0371, -0.0913}) t.push_back(base + d);
  std::vector<double> s(t.size()), c(t.size());
  sfi::sincos_cycles(t.data(), s.data(), c.data(), static_cast<int>(t.size()));
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Whole turns are removed before multiplying by 2 pi. For a phase near 3.0e6 the rounding of
    // the large angle would otherwise spoil the reference value.
    const double angle = 2.0 * pi * (t[i] - std::round(t[i]));
    double s1, c1;
    sfi::sincos_cycles(t[i], s1, c1);
    EXPECT_NEAR(s[i], std::sin(angle), 1e-10) << t[i];
    EXPECT_NEAR(c[i], std::cos(angle), 1e-10) << t[i];
    // The scalar and the four-at-a-time forms must agree exactly, so a result does not depend on
    // where in an array a phase stands. An edit to the arithmetic of one form has to be made in
    // the other.
    EXPECT_EQ(s1, s[i]);
    EXPECT_EQ(c1, c[i]);
  }
}

}  // namespace
