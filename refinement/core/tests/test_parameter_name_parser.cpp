// The parameter-name parser: names of every form read back, names it does not
// recognise, and the round trip over every name the builders make for a model
// with phases and patterns of every kind.
#include <gtest/gtest.h>

#include <string>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "parameter_names.h"
#include "run_dimensions.h"
#include "runtime_iostat.h"

namespace pn = parameter_names;
namespace lsu = latx_string_utilities;
using namespace control_model;

namespace {

pn::Param_Id parsed(const std::string& name, int* ierr_out = nullptr) {
  pn::Param_Id id;
  // The start value -99 is a code that no case expects, so a parser that left ierr unset would be
  // noticed.
  int ierr = -99;
  pn::Parse_Param_Name(name, id, ierr);
  if (ierr_out) *ierr_out = ierr;
  return id;
}

bool same(const pn::Param_Id& a, const pn::Param_Id& b) {
  // A name is read back correctly only if all six fields agree, including the zeros in those its
  // kind does not use.
  return a.kind == b.kind && a.slot == b.slot && a.atom == b.atom && a.vector == b.vector && a.phase == b.phase &&
         a.pattern == b.pattern;
}

std::string text(const pn::Param_Id& id) {
  return "kind " + std::to_string(id.kind) + " slot " + std::to_string(id.slot) + " atom " + std::to_string(id.atom) +
         " vector " + std::to_string(id.vector) + " phase " + std::to_string(id.phase) + " pattern " +
         std::to_string(id.pattern);
}

class Parameter_Name_Parser : public testing::Test {
 protected:
  void SetUp() override {
    // The model is global and outlives a test, so it is reset first; the settings below would be
    // lost if the reset came after them.
    control_defaults::Reset_Control_Defaults();
    Job_Options.Nph = 2;
    run_dimensions::NUM_PATT = 1;
    Phases(1).Nat = 1;
    lsu::assign_text(Atoms(1).Atom, "Fe1");
    // Atoms are numbered on through the phases: phase 1 owns atom 1, phase 2 owns atoms 2 and 3.
    // O1 is the beginning of O10, so matching by prefix would pick the wrong atom.
    Phases(2).Nat = 2;
    lsu::assign_text(Atoms(2).Atom, "O1");
    lsu::assign_text(Atoms(3).Atom, "O10");
    Phases(2).Furth = 2;
    // This must agree with Furth: the further parameters follow slot 97, so MyPar has slot 98 and
    // Other slot 99, the last.
    Phases(2).Last_Prof_Slot = 99;
    lsu::assign_text(Phases(2).Furth_Name(1), "MyPar");
    lsu::assign_text(Phases(2).Furth_Name(2), "Other");
  }
};

}  // namespace

TEST_F(Parameter_Name_Parser, NamesOfEveryForm) {
  struct Parse_Case {
    const char* name;
    pn::Param_Id id;
  };
  // The numbers are kind, slot, atom, vector, phase and pattern. Biso_O10_ph2 is kind 2 (atom),
  // slot 4, atom 3 in the numbering of the whole model, phase 2. Bck_12_pat1 is kind 1 (global)
  // with slot 14 + 12 = 26. Patterns 2 and 3 are accepted although NUM_PATT is 1, so the parser
  // does not hold the pattern to the number in use.
  const Parse_Case cases[] = {
      {"Rx_Fe1_ph1", {2, 6, 1, 0, 1, 0}},
      {"X_RGB_Fe1_ph1", {2, 12, 1, 0, 1, 0}},
      {"X_Fe1_ph1", {2, 1, 1, 0, 1, 0}},
      {"FF12_Fe1_ph1", {2, 30, 1, 0, 1, 0}},
      {"Biso_O10_ph2", {2, 4, 3, 0, 2, 0}},  // O1 is not O10
      {"Biso_O1_ph2", {2, 4, 2, 0, 2, 0}},
      {"Dtt1t_pat1", {1, 5, 0, 0, 0, 1}},
      {"Lambda_rat_pat2", {1, 13, 0, 0, 0, 2}},
      {"Bck_12_pat1", {1, 26, 0, 0, 0, 1}},
      {"Bck_0_pat3  ", {1, 14, 0, 0, 0, 3}},  // trailing blanks are allowed
      {"Scale10_ph1_pat1", {3, 23, 0, 0, 1, 1}},
      {"Beta0t_ph1_pat1", {3, 61, 0, 0, 1, 1}},
      {"Strain12_ph2_pat1", {3, 29, 0, 0, 2, 1}},
      {"D2_Shf4_ph1_pat1", {3, 67, 0, 0, 1, 1}},
      {"D4_Shf1_ph1_pat1", {3, 70, 0, 0, 1, 1}},
      {"PO_Frac_5_ph1_pat1", {3, 94, 0, 0, 1, 1}},
      {"Dom_x9_ph1_pat1", {3, 23, 0, 0, 1, 1}},
      {"Ky_3_ph2", {4, 2, 0, 3, 2, 0}},
      {"Other_ph2_pat1", {3, 99, 0, 0, 2, 1}},
      {"OTHER_ph2_pat1", {3, 99, 0, 0, 2, 1}},  // roots and further names in any case
  };
  for (const Parse_Case& c : cases) {
    int ierr = -99;
    const pn::Param_Id id = parsed(c.name, &ierr);
    EXPECT_EQ(ierr, 0) << c.name;
    EXPECT_TRUE(same(id, c.id)) << c.name << ": " << text(id);
  }
}

