// The calculator's structure factors (the library module) and the refinement
// program's agree on PbSO4, for neutrons and for X-rays, reflection by
// reflection over a generated list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "crystal_structure_factors.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "latx_structure_factors.h"
#include "sf_test_support.h"

namespace {

using namespace sf_test;
namespace csf = crystal_structure_factors;
namespace lsf = latx_structure_factors;
namespace lru = latx_reflections_utilities;
namespace lcs = latx_crystallographic_symmetry;

const float Biso = static_cast<float>(8.0 * std::numbers::pi * std::numbers::pi * 0.010);

struct Site {
  const char* label;
  const char* element;
  vec3<float> x;
  float occupancy;  // the site's multiplicity over that of the general position
};
const Site PbSO4[] = {{"Pb", "Pb", {0.1882f, 0.25f, 0.167f}, 0.5f},
                      {"S", "S", {0.063f, 0.25f, 0.686f}, 0.5f},
                      {"O1", "O", {-0.095f, 0.25f, 0.600f}, 0.5f},
                      {"O2", "O", {0.181f, 0.25f, 0.543f}, 0.5f},
                      {"O3", "O", {0.085f, 0.026f, 0.806f}, 1.0f}};

class Both_Structure_Factors : public Structure_Factor_Test {
 protected:
  void SetUp() override {
    Structure_Factor_Test::SetUp();
    // The refinement program's model: pattern 1 neutrons, pattern 2 X-rays.
    set_phase(1, "P n m a", {8.48f, 5.398f, 6.958f}, {90.0f, 90.0f, 90.0f});
    for (const Site& s : PbSO4) add_atom(1, s.label, s.element, s.x, Biso, s.occupancy);
    cm::Phase_Patterns(1, 1).Jtyp = 1;
    cm::Phase_Patterns(1, 2).Jtyp = 0;
    ss::Set_Scattering_Factors(1, 1, cm::Phases(1).Nat, 0, 0, 1);
    cm::Patterns(2).Nsc = 3;
    int species = 0;
    for (const char* element : {"Pb", "S", "O"}) {
      ++species;
      latx_string_utilities::assign_text(ss::SPE_SYMB(species, 2), element);
      ss::SPE_KIND(species, 2) = 2;
      ss::SPE_DFP(species, 2) = 0.0f;
      ss::SPE_DFPP(species, 2) = 0.0f;
      ss::Lookup_Xray_Coeffs(species, 2);
    }
    ss::Set_Scattering_Factors(2, 1, cm::Phases(1).Nat, 3, 3, 0);

    // The library's records of the same structure.
    lcs::Set_SpaceGroup("P n m a", group);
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
      a.x = s.x;
      a.occ = s.occupancy;
      a.biso = Biso;
    }
    // Every unique reflection up to sin(theta)/lambda = 0.6.
    lru::hkl_uni_refllist(cell, group, true, 0.0f, 0.6f, "s", 2000, refs);
    ASSERT_GT(refs.nref, 300);
  }

  // |F| of the refinement program for reflection i on pattern p.
  double refinement_f(int p, int i) {
    const cm::Phase_Type& ph = cm::Phases(1);
    const vec3<int>& hi = refs.Ref(i).h;
    const vec3<float> h{static_cast<float>(hi[0]), static_cast<float>(hi[1]), static_cast<float>(hi[2])};
    float F2 = 0.0f;
    csf::Crystal_Structure_Factor(p, i, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, ss_of(1, h), F2);
    return std::sqrt(static_cast<double>(F2));
  }

  // |F| agree to 1e-5 relative; the weakest reflections to 1e-5 of a
  // hundredth of the strongest, since both sum in single-precision inputs.
  void compare(int p, const char* mode) {
    std::vector<double> lib(static_cast<std::size_t>(refs.nref) + 1), own(lib.size());
    double strongest = 0.0;
    for (int i = 1; i <= refs.nref; ++i) {
      lib[static_cast<std::size_t>(i)] = std::abs(static_cast<double>(refs.Ref(i).f_calc));
      own[static_cast<std::size_t>(i)] = refinement_f(p, i);
      strongest = std::max(strongest, lib[static_cast<std::size_t>(i)]);
    }
    int compared = 0;
    for (int i = 1; i <= refs.nref; ++i) {
      const double f = lib[static_cast<std::size_t>(i)];
      EXPECT_NEAR(own[static_cast<std::size_t>(i)], f, 1e-5 * std::max(f, 0.01 * strongest))
          << mode << " " << refs.Ref(i).h[0] << " " << refs.Ref(i).h[1] << " " << refs.Ref(i).h[2];
      ++compared;
    }
    EXPECT_EQ(compared, refs.nref);
  }

  lcs::Space_Group_Type group;
  latx_crystal_metrics::Cell_Type cell;
  latx_atoms::Atom_List_Type atoms;
  lru::Reflection_List_Type refs;
};

TEST_F(Both_Structure_Factors, NeutronAndXrayAmplitudesOfPbSO4Agree) {
  lsf::Setup_Structure_Factors(refs, atoms, group, "NUC");
  ASSERT_FALSE(lsf::sf_error) << lsf::sf_error_text;
  lsf::Calc_Structure_Factors(atoms, group, refs, "NUC");
  compare(1, "neutrons");

  lsf::Setup_Structure_Factors(refs, atoms, group);
  ASSERT_FALSE(lsf::sf_error) << lsf::sf_error_text;
  lsf::Calc_Structure_Factors(atoms, group, refs);
  compare(2, "X-rays");
}

}  // namespace
