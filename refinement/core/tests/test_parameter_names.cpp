// Parameter names: the roots by phase and pattern kind, the numbered families,
// the further and per-reflection names, and the walk that names the refined
// parameters after the first place that carries each number.
#include <gtest/gtest.h>

#include <string>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "parameter_names.h"
#include "run_dimensions.h"
#include "work_arrays.h"

namespace pn = parameter_names;
namespace wa = work_arrays;
namespace lsu = latx_string_utilities;
using namespace control_model;

namespace {

// A name built into a text wide enough to hold it.
template <class Build>
std::string name_of(Build build) {
  // The '#' fill makes a gap visible: a builder that wrote its name without blanking the rest
  // would leave '#' behind, which the trim keeps, and the comparison would fail.
  std::string name(40, '#');
  build(name);
  return lsu::trim(name);
}

// The atom number counts through the atoms of all phases, not within one. The argument order also
// differs from profile_name, which takes the phase first.
std::string atom_name(int atom, int slot, int phase) {
  return name_of([&](std::string& n) { pn::Atom_Param_Name(atom, slot, phase, n); });
}
std::string profile_name(int phase, int slot, int pattern) {
  return name_of([&](std::string& n) { pn::Profile_Param_Name(phase, slot, pattern, n); });
}
std::string global_name(int slot, int pattern) {
  return name_of([&](std::string& n) { pn::Global_Param_Name(slot, pattern, n); });
}

// Starts each test from the same small model of one pattern and one phase with the single atom
// Fe1. The model and the dimensions are global, so a test that needs more raises the counts
// itself.
class Parameter_Names : public testing::Test {
 protected:
  void SetUp() override {
    // The reset goes before the assignments below, which build on the defaults; run after them it
    // could undo them.
    control_defaults::Reset_Control_Defaults();
    run_dimensions::NUM_PATT = 1;
    Job_Options.Nph = 1;
    Phases(1).Nat = 1;
    lsu::assign_text(Atoms(1).Atom, "Fe1");
  }
  void TearDown() override {
    wa::Deallocate_Work_Arrays();
    run_dimensions::NUM_PATT = 1;
  }
  static void allocate(int parameters) {
    // The limits are set before the allocation, which takes its sizes from them. Just the
    // parameter count matters for names, so the other dimensions stay at 1.
    run_dimensions::MaxPOINT = run_dimensions::MaxREFLX = run_dimensions::MaxOVERL = 1;
    run_dimensions::MaxPARAM = parameters;
    wa::Allocate_Work_Arrays();
  }
  static std::string nampar(int n) { return lsu::trim(wa::NAMPAR(n)); }
};

}  // namespace

TEST_F(Parameter_Names, AtomRootsByPhaseKind) {
  struct Atom_Case {
    int isy, hel, jbt, slot;
    const char* name;
  };
  // One slot can have several names, chosen by the phase flags: slot 6 with Hel 2 and Jbt 1 is C1
  // for Isy -2 but Mr for Isy 0. The FF family is numbered slot - 18, so slot 30 gives FF12 and
  // slot 64 gives FF46. Slot 0 gives an empty text without a suffix.
  const Atom_Case cases[] = {
      {0, 0, 0, 1, "X_Fe1_ph1"},       {0, 0, 0, 4, "Biso_Fe1_ph1"},   {0, 0, 0, 5, "Occ_Fe1_ph1"},
      {-2, 2, 1, 6, "C1_Fe1_ph1"},     {0, 2, 1, 6, "Mr_Fe1_ph1"},     {0, 2, 1, 10, "HThet_Fe1_ph1"},
      {0, 2, 1, 11, "Iz_Fe1_ph1"},     {0, 0, 10, 8, "Rz_Fe1_ph1"},    {0, 0, -10, 9, "Imon_Fe1_ph1"},
      {0, 0, -1, 11, "IThet_Fe1_ph1"}, {0, 0, 5, 8, "Mphas_Fe1_ph1"},  {0, 0, 5, 9, "PhCon_Fe1_ph1"},
      {0, 0, 5, 10, "ThCon_Fe1_ph1"},  {0, 0, 0, 7, "ThRGB_Fe1_ph1"},  {0, 0, 4, 9, "Dm_In_Fe1_ph1"},
      {-2, 0, 1, 12, "Mphas_Fe1_ph1"}, {-2, 0, 5, 12, "X_RGB_Fe1_ph1"}, {-2, 0, 0, 14, "C8_Fe1_ph1"},
      {0, 0, -4, 15, "ChRGB_Fe1_ph1"}, {0, 0, 1, 13, "bet11_Fe1_ph1"}, {-2, 0, 0, 17, "bet13_Fe1_ph1"},
      {0, 0, 0, 19, "FF1_Fe1_ph1"},    {0, 0, 0, 30, "FF12_Fe1_ph1"},  {0, 0, 0, 64, "FF46_Fe1_ph1"},
      {0, 0, 0, 0, ""},
  };
  for (const Atom_Case& c : cases) {
    // All three flags are set on every pass, so no case inherits a value from the one before.
    Phases(1).Isy = c.isy;
    Phases(1).Hel = c.hel;
    Phases(1).Jbt = c.jbt;
    EXPECT_EQ(atom_name(1, c.slot, 1), c.name) << "slot " << c.slot << " Jbt " << c.jbt;
  }
  // Phase 1 holds one atom and the phases between have none, so the atom of phase 16 is number 2
  // of the whole list.
  Phases(16).Nat = 1;
  lsu::assign_text(Atoms(2).Atom, "O");
  EXPECT_EQ(atom_name(2, 4, 16), "Biso_O_ph16");
}

