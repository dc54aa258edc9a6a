// The structure-factor module against an independent computation (cctbx, the
// committed fixture of PbSO4), the agreement of its list and single-reflection
// routines, the update by mode, and its table, species and listing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_string_utilities.h"
#include "latx_structure_factors.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace sf = latx_structure_factors;
namespace lcs = latx_crystallographic_symmetry;
namespace lru = latx_reflections_utilities;
using latx_math_3d::vec3;

constexpr double pi = 3.14159265358979323846;
// B = 8 pi^2 U with U = 0.010, which gives about 0.79.
const float Biso = static_cast<float>(8.0 * pi * pi * 0.010);

// The expected value is |F|^2, not |F|, so the list checks square f_calc before comparing.
struct Fixture_Reflection {
  vec3<int> h;
  double f2;
};

// The cctbx fixture: inputs beyond the starting model and the |F|^2 of each case.
struct Fixture {
  // Keyed by element, f' first and f'' second.
  std::map<std::string, std::pair<float, float>> anomalous;
  // Keyed by site label, in the order 11, 22, 33, 12, 13, 23 in which anisotropic_factor reads
  // atom.u.
  std::map<std::string, std::array<float, 6>> beta;
  std::map<std::string, vec3<float>> acentric_site;
  // Keyed by case name. The order of the file is kept, since the list checks pair values by
  // position.
  std::map<std::string, std::vector<Fixture_Reflection>> cases;

  // Sorts the lines by their first word. A line that is not blank, a # comment, a "length" line or
  // one of the keywords is taken as h k l |F|^2 of the case last named, so a new keyword needs a
  // branch here or std::stoi throws. If the file cannot be opened the maps stay empty and the at()
  // calls of the tests throw.
  Fixture() {
    std::ifstream in(std::string(SUITE_TEST_DATA) + "/pbso4_structure_factors.txt");
    std::string line, current;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string key;
      s >> key;
      if (key == "anomalous") {
        std::string e;
        // Since C++17 the left operand of >> is evaluated first, so e holds the element before
        // anomalous[e] is looked up.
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
      } else if (!key.empty() && key[0] != '#' && key != "length") {
        Fixture_Reflection r{};
        r.h[0] = std::stoi(key);
        s >> r.h[1] >> r.h[2] >> r.f2;
        cases[current].push_back(r);
      }
    }
  }
};

// The file is read once, at the first call, and the tests share the constant result.
const Fixture& fixture() {
  static const Fixture f;
  return f;
}

// Occupancies are site multiplicities over that of the general position.
struct Site {
  const char* label;
  const char* element;
  vec3<float> x;
  float occupancy;
};
// The sites on the mirror plane y = 1/4 of P n m a have multiplicity 4 against 8 for the general
// position, hence 0.5; O3 lies off the plane and has 1.
const Site PbSO4[] = {{"Pb", "Pb", {0.1882f, 0.25f, 0.167f}, 0.5f},
                      {"S", "S", {0.063f, 0.25f, 0.686f}, 0.5f},
                      {"O1", "O", {-0.095f, 0.25f, 0.600f}, 0.5f},
                      {"O2", "O", {0.181f, 0.25f, 0.543f}, 0.5f},
                      {"O3", "O", {0.085f, 0.026f, 0.806f}, 1.0f}};

// The order of use is build for group, cell and atoms, then reflections_of, which needs that cell,
// then a set-up that fills the module's tables, then a calculation that reads them. gtest makes a
// new object for each test, but the module's tables and error flag are shared and outlast it.
class Structure_Factors : public testing::Test {
 protected:
  // A failed ASSERT_FALSE leaves only this helper, not the test that called it. With
  // acentric_sites the positions come from the fixture and all get occupancy 1, as general
  // positions do. A second call in one test replaces group, cell and atoms, but not what a set-up
  // has already stored in the module.
  void build(const char* symbol = "P n m a", bool acentric_sites = false) {
    lcs::Set_SpaceGroup(symbol, group);
    ASSERT_FALSE(lcs::err_symm);
    latx_crystal_metrics::set_crystal_cell({8.48f, 5.398f, 6.958f}, {90.0f, 90.0f, 90.0f}, cell);
    atoms.natoms = 5;
    atoms.atoms.allocate(latx::bounds{1, 5});
    for (int j = 1; j <= 5; ++j) {
      const Site& s = PbSO4[j - 1];
      latx_atoms::Atom_Record_Type& a = atoms.atoms(j);
      a.label = s.label;
      a.chem_symbol = latx_string_utilities::fit_width(s.element, 2);
      a.scat_symbol = latx_string_utilities::fit_width(s.element, 4);
      a.x = acentric_sites ? fixture().acentric_site.at(s.label) : s.x;
      a.occ = acentric_sites ? 1.0f : s.occupancy;
      a.biso = Biso;
    }
  }
  // Keeps the order of the fixture, on which expect_list_case relies, and takes s from the current
  // cell, so build has to run first.
  void reflections_of(const std::string& name) {
    const std::vector<Fixture_Reflection>& list = fixture().cases.at(name);
    lru::init_reflist(refs, static_cast<int>(list.size()));
    for (int i = 1; i <= refs.nref; ++i) {
      refs.Ref(i).h = list[static_cast<std::size_t>(i - 1)].h;
      refs.Ref(i).s = lru::hs_i(refs.Ref(i).h, cell);
    }
  }
  // The single-reflection routines take the square of s, whereas hs_i gives s itself.
  float s2_of(const vec3<int>& h) const {
    const float s = lru::hs_i(h, cell);
    return s * s;
  }
  // |F|^2 agrees with cctbx to 1e-4 relative (1e-9 of the strongest for the weakest).
  static void expect_close(double value, double truth, double strongest, const vec3<int>& h) {
    EXPECT_NEAR(value, truth, 1e-4 * std::max(truth, 1e-5 * strongest)) << h[0] << " " << h[1] << " " << h[2];
  }
  static double strongest(const std::string& name) {
    double m = 0.0;
    for (const Fixture_Reflection& r : fixture().cases.at(name)) m = std::max(m, r.f2);
    return m;
  }
  // refs must hold the case of the same name: entry i of refs is compared with entry i - 1 of the
  // fixture, and the indices are not matched.
  void expect_list_case(const std::string& name) {
    const std::vector<Fixture_Reflection>& list = fixture().cases.at(name);
    const double top = strongest(name);
    for (int i = 1; i <= refs.nref; ++i) {
      const double f = refs.Ref(i).f_calc;
      expect_close(f * f, list[static_cast<std::size_t>(i - 1)].f2, top, refs.Ref(i).h);
    }
  }