TEST_F(Parameter_Name_Parser, ReflectionsWithTheirOwnShape) {
  int ierr = 0;
  EXPECT_EQ(parsed("DUS1_ref1_ph1_pat1", &ierr).kind, 0);
  EXPECT_EQ(ierr, 1);  // the phase has no such reflections in the pattern
  Phase_Patterns(1, 1).Nsp_Ref = 3;
  // Slot 109: after the 97 ordinary slots come five for each of reflections 1 and 2, and DHLo is
  // the second of reflection 3.
  EXPECT_EQ(parsed("DHLo_ref3_ph1_pat1", &ierr).slot, 97 + 10 + 2);
  Phase_Patterns(2, 1).Nsp_Ref = 1;
  // Phase 2 ends its further parameters at slot 99, so its first reflection starts at 100, with
  // DHG2.
  EXPECT_EQ(parsed("DHG2_ref1_ph2_pat1", &ierr).slot, 100);  // after the two further parameters
}

TEST_F(Parameter_Name_Parser, NamesItDoesNotRecognise) {
  struct Bad_Case {
    const char* name;
    int ierr;
  };
  // Code 1 stands for a name that is not recognised. The last two cases fail while the number
  // after the marker is read: nothing follows "_ph", which gives the end-of-file code, and "x" is
  // no number, which gives 2. Bck_287 would be slot 14 + 287 = 301.
  const Bad_Case cases[] = {
      {"ky_3_ph2", 1},          // lower-case k: an atom name without a root
      {"X_Fe1_PH1", 1},         // the markers are lower case
      {"Pop_MagD_1_ph1", 1},    // magnetic-domain names
      {"Laue_Abs_0_pat1", 1},   // Laue global names
      {"GLB_unknown_pat2", 1},
      {"PAR_unknown_ph1_pat1", 1},
      {"X_Fe2_ph1", 1},         // no such atom in the phase
      {"X_O1_ph1", 1},          // O1 is in phase 2
      {"ScaleX_ph1_pat1", 1},   // a root with more after it
      {"Scale_ph17_pat1", 1},   // no phase 17
      {"Zero_pat81", 1},
      {"Shf22_ph1_pat1", 1},    // beyond the family
      {"Bck_287_pat1", 1},
      {"plain", 1},
      {"", 1},
      {"X_Fe1_ph", runtime_iostat::iostat_end},
      {"Zero_patx", 2},
  };
  for (const Bad_Case& c : cases) {
    int ierr = 0;
    const pn::Param_Id id = parsed(c.name, &ierr);
    EXPECT_EQ(ierr, c.ierr) << c.name;
    // A refused name leaves the default Param_Id, with no half-filled fields from the part that
    // did parse.
    EXPECT_TRUE(same(id, pn::Param_Id{})) << c.name;
  }
}

TEST_F(Parameter_Name_Parser, MphasNamesSlotEightOfAConicalPhase) {
  // The same name leads to two slots, so the parser has to look up Jbt of the phase in the model;
  // the text alone does not settle it.
  Phases(1).Jbt = 5;
  EXPECT_EQ(parsed("Mphas_Fe1_ph1").slot, 8);
  Phases(1).Jbt = 1;
  EXPECT_EQ(parsed("Mphas_Fe1_ph1").slot, 12);
}