TEST_F(Parameter_Names, ProfileRootsByPatternKind) {
  struct Profile_Case {
    int irf, domains, uni, npr, slot;
    const char* root;  // without the suffix; empty for no name
  };
  // The Dom_x numbers run on across slots that are not adjacent: slot 5 is Dom_x4, slot 12 is
  // Dom_x5, and from slot 23 the number is slot - 14, so slot 33 is Dom_x19. At slot 35 Uni 1 wins
  // over Irf 4: the pair gives Beta0, while Irf 4 alone gives x-Lamb1_2 and neither gives Asym2.
  const Profile_Case cases[] = {
      {4, 0, 0, 7, 1, "Scale1"},   {4, 1, 0, 7, 1, "Scale"},    {0, 0, 1, 7, 1, "Scale"},
      {4, 0, 0, 7, 5, "Scale5"},   {4, 1, 0, 7, 5, "Dom_x4"},   {0, 0, 1, 7, 3, "Sig-2"},
      {0, 0, 0, 11, 4, "V-left"},  {0, 0, 0, 7, 5, "W-Cagl"},   {0, 0, 10, 11, 3, ""},
      {4, 1, 1, 7, 9, "Cell_D"},   {4, 1, 0, 7, 12, "Dom_x5"},  {0, 0, 1, 7, 14, "Alpha0"},
      {0, 0, 2, 7, 14, "Asym1"},   {0, 0, 0, 11, 15, "X-left"}, {0, 0, 10, 7, 16, ""},
      {0, 0, 0, 12, 17, "EtaPV"},  {0, 0, 0, 6, 17, "MPears"},  {0, 0, 0, 7, 17, ""},
      {0, 0, 1, 7, 17, "ExtTOF"},  {4, 0, 0, 7, 19, "Ext7"},    {4, 0, 0, 7, 20, "Scale7"},
      {4, 1, 0, 7, 23, "Dom_x9"},  {4, 1, 0, 7, 24, "Dom_x10"}, {0, 0, 0, 7, 32, "Strain15"},
      {4, 1, 0, 7, 33, "Dom_x19"}, {0, 0, 1, 7, 34, "Z1"},      {4, 0, 1, 7, 35, "Beta0"},
      {4, 0, 0, 7, 35, "x-Lamb1_2"}, {0, 0, 0, 7, 35, "Asym2"}, {4, 0, 0, 7, 39, "Chir_frac"},
      {4, 0, 0, 7, 40, ""},        {0, 0, 0, 7, 40, "Shift3"},  {4, 0, 0, 7, 41, "SL_asym"},
      {0, 0, 10, 12, 42, "DL_asym"}, {0, 0, 0, 5, 42, "Shp2"},  {0, 0, 1, 7, 49, "LStr"},
      {0, 0, 0, 7, 51, "L-Size"},  {0, 0, 0, 7, 52, "Size2"},   {0, 0, 0, 7, 59, "Size9"},
      {0, 0, 1, 7, 63, "Beta1t"},  {0, 0, 0, 7, 85, "PO_MDol_1"}, {0, 0, 0, 7, 94, "PO_Frac_5"},
      {0, 0, 0, 7, 95, "phZero"},  {0, 0, 0, 7, 97, "phSySin"},
  };
  for (const Profile_Case& c : cases) {
    Phase_Patterns(1, 1).Irf = c.irf;
    Phase_Patterns(1, 1).Npr = c.npr;
    Phases(1).N_Domains = c.domains;
    Patterns(1).Uni = c.uni;
    // An empty root expects an entirely empty text, not a bare suffix.
    EXPECT_EQ(profile_name(1, c.slot, 1), *c.root ? std::string(c.root) + "_ph1_pat1" : "")
        << "slot " << c.slot << " Irf " << c.irf << " Uni " << c.uni;
  }
  EXPECT_EQ(profile_name(10, 6, 12), "Cell_A_ph10_pat12");
  // An unknown profile slot still gets a name with its suffix, unlike atom slot 0.
  EXPECT_EQ(profile_name(1, 0, 1), "PAR_unknown_ph1_pat1");
}