  lcs::Space_Group_Type group;
  latx_crystal_metrics::Cell_Type cell;
  latx_atoms::Atom_List_Type atoms;
  lru::Reflection_List_Type refs;
};

TEST_F(Structure_Factors, NeutronAndXrayListsOfPbSO4AgreeWithCctbx) {
  build();
  // Kind 2 is a centre at the origin; the other tests meet 1 for a group without a centre and 0
  // for a centre off the origin.
  ASSERT_EQ(group.Centre_Kind, 2);
  reflections_of("neutron_iso");
  sf::Setup_Structure_Factors(refs, atoms, group, "NUC");
  ASSERT_FALSE(sf::sf_error) << sf::sf_error_text;
  sf::Calc_Structure_Factors(atoms, group, refs, "NUC");
  expect_list_case("neutron_iso");

  // New reflections and another radiation both call for a new set-up before the sums are run.
  reflections_of("xray_iso");
  sf::Setup_Structure_Factors(refs, atoms, group);
  ASSERT_FALSE(sf::sf_error) << sf::sf_error_text;
  sf::Calc_Structure_Factors(atoms, group, refs);
  expect_list_case("xray_iso");
}

// A group whose centre of symmetry is off the origin: diamond in F d -3 m,
// origin choice 1 (carbon at 0 0 0, the centre at 1/8 1/8 1/8), gives the
// |F| of origin choice 2 (carbon at 1/8 1/8 1/8, the centre at the origin)
// reflection by reflection, and the ratio |F(220)| / |F(111)| = sqrt 2 of the
// two-atom basis; the single-reflection route agrees.
TEST(Structure_Factors_Off_Origin, DiamondInBothOriginChoices) {
  latx_crystal_metrics::Cell_Type cubic;
  latx_crystal_metrics::set_crystal_cell({3.56679f, 3.56679f, 3.56679f}, {90.0f, 90.0f, 90.0f}, cubic);
  // Runs one origin choice by the list and by the single route, and returns the kind of its centre
  // with |F| keyed by indices.
  auto structure_factors = [&](const char* symbol, float origin, lru::Reflection_List_Type& list) {
    lcs::Space_Group_Type g;
    lcs::Set_SpaceGroup(symbol, g);
    latx_atoms::Atom_List_Type carbon;
    carbon.natoms = 1;
    carbon.atoms.allocate(latx::bounds{1, 1});
    latx_atoms::Atom_Record_Type& a = carbon.atoms(1);
    a.label = "C", a.chem_symbol = "C ", a.scat_symbol = "C   ";
    a.x = {origin, origin, origin};
    // The cell holds 8 carbon atoms and the general position 192, in either origin choice.
    a.occ = 8.0f / 192.0f;
    lru::hkl_uni_refllist(cubic, g, true, 0.0f, 0.7f, "s", 200, list);
    sf::Setup_Structure_Factors(list, carbon, g, "NUC");
    sf::Calc_Structure_Factors(carbon, g, list, "NUC");
    // Calc_SF_Hkl works from the form factors of this set-up, so it has to come before the loop.
    sf::Setup_Form_Factors(carbon, "NUC");
    std::map<std::array<int, 3>, float> by_hkl;
    for (int i = 1; i <= list.nref; ++i) {
      const vec3<int> h = list.Ref(i).h;
      // The two lists may hold equivalent reflections with different signs. Absolute indices give
      // them one key, and |F| does not depend on the signs in this group.
      by_hkl[{std::abs(h[0]), std::abs(h[1]), std::abs(h[2])}] = list.Ref(i).f_calc;
      float f2 = 0.0f;
      std::complex<float> F{};
      sf::Calc_SF_Hkl("P", "N", h, list.Ref(i).s * list.Ref(i).s, carbon, g, f2, nullptr, &F);
      EXPECT_NEAR(std::sqrt(f2), list.Ref(i).f_calc, 1e-4f) << symbol << " " << h[0] << h[1] << h[2];
    }
    return std::make_pair(g.Centre_Kind, by_hkl);
  };
  lru::Reflection_List_Type one, two;
  const auto [kind1, f1] = structure_factors("F d -3 m:1", 0.0f, one);
  const auto [kind2, f2] = structure_factors("F d -3 m:2", 0.125f, two);
  ASSERT_EQ(kind1, 0);
  ASSERT_EQ(kind2, 2);
  ASSERT_GT(f1.size(), 5u);
  for (const auto& [h, f] : f1) {
    ASSERT_TRUE(f2.count(h)) << h[0] << h[1] << h[2];
    EXPECT_NEAR(f, f2.at(h), 1e-4f * std::max(1.0f, f)) << h[0] << h[1] << h[2];
  }
  // The two atoms of the basis scatter in phase for 2 2 0, which gives 2b, and a quarter turn
  // apart for 1 1 1, which gives sqrt 2 times b. The neutron length b does not fall off with
  // angle, so the ratio is sqrt 2.
  EXPECT_NEAR(f1.at({2, 2, 0}) / f1.at({1, 1, 1}), std::sqrt(2.0f), 1e-4f);
}