// Every name of the global, atom, profile and propagation-vector kinds reads
// back as the place it was built for.
TEST_F(Parameter_Name_Parser, RoundTripOverEveryName) {
  // Phases of every atom-name column and patterns of every kind.
  struct Phase_Kind {
    int jbt, isy, hel, mods, n_domains;
  };
  // Row k - 1 describes phase k, so the number of rows must match the Nph set below and the loops
  // to 8.
  const Phase_Kind kinds[] = {{0, 0, 0, 0, 0},  {1, 0, 0, -1, 1}, {-1, 0, 0, 100, 0}, {5, 0, 0, 0, 0},
                              {4, 0, 0, 0, 0},  {10, -2, 0, 0, 0}, {1, 0, 2, 0, 0},   {-4, 0, 0, 101, 1}};
  Job_Options.Nph = 8;
  run_dimensions::NUM_PATT = 4;
  const int uni[] = {0, 1, 2, 0};
  for (int q = 1; q <= 4; ++q) Patterns(q).Uni = uni[q - 1];
  int atom = 0;
  for (int k = 1; k <= 8; ++k) {
    Phase_Type& ph = Phases(k);
    ph.Jbt = kinds[k - 1].jbt;
    ph.Isy = kinds[k - 1].isy;
    ph.Hel = kinds[k - 1].hel;
    ph.ModS = kinds[k - 1].mods;
    ph.N_Domains = kinds[k - 1].n_domains;
    ph.Nat = 2;
    ph.Nvk = 2;
    ph.Furth = k % 3;
    // Kept in step with Furth: phase 5 has 5 % 3 = 2 further names and ends at slot 99, phase 3
    // has none and ends at 97.
    ph.Last_Prof_Slot = 97 + ph.Furth;
    for (int j = 1; j <= ph.Furth; ++j) lsu::assign_text(ph.Furth_Name(j), "TLS" + std::to_string(j) + "_k");
    // Phase 1 gets Fe1 and Fe11, one the beginning of the other, which tests that the whole atom
    // name is matched.
    for (int i = 1; i <= 2; ++i) lsu::assign_text(Atoms(++atom).Atom, (i == 1 ? "Fe" : "Fe1") + std::to_string(k));
    for (int q = 1; q <= 4; ++q) {
      Phase_Patterns(k, q).Irf = q == 4 || k == 8 ? 4 : 0;
      // The sum k + q runs from 2 to 12, so Npr takes each value from 5 to 12 somewhere: phase 1
      // with pattern 1 gives 7, phase 8 with pattern 4 gives 9.
      Phase_Patterns(k, q).Npr = 5 + (k + q) % 8;
      Phase_Patterns(k, q).Nsp_Ref = k % 2 ? 3 : 0;
    }
  }
  int checked = 0;
  const auto round_trip = [&](const std::string& name, const pn::Param_Id& id) {
    // An empty name means that the builder has none for this slot here; it is skipped and not
    // counted.
    if (name.empty()) return;
    int ierr = 0;
    const pn::Param_Id back = parsed(name, &ierr);
    EXPECT_EQ(ierr, 0) << name;
    // If two slots of a phase and pattern shared a name, one of them would fail here, since a name
    // parses to one place only.
    EXPECT_TRUE(same(back, id)) << name << ": " << text(back) << " for " << text(id);
    ++checked;
  };
  std::string name(40, ' ');
  // The count starts again so that it gives each atom the number it had when the names were
  // assigned above.
  atom = 0;
  for (int k = 1; k <= 8; ++k) {
    for (int i = 1; i <= Phases(k).Nat; ++i) {
      ++atom;
      for (int s = 1; s <= Atom_Slots; ++s) {
        pn::Atom_Param_Name(atom, s, k, name);
        round_trip(lsu::trim(name), {pn::Atom_Kind, s, atom, 0, k, 0});
      }
    }
    for (int v = 1; v <= Phases(k).Nvk; ++v)
      for (int c = 1; c <= 3; ++c) {
        pn::Kvector_Param_Name(k, v, c, name);
        round_trip(lsu::trim(name), {pn::Kvector_Kind, c, 0, v, k, 0});
      }
    for (int q = 1; q <= 4; ++q)
      for (int s = 1; s <= Prof_Slots; ++s) {
        // The builders differ in the order of their arguments: phase, slot, pattern here, but
        // atom, slot, phase for atoms and slot, pattern for globals. All are integers, so a swap
        // would compile.
        pn::Profile_Param_Name(k, s, q, name);
        round_trip(lsu::trim(name), {pn::Profile_Kind, s, 0, 0, k, q});
      }
  }
  for (int q = 1; q <= 4; ++q)
    for (int s = 1; s <= Glb_Slots; ++s) {
      pn::Global_Param_Name(s, q, name);
      round_trip(lsu::trim(name), {pn::Global_Kind, s, 0, 0, 0, q});
    }
  // Since empty names are skipped, builders that returned nothing would pass each check above. The
  // bound is 1024 + 3200 + 1200 = 5424 names, and more than that must have been parsed.
  EXPECT_GT(checked, 8 * 2 * 64 + 8 * 4 * 100 + 4 * 300);
}