TEST_F(Parameter_Names, ShiftModelsAndFurtherParameters) {
  // With ModS 100 the count restarts at slot 70, which is D4_Shf1 right after D2_Shf6. With ModS
  // -1 it runs on as slot - 63, so slot 70 is Shf7.
  Phases(1).ModS = 100;
  EXPECT_EQ(profile_name(1, 69, 1), "D2_Shf6_ph1_pat1");
  EXPECT_EQ(profile_name(1, 70, 1), "D4_Shf1_ph1_pat1");
  Phases(1).ModS = -1;
  EXPECT_EQ(profile_name(1, 69, 1), "Shf6_ph1_pat1");
  EXPECT_EQ(profile_name(1, 70, 1), "Shf7_ph1_pat1");
  EXPECT_EQ(profile_name(1, 98, 1), "");  // no further parameters, no special reflections

  // The two further parameters take slots 98 and 99, so Last_Prof_Slot must be 99 for the
  // reflection names to begin at 100.
  Phases(1).Furth = 2;
  Phases(1).Last_Prof_Slot = 99;
  lsu::assign_text(Phases(1).Furth_Name(1), "MyPar");
  lsu::assign_text(Phases(1).Furth_Name(2), "Other");
  Phase_Patterns(1, 1).Nsp_Ref = 1;
  // Each reflection takes five slots: 100 to 104 belong to ref1 and 105 opens ref2. The number
  // comes from the slot alone; Nsp_Ref is 1 here and does not cap it.
  const char* expected[] = {"MyPar", "Other", "DHG2_ref1", "DHLo_ref1", "Shft_ref1", "DUS1_ref1", "DYG2_ref1",
                            "DHG2_ref2"};
  for (int slot = 98; slot <= 105; ++slot)
    EXPECT_EQ(profile_name(1, slot, 1), std::string(expected[slot - 98]) + "_ph1_pat1");
}

TEST_F(Parameter_Names, GlobalNames) {
  EXPECT_EQ(global_name(2, 1), "SyCos_pat1");
  EXPECT_EQ(global_name(9, 1), "Lambda_pat1");
  // Background names count from 0 as slot - 14, so slot 300 is Bck_286.
  EXPECT_EQ(global_name(14, 1), "Bck_0_pat1");
  EXPECT_EQ(global_name(300, 1), "Bck_286_pat1");
  EXPECT_EQ(global_name(0, 2), "GLB_unknown_pat2");
  Patterns(2).Uni = 1;
  EXPECT_EQ(global_name(3, 2), "Dtt2_pat2");
  EXPECT_EQ(global_name(9, 2), "TOF_2Theta_pat2");
  Patterns(1).Uni = 10;
  EXPECT_EQ(global_name(3, 1), "Laue_DEff_3_pat1");
  EXPECT_EQ(global_name(12, 1), "Laue_Abs_0_pat1");
  // In a pattern with Uni 10 the flux names start at slot 40, so slot 300, Bck_286 above, becomes
  // Laue_flux_260.
  EXPECT_EQ(global_name(40, 1), "Laue_flux_0_pat1");
  EXPECT_EQ(global_name(300, 1), "Laue_flux_260_pat1");
  EXPECT_EQ(global_name(0, 1), "");
  EXPECT_EQ(profile_name(1, 3, 1), "");
  std::string format(12, ' ');
  // The field widths follow the digits of the two numbers: 260 needs i3 and pattern 12 needs i2.
  pn::Laue_Name_Format(260, 12, format);
  EXPECT_EQ(lsu::trim(format), "(a,i3,a,i2)");
}