// In P n n n :1 the centre of symmetry lies at 1/4 1/4 1/4: every F is real
// times exp(2 pi i h.c), so its phase is a multiple of 90 degrees, and it is
// given in 0 to 360 excluded, X-rays and neutrons alike. A vanishing negative
// imaginary part with a positive real one is a phase of 0, where it was given
// as 360 (5 0 1 of this Fe and O structure, and 0 1 1, 1 1 0, 2 0 0, ...).
TEST(Structure_Factors_Off_Origin, PhasesOfACentreOffTheOriginLieInTheirRange) {
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, cell);
  lcs::Space_Group_Type g;
  lcs::Set_SpaceGroup("P n n n:1", g);
  // With another kind of centre the test would not reach the sums over the inversion partners that
  // summed_operators adds for kind 0.
  ASSERT_EQ(g.Centre_Kind, 0);
  latx_atoms::Atom_List_Type atoms;
  atoms.natoms = 2;
  atoms.atoms.allocate(latx::bounds{1, 2});
  const std::array<std::pair<const char*, vec3<float>>, 2> sites = {{{"Fe", {0.1f, 0.2f, 0.3f}}, {"O", {0.3f, 0.05f, 0.15f}}}};
  for (int j = 1; j <= 2; ++j) {
    latx_atoms::Atom_Record_Type& a = atoms.atoms(j);
    const auto& [element, x] = sites[static_cast<std::size_t>(j - 1)];
    a.label = latx_string_utilities::fit_width(element, 20);
    a.chem_symbol = latx_string_utilities::fit_width(element, 2);
    a.scat_symbol = latx_string_utilities::fit_width(element, 4);
    a.x = x;
    a.biso = 0.5f;
    a.occ = 1.0f;
  }
  for (const char* radiation : {"XRA", "NUC"}) {
    SCOPED_TRACE(radiation);
    lru::Reflection_List_Type list;
    lru::hkl_uni_refllist(cell, g, true, 0.0f, 0.45f, "s", 500, list);
    // Without this bound a short or empty list would pass the checks of the loop without testing
    // much.
    ASSERT_GT(list.nref, 100);
    // The flag belongs to the module and outlasts a test and a pass of this loop, so it is cleared
    // before the set-up for each radiation.
    sf::Tables_Ready = false;
    sf::Setup_Structure_Factors(list, atoms, g, radiation);
    ASSERT_FALSE(sf::sf_error) << sf::sf_error_text;
    sf::Calc_Structure_Factors(atoms, g, list, radiation);
    bool listed_501 = false;
    for (int i = 1; i <= list.nref; ++i) {
      const lru::Reflection_Record_Type& r = list.Ref(i);
      const std::string at = std::to_string(r.h[0]) + " " + std::to_string(r.h[1]) + " " + std::to_string(r.h[2]);
      EXPECT_GE(r.phase, 0.0f) << at;
      EXPECT_LT(r.phase, 360.0f) << at;
      // Where |F| is nearly 0, rounding alone decides the phase, so a multiple of 90 degrees is
      // asked only of the stronger reflections, while the range is asked of every one. The
      // tolerance of 1e-4 on phase / 90 is 0.009 degrees.
      if (r.f_calc > 1e-3f) {
        EXPECT_NEAR(r.phase / 90.0f, std::round(r.phase / 90.0f), 1e-4f) << at << ": " << r.phase;
      }
      listed_501 = listed_501 || r.h == vec3<int>{5, 0, 1};
    }
    EXPECT_TRUE(listed_501);
  }
}

TEST_F(Structure_Factors, AnisotropicDisplacementsAgreeWithCctbx) {
  build();
  for (int j = 1; j <= 5; ++j) {
    latx_atoms::Atom_Record_Type& a = atoms.atoms(j);
    // The isotropic B is set to 0 so that the displacement comes from beta alone;
    // anisotropic_factor gives 1 unless the kind is exactly "aniso".
    a.biso = 0.0f;
    a.thermal_kind = "aniso";
    a.u = fixture().beta.at(latx_string_utilities::trim(a.label));
  }
  reflections_of("neutron_aniso");
  // Cut to three characters this is "NEU", which the set-up is expected to take like "NUC". The
  // calculation is given "NUC" because "NEU" runs no sum there, as the test of the update by mode
  // shows.
  sf::Setup_Structure_Factors(refs, atoms, group, "neutrons");
  sf::Calc_Structure_Factors(atoms, group, refs, "NUC");
  expect_list_case("neutron_aniso");
}

// Single reflections with the fixture's f', f'': centric structure, then the
// acentric one, whose single-crystal value is |F(h)|^2 and powder value the Friedel mean.
TEST_F(Structure_Factors, SingleReflectionsWithAnomalousTermsAgreeWithCctbx) {
  // The fixture's f' and f'' have to be written after Setup_Form_Factors, which fills the same
  // arrays. They are stored by atom, not by species, so the three oxygens each get a copy. The
  // trim is needed because "S" is stored as "S " and the map is keyed without blanks.
  auto set_anomalous = [&] {
    sf::Setup_Form_Factors(atoms, "XRA");
    ASSERT_FALSE(sf::sf_error) << sf::sf_error_text;
    for (int j = 1; j <= 5; ++j) {
      const auto& t = fixture().anomalous.at(latx_string_utilities::trim(atoms.atoms(j).chem_symbol));
      sf::AFP(j) = t.first;
      sf::AFPP(j) = t.second;
    }
  };
  build();
  set_anomalous();
  const double top = strongest("xray_anom_iso");
  for (const Fixture_Reflection& r : fixture().cases.at("xray_anom_iso")) {
    float value = 0.0f;
    sf::Calc_SF_Hkl("S", "X", r.h, s2_of(r.h), atoms, group, value);
    expect_close(value, r.f2, top, r.h);
  }

  // Without a centre F(h) and F(-h) differ in size once f'' is not 0, which the centric structure
  // above cannot show.
  build("P 21 21 21", true);
  ASSERT_EQ(group.Centre_Kind, 1);
  set_anomalous();
  const std::vector<Fixture_Reflection>& list = fixture().cases.at("acentric_anom");
  const double top_acentric = strongest("acentric_anom");
  // The fixture lists this case in pairs, h and then -h, so the loop steps by two, and the bound i
  // + 1 keeps it from reading past an unpaired last entry.
  for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
    const Fixture_Reflection &h = list[i], &minus_h = list[i + 1];
    float single = 0.0f, powder = 0.0f;
    std::complex<float> F;
    // The lower-case "s" and "p" also check that the first code is read in either case. F is asked
    // for as well, so that its square can be held against the returned value.
    sf::Calc_SF_Hkl("s", "X", h.h, s2_of(h.h), atoms, group, single, nullptr, &F);
    sf::Calc_SF_Hkl("p", "X", h.h, s2_of(h.h), atoms, group, powder);
    expect_close(single, h.f2, top_acentric, h.h);
    expect_close(std::norm(F), h.f2, top_acentric, h.h);
    expect_close(powder, 0.5 * (h.f2 + minus_h.f2), top_acentric, h.h);
  }
}

// The list, the table-driven single reflection and the species record give one F.
TEST_F(Structure_Factors, ListSingleReflectionAndSpeciesRoutesAgree) {
  // In this group F has a real and an imaginary part, so both sums of each route are compared and
  // not only the cosine one.
  build("P 21 21 21", true);
  reflections_of("acentric_anom");
  // The same wavelength goes to the list set-up and to the species record, so that both take their
  // anomalous terms from the same column.
  sf::Setup_Structure_Factors(refs, atoms, group, "XRA", 1.5406f);
  sf::Calc_Structure_Factors(atoms, group, refs, "XRA");
  sf::Scattering_Species_Type species;
  bool ok = false;
  // The message keeps the length it is given, so it needs room beforehand: an empty string would
  // come back empty.
  std::string message(80, ' ');
  sf::Set_Scattering_Species(atoms, species, ok, message, 1.5406f);
  ASSERT_TRUE(ok) << message;
  ASSERT_EQ(species.Num_Spec, 3);  // Pb, S, O in order of first appearance
  EXPECT_EQ(species.Symb(1), "Pb    ");
  for (int i = 1; i <= refs.nref; ++i) {
    const lru::Reflection_Record_Type& r = refs.Ref(i);
    float value = 0.0f;
    std::complex<float> F;
    // The reflection is named by its number i alone, so the tables must still be those set up from
    // refs, in the same order.
    sf::Calc_SF_Reflection("S", "X", i, r.s * r.s, atoms, group, value, nullptr, &F);
    // Adding 1 to |F| makes the tolerance absolute for weak reflections and relative for strong
    // ones.
    EXPECT_NEAR(F.real(), r.a, 1e-4f * (1.0f + r.f_calc));
    EXPECT_NEAR(F.imag(), r.b, 1e-4f * (1.0f + r.f_calc));
    std::complex<float> fn, fx, fe;
    const vec3<float> hr{float(r.h[0]), float(r.h[1]), float(r.h[2])};
    sf::Calc_SF_Species(hr, r.s * r.s, atoms, group, species, fn, fx, fe);
    EXPECT_NEAR(fx.real(), r.a, 1e-3f * (1.0f + r.f_calc));
    EXPECT_NEAR(fx.imag(), r.b, 1e-3f * (1.0f + r.f_calc));
    EXPECT_GE(r.phase, 0.0f);
    EXPECT_LT(r.phase, 360.0f);
  }
  // A species without X-ray coefficients, and one without a Fermi length, fail with their messages.
  const std::string kept = atoms.atoms(1).scat_symbol;
  // Only the X-ray name changes. The element is still Pb, so the Fermi length is found and the
  // failure comes from the form-factor lookup, where the sign keeps "pb9+" from being replaced by
  // "pb".
  atoms.atoms(1).scat_symbol = "Pb9+";
  sf::Set_Scattering_Species(atoms, species, ok, message, 1.5406f);
  EXPECT_FALSE(ok);
  EXPECT_NE(message.find("Error: X-ray scattering form factor coefficients not found for pb9+"), std::string::npos)
      << message;
  atoms.atoms(1).scat_symbol = kept;
  const std::string element = atoms.atoms(1).chem_symbol;
  // With an unknown element the call stops at the Fermi length, before any X-ray lookup. The
  // message has it in upper case, because the symbol is raised before it is looked up.
  atoms.atoms(1).chem_symbol = "Xq";
  sf::Set_Scattering_Species(atoms, species, ok, message, 1.5406f);
  EXPECT_FALSE(ok);
  EXPECT_NE(message.find("The Fermi Length of Species XQ"), std::string::npos) << message;
  atoms.atoms(1).chem_symbol = element;
  // A good call after two failed ones shows that ok is set afresh and that no failure lingers.
  sf::Set_Scattering_Species(atoms, species, ok, message, 1.5406f);
  EXPECT_TRUE(ok) << message;
}