TEST_F(Parameter_Names, VectorAndDomainNames) {
  EXPECT_EQ(name_of([](std::string& n) { pn::Kvector_Param_Name(1, 2, 2, n); }), "Ky_2_ph1");
  // The third argument picks the component, 1 to 3; beyond that the name keeps the vector number,
  // here 2.
  EXPECT_EQ(name_of([](std::string& n) { pn::Kvector_Param_Name(1, 2, 4, n); }), "PVK_unknown2_ph1");
  EXPECT_EQ(name_of([](std::string& n) { pn::Domain_Param_Name(1, 2, 3, n); }), "Pop_Chir_MagD_3_ph1");
  EXPECT_EQ(name_of([](std::string& n) { pn::Domain_Param_Name(2, 1, 1, n); }), "Pop_MagD_1_ph2");
  EXPECT_EQ(name_of([](std::string& n) { pn::Domain_Param_Name(2, 3, 1, n); }), "PMagD_unknown1_ph2");
  // The finished name has 21 characters, one more than this text, so the builder has to resize it.
  // It is compared untrimmed to show the exact length.
  std::string name(20, ' ');
  pn::Domain_Param_Name(10, 2, 12, name);
  EXPECT_EQ(name, "Pop_Chir_MagD_12_ph10");  // as long as it needs, whatever the caller's text held
}

TEST_F(Parameter_Names, TheFirstPlaceOfTheWalkNamesAParameter) {
  allocate(30);
  Job_Options.Nph = 2;
  run_dimensions::NUM_PATT = 2;
  Phases(1).Nat = 2;
  lsu::assign_text(Atoms(2).Atom, "O1");
  Phases(2).Nat = 1;
  lsu::assign_text(Atoms(3).Atom, "S");
  // Makes the walk take its numbers from the Lcode fields; the next test covers the codewords.
  Job_Options.Codes_Decoded = true;
  Atoms(2).Atom_Lcode(1) = 7;  // X of O1 and of S constrained together
  Atoms(3).Atom_Lcode(1) = 7;
  Atoms(3).Atom_Lcode(4) = 8;  // an atom parameter before a profile one
  // Parameter 8 is also carried by the atom of phase 2, and that name wins although this place is
  // in phase 1: the atoms of all phases are walked before any profile parameter.
  Phase_Patterns(1, 2).Prof_Lcode(1) = 8;
  Phase_Patterns(2, 1).Prof_Lcode(6) = 9;  // a profile parameter before a global one
  Patterns(1).Glb_Lcode(1) = 9;
  Patterns(2).Glb_Lcode(1) = 10;
  Phases(2).Nvk = 1;
  Phases(2).PVK_Lcode(1, 3) = 11;
  Phases(2).Dom_Set = 2;
  Mag_Domains(2).N_Dom = 2;
  Mag_Domains(2).Pop_Lcode(2, 2) = 12.0f;
  Patterns(2).Glb_Lcode(5) = 31;  // beyond npar: passed over
  // Filled beforehand to show that the walk leaves the name of an unused number alone instead of
  // blanking it.
  lsu::assign_text(wa::NAMPAR(13), "kept");
  pn::Set_Param_Names(30);
  EXPECT_EQ(nampar(7), "X_O1_ph1");
  EXPECT_EQ(nampar(8), "Biso_S_ph2");
  EXPECT_EQ(nampar(9), "Cell_A_ph2_pat1");
  EXPECT_EQ(nampar(10), "Zero_pat2");
  EXPECT_EQ(nampar(11), "Kz_1_ph2");
  EXPECT_EQ(nampar(12), "Pop_Chir_MagD_2_ph2");
  EXPECT_EQ(nampar(13), "kept");  // no place carries 13
  EXPECT_EQ(nampar(1), "");
}

TEST_F(Parameter_Names, NumbersFromTheCodewords) {
  allocate(10);
  Job_Options.Codes_Decoded = false;
  // The parameter number is the whole tens of the absolute codeword: 31.0 gives 3 and -52.5 gives
  // 5. The sign and the remainder play no part in the name.
  Atoms(1).Atom_Code(1) = 31.0f;
  Atoms(1).Atom_Code(2) = -52.5f;
  // A zero codeword refines nothing. Had the Lcode below been read instead, parameter 1 would have
  // got a name.
  Atoms(1).Atom_Code(3) = 0.0f;
  Atoms(1).Atom_Lcode(3) = 1;  // not current: ignored
  pn::Set_Param_Names(10);
  EXPECT_EQ(nampar(3), "X_Fe1_ph1");
  EXPECT_EQ(nampar(5), "Y_Fe1_ph1");
  EXPECT_EQ(nampar(1), "");
}