// Moving one atom and updating by mode "CO" gives what a full computation gives
// (isotropic atoms); mode "TH" follows a change of B; unknown codes run no sum.
TEST_F(Structure_Factors, UpdateByModeMatchesAFullComputation) {
  build();
  reflections_of("xray_iso");
  sf::Setup_Structure_Factors(refs, atoms, group);
  sf::Calc_Structure_Factors(atoms, group, refs);
  atoms.atoms(5).x = {0.1f, 0.03f, 0.8f};
  atoms.atoms(2).biso = 2.0f;
  const int moved[] = {5, 2};
  sf::Structure_Factors_By_Mode(refs, atoms, group, moved, 1, "coordinates");
  // subspan(1) leaves atom 2 alone, the one whose B was changed; the move of atom 5 was handled by
  // the call before.
  sf::Structure_Factors_By_Mode(refs, atoms, group, std::span<const int>(moved).subspan(1), 1, "TH");
  // The copy is taken after the updates and then recomputed in full, so refs keeps the updated
  // sums for the comparison.
  lru::Reflection_List_Type full = refs;
  sf::Calc_Structure_Factors(atoms, group, full);
  // With the centre at the origin the cosine sums carry F, so comparing a is enough.
  for (int i = 1; i <= refs.nref; ++i) EXPECT_NEAR(refs.Ref(i).a, full.Ref(i).a, 1e-4f * (1 + full.Ref(i).f_calc));

  const float before = refs.Ref(3).a;
  atoms.atoms(1).x = {0.3f, 0.25f, 0.1f};
  // Atom 1 was moved just before, so a sum that did run would change a; hence the exact
  // comparison. Setup_Structure_Factors does take "xra", so the two routines differ in the codes
  // they accept.
  for (const char* code : {"NEU", "xra", "XRAYS"}) {
    sf::Calc_Structure_Factors(atoms, group, refs, code);
    EXPECT_EQ(refs.Ref(3).a, before) << code;
  }
}

TEST_F(Structure_Factors, CentringFactorsAndRadiationCodesOfTheSetUp) {
  build();
  lru::init_reflist(refs, 1);
  refs.Ref(1).h = {1, 1, 1};
  refs.Ref(1).s = lru::hs_i(refs.Ref(1).h, cell);
  sf::Setup_Structure_Factors(refs, atoms, group, "X-rays");  // "X-R" selects no radiation
  EXPECT_EQ(sf::AF0(1, 1), 0.0f);
  // The rotated indices are filled even though no radiation was selected. The first operator is
  // the identity and leaves 1 1 1 as it is.
  EXPECT_EQ(sf::HR(1, 1), (vec3<int>{1, 1, 1}));
  sf::Setup_Structure_Factors(refs, atoms, group, "xra");
  const float pnma = sf::AF0(1, 1);
  lcs::Space_Group_Type ccmm;
  lcs::Set_SpaceGroup("C m c m", ccmm);
  ASSERT_EQ(ccmm.Centre_Kind, 2);
  // The atoms and s are the same as before, so the ratio shows the group's factor alone: 2 for the
  // centre times 2 for the C lattice, against 2 for the centre in P n m a.
  sf::Setup_Structure_Factors(refs, atoms, ccmm, "XRA");
  EXPECT_NEAR(sf::AF0(1, 1), 2.0f * pnma, 1e-5f * pnma);  // 4 against 2
  sf::Setup_Structure_Factors(refs, atoms, group, "electrons");
  EXPECT_EQ(sf::AFPP(1), 0.0f);
  EXPECT_GT(sf::AF0(1, 1), 0.0f);
  atoms.atoms(3).scat_symbol = "O-9 ";
  sf::Setup_Structure_Factors(refs, atoms, group);
  EXPECT_TRUE(sf::sf_error);
  // The key is padded to four characters, "o-9 ", and the text goes on with a blank of its own,
  // hence the two blanks.
  EXPECT_EQ(latx_string_utilities::trim(sf::sf_error_text), "The Species o-9  was not found");
}

// A species the table does not hold left the form-factor set-up without the
// atom's species, and the single-reflection sum read before its table: the
// sum is 0 and the set-up's message stands; a list longer than the set-up's is refused too.
TEST_F(Structure_Factors, SingleReflectionWithoutItsFormFactorsIsZero) {
  build();
  const vec3<int> h{1, 1, 1};
  for (const char* radiation : {"XRA", "ELE"}) {
    atoms.atoms(3).scat_symbol = "Xq  ";
    sf::Setup_Form_Factors(atoms, radiation, 1.5406f);
    ASSERT_TRUE(sf::sf_error) << radiation;
    // Values other than 0 go in, so that a 0 afterwards proves that the routine wrote it.
    float value = -1.0f;
    std::complex<float> F{1.0f, 1.0f};
    sf::Calc_SF_Hkl("S", radiation, h, s2_of(h), atoms, group, value, nullptr, &F);
    EXPECT_EQ(value, 0.0f) << radiation;
    EXPECT_EQ(F, std::complex<float>{}) << radiation;
    EXPECT_EQ(latx_string_utilities::trim(sf::sf_error_text), "The Species xq   was not found") << radiation;
  }
  atoms.atoms(3).scat_symbol = "O   ";
  // The shorter list only lowers natoms; the set-up then covers two atoms, while the sum below is
  // asked for all five.
  latx_atoms::Atom_List_Type two = atoms;
  two.natoms = 2;
  sf::Setup_Form_Factors(two, "XRA", 1.5406f);
  ASSERT_FALSE(sf::sf_error);
  float value = -1.0f;
  sf::Calc_SF_Hkl("S", "X", h, s2_of(h), atoms, group, value);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(latx_string_utilities::trim(sf::sf_error_text), "The form factors of the atoms are not set up");
  // A set-up that succeeds also clears the error left by the refused sum, so the same call now
  // gives a value.
  sf::Setup_Form_Factors(atoms, "XRA", 1.5406f);
  sf::Calc_SF_Hkl("S", "X", h, s2_of(h), atoms, group, value);
  EXPECT_FALSE(sf::sf_error);
  EXPECT_GT(value, 0.0f);
}

// A CIF writes an ion with its charge before the sign (Fe3+, O2-), the
// form-factor table with the sign first (fe+3, o-2): the structure factors of
// a CIF with ionic type symbols stopped at "The Species fe3+ was not found".
TEST_F(Structure_Factors, IonsWrittenAsInCifFilesFindTheirFormFactors) {
  build();
  const vec3<int> h{1, 1, 1};
  // Returns -1 when the set-up fails, a value no |F|^2 can take, and leaves sf_error for the
  // caller to check.
  const auto value_with = [&](const char* pb, const char* o) {
    atoms.atoms(1).scat_symbol = latx_string_utilities::fit_width(pb, 4);
    for (int j = 3; j <= 5; ++j) atoms.atoms(j).scat_symbol = latx_string_utilities::fit_width(o, 4);
    sf::Setup_Form_Factors(atoms, "XRA", 1.5406f);
    float value = -1.0f;
    if (!sf::sf_error) sf::Calc_SF_Hkl("S", "X", h, s2_of(h), atoms, group, value);
    return value;
  };
  const float table_form = value_with("Pb+2", "O-2");
  ASSERT_FALSE(sf::sf_error) << sf::sf_error_text;
  // Both spellings must end at the same table rows, so the values are equal exactly and not just
  // within a tolerance.
  EXPECT_EQ(value_with("Pb2+", "O2-"), table_form);
  ASSERT_FALSE(sf::sf_error) << sf::sf_error_text;
  // The ions must differ from the neutral atoms, or a lookup that dropped the charge would pass
  // the check above.
  EXPECT_NE(value_with("Pb", "O"), table_form);
  // A charge with no row, a digit without a sign and a sign without a digit are all refused.
  // Unlike Set_Scattering_Species, this set-up does not fall back to the element for "Pb2".
  for (const char* unknown : {"Pb9+", "Pb2", "Pb+"}) {
    value_with(unknown, "O");
    EXPECT_TRUE(sf::sf_error) << unknown;
    EXPECT_EQ(latx_string_utilities::trim(sf::sf_error_text),
              "The Species " + latx_string_utilities::l_case(latx_string_utilities::fit_width(unknown, 4)) +
                  " was not found");
  }
}

// X-ray |F|^2 of O and Si in settings with the inversion centre off the origin
// (whose sums over the reduced set alone gave the structure factors of half the
// group), at the origin, without one, and centred lattices, against cctbx
// (tests/data/setting_structure_factors.txt, made by
// scripts/gen_setting_structure_factors_fixture.py); list and single routes.
TEST(Structure_Factor_Settings, EverySettingOfTheFixtureAgreesWithCctbx) {
  std::ifstream in(std::string(SUITE_TEST_DATA) + "/setting_structure_factors.txt");
  ASSERT_TRUE(in.good());
  // One block of the fixture: the symbol, a b c and the three angles, then the atoms and the
  // reflections with their |F|^2.
  struct Setting {
    std::string symbol;
    std::array<float, 6> cell{};
    std::vector<latx_atoms::Atom_Record_Type> atoms;
    std::vector<std::pair<vec3<int>, double>> reflections;
  };
  std::vector<Setting> settings;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "setting") {
      Setting s;
      const std::size_t bar = line.find('|');
      // "setting " takes 8 characters, so the symbol runs from there to the bar, and the six cell
      // values follow the bar. The symbol may hold blanks, so it cannot be read word by word.
      s.symbol = line.substr(8, bar - 8);
      std::istringstream cell(line.substr(bar + 1));
      for (float& c : s.cell) cell >> c;
      settings.push_back(s);
    } else if (key == "atom") {
      latx_atoms::Atom_Record_Type a;
      std::string label, element;
      float u = 0.0f;
      words >> label >> element >> a.x[0] >> a.x[1] >> a.x[2] >> u;
      a.label = latx_string_utilities::fit_width(label, 20);
      a.chem_symbol = latx_string_utilities::fit_width(element, 2);
      a.scat_symbol = latx_string_utilities::fit_width(element, 4);
      a.biso = static_cast<float>(8.0 * pi * pi * u);
      // Atoms and reflections go to the setting read last, so a "setting" line has to come before
      // them in the file.
      settings.back().atoms.push_back(a);
    } else {
      vec3<int> h{std::stoi(key), 0, 0};
      double f2 = 0.0;
      words >> h[1] >> h[2] >> f2;
      settings.back().reflections.push_back({h, f2});
    }
  }
  // The count catches a fixture that was cut short, which would otherwise pass with fewer
  // settings.
  ASSERT_EQ(settings.size(), 14u);
  for (const Setting& s : settings) {
    lcs::Space_Group_Type group;
    lcs::Set_SpaceGroup(s.symbol, group);
    ASSERT_FALSE(lcs::err_symm) << s.symbol << ": " << lcs::err_symm_mess;
    latx_crystal_metrics::Cell_Type cell;
    latx_crystal_metrics::set_crystal_cell({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]}, cell);
    latx_atoms::Atom_List_Type atoms;
    atoms.natoms = static_cast<int>(s.atoms.size());
    atoms.atoms.allocate(latx::bounds{1, atoms.natoms});
    for (int j = 1; j <= atoms.natoms; ++j) {
      atoms.atoms(j) = s.atoms[static_cast<std::size_t>(j - 1)];
      // The occupancy follows from the site: a position of multiplicity 4 in a group of 8 gets
      // 0.5, and a general position gets 1.
      atoms.atoms(j).occ = static_cast<float>(lcs::get_multip_pos(atoms.atoms(j).x, group)) /
                           static_cast<float>(group.Multiplicity);
    }
    lru::Reflection_List_Type refs;
    lru::init_reflist(refs, static_cast<int>(s.reflections.size()));
    double strongest = 0.0;
    for (int i = 1; i <= refs.nref; ++i) {
      refs.Ref(i).h = s.reflections[static_cast<std::size_t>(i - 1)].first;
      refs.Ref(i).s = lru::hs_i(refs.Ref(i).h, cell);
      strongest = std::max(strongest, s.reflections[static_cast<std::size_t>(i - 1)].second);
    }
    // Each setting brings another group and other atoms, so the flag is cleared before the tables
    // are set up again.
    sf::Tables_Ready = false;
    sf::Setup_Structure_Factors(refs, atoms, group);
    ASSERT_FALSE(sf::sf_error) << s.symbol << ": " << sf::sf_error_text;
    sf::Calc_Structure_Factors(atoms, group, refs);
    sf::Setup_Form_Factors(atoms, "XRA");
    ASSERT_FALSE(sf::sf_error) << s.symbol << ": " << sf::sf_error_text;
    sf::Scattering_Species_Type species;
    bool ok = false;
    std::string message(80, ' ');
    // No wavelength is given, so the anomalous terms of the species record stay 0.
    sf::Set_Scattering_Species(atoms, species, ok, message);
    ASSERT_TRUE(ok) << s.symbol << ": " << message;
    for (int i = 1; i <= refs.nref; ++i) {
      const auto& [h, truth] = s.reflections[static_cast<std::size_t>(i - 1)];
      const double tolerance = 1e-4 * std::max(truth, 1e-5 * strongest);
      const double f = refs.Ref(i).f_calc;
      EXPECT_NEAR(f * f, truth, tolerance) << s.symbol << " " << h[0] << " " << h[1] << " " << h[2];
      float single = 0.0f;
      sf::Calc_SF_Hkl("S", "X", h, refs.Ref(i).s * refs.Ref(i).s, atoms, group, single);
      EXPECT_NEAR(single, truth, tolerance) << s.symbol << " single " << h[0] << " " << h[1] << " " << h[2];
      std::complex<float> fn, fx, fe;
      sf::Calc_SF_Species({float(h[0]), float(h[1]), float(h[2])}, refs.Ref(i).s * refs.Ref(i).s, atoms, group,
                          species, fn, fx, fe);
      // The species route is held to a tolerance ten times wider than that of the other two.
      EXPECT_NEAR(std::norm(fx), truth, 10.0 * tolerance) << s.symbol << " species " << h[0] << " " << h[1] << " " << h[2];
    }
  }
}

// Nearest tube wavelength (ties to the earlier anode) picks the anomalous column.
TEST_F(Structure_Factors, AnomalousColumnOfTheNearestTubeWavelength) {
  build();
  latx_atomic_tables::Fill_Anomalous_Table();
  // The row is copied by value, because the table is freed on the next line. Row 82 is the atomic
  // number of lead, and the check of the symbol confirms it.
  const latx_atomic_tables::Anomalous_Data_Type pb = latx_atomic_tables::Anomalous_Table(82);
  latx_atomic_tables::Free_Anomalous_Table();
  ASSERT_EQ(pb.Symbol, "pb");
  // 1.7 still goes to column 3 and 1.79 to column 2, so the halfway point between those two anodes
  // lies between them. 3.0 and 0.1 show that a wavelength is not refused for being far from a tube
  // line.
  const std::pair<float, int> cases[] = {{1.5406f, 3}, {1.7f, 3}, {1.79f, 2}, {0.71073f, 4},
                                         {0.63f, 5},   {3.0f, 1}, {0.1f, 5}};
  for (const auto& [lambda, column] : cases) {
    sf::Setup_Form_Factors(atoms, "XRA", lambda);
    EXPECT_EQ(sf::AFP(1), pb.Delta_Fp(column)) << lambda;
    EXPECT_EQ(sf::AFPP(1), pb.Delta_Fpp(column)) << lambda;
  }
}

TEST(Structure_Factor_Tables, AdditionalScatteringFactorLines) {
  latx_structure_files::File_List_Type lines;
  // Five lines give four species: the third is indented, so its prefix is not in the first column
  // and it is skipped. The first shows that the prefix may be in lower case, and the last that a
  // symbol is cut to four characters.
  const std::vector<std::string> text = {"b_Fe 0.945 0.01", "DELT_Fe -1.2 3.4", "  B_X 1 2", "XCOEFF_O 1 2 3 4 10 20 30 40 0.5",
                                         "XCOEFF_Fe3+x 1 1 1 1 1 1 1 1 1"};
  lines.nlines = static_cast<int>(text.size());
  lines.line.allocate(latx::bounds{1, lines.nlines});
  for (int i = 1; i <= lines.nlines; ++i) lines.line(i) = latx_string_utilities::fit_width(text[i - 1], 256);
  sf::Scattering_Species_Type record;
  bool ok = false;
  std::string message(100, ' ');
  sf::Read_Additional_Scattering_Factors(lines, record, ok, message);
  ASSERT_TRUE(ok) << message;
  ASSERT_EQ(record.Num_Spec, 4);
  EXPECT_EQ(record.Symb(1), "Fe    ");
  EXPECT_FLOAT_EQ(record.Br(1), 0.945f);
  // The two Fe lines stay separate species, so the first has no anomalous terms and the second no
  // scattering length; what a line does not give is 0.
  EXPECT_EQ(record.Dfp(1), 0.0f);
  EXPECT_FLOAT_EQ(record.Dfpp(2), 3.4f);
  EXPECT_EQ(record.Br(2), 0.0f);
  EXPECT_EQ(record.Xcoef(3).a(2), 2.0f);
  EXPECT_EQ(record.Xcoef(3).b(1), 10.0f);
  EXPECT_EQ(record.Xcoef(3).c, 0.5f);
  EXPECT_EQ(record.Symb(4), "Fe3+  ");
  const float a[4] = {1, 2, 3, 4}, b[4] = {10, 20, 30, 40};
  // At s = 0 each exponential is 1, so the b do not matter: 1 + 2 + 3 + 4 + 0.5 = 10.5.
  EXPECT_FLOAT_EQ(sf::Xray_Form_Factor(0.0f, a, b, 0.5f), 10.5f);

  // A line of each kind with too few values or one that is no number.
  for (const auto& [line, what] :
       {std::pair{"DELT_Fe 1.0", "anomalous scattering terms"}, std::pair{"B_Fe 0.9x", "scattering length"},
        std::pair{"XCOEFF_O 1 2 3 4 10 20 30 40", "X-ray scattering coefficients"}}) {
    // Only the first line is made bad. The reader stops there, and the record, which held species
    // from the call before, must come back empty although the later lines are good.
    lines.line(1) = latx_string_utilities::fit_width(line, 256);
    sf::Read_Additional_Scattering_Factors(lines, record, ok, message);
    EXPECT_FALSE(ok) << line;
    EXPECT_EQ(record.Num_Spec, 0) << line;
    EXPECT_EQ(latx_string_utilities::trim(message),
              std::string("Error reading ") + what + " on line containing: " + line);
  }

  // One line more than the limit of 20. The lines are all valid and name the same symbol, which
  // shows that repeats are counted one by one. In the message 20 is written three characters wide,
  // hence the two blanks before it.
  lines.nlines = 21;
  lines.line.allocate(latx::bounds{1, 21});
  for (int i = 1; i <= 21; ++i) lines.line(i) = latx_string_utilities::fit_width("B_O 0.58 0", 256);
  sf::Read_Additional_Scattering_Factors(lines, record, ok, message);
  EXPECT_FALSE(ok);
  EXPECT_EQ(latx_string_utilities::trim(message), "The number of additional scattering factors is limited to  20 !!!");
}

TEST(Structure_Factor_Tables, ListingOfAReflectionList) {
  lru::Reflection_List_Type refs;
  lru::init_reflist(refs, 1);
  refs.Ref(1).h = {1, 0, 2};
  refs.Ref(1).mult = 4;
  refs.Ref(1).s = 0.25f;
  refs.Ref(1).f_calc = 12.5f;
  const std::string file = suite_testing::scratch_file("sf_listing.txt");
  runtime_units::open(21, file, {.status = "replace"});
  // "Nuc" in mixed case matches neither "NUC" nor "nuc", so the X-ray title is expected below.
  sf::Write_Structure_Factors(21, refs, "Nuc");
  runtime_units::close(21);
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  // Two blank lines, the title, its rule, a blank, the headings, another blank and one reflection
  // make 8.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  EXPECT_EQ(out[3], "    " + std::string(49, '='));
  // s = 0.25 gives d = 0.5 / 0.25 = 2, and 12.5 squared is 156.25, printed with three decimals
  // where the other reals have five.
  EXPECT_EQ(out[7],
            "   1   0   2    4       0.25000       2.00000      12.50000       0.00000       0.00000       0.00000"
            "       156.250       1");
}

}  // namespace
