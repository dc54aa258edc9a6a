// Symbolic names of the refinable parameters of the control-file model, and
// the parser that reads such a name back.
//
// A name is a root, the identifying numbers and a suffix, run together, the
// numbers in as many digits as they need: atom parameters Biso_O1_ph2 (slot
// roots by phase kind; slots 19 to 64 FF1_ to FF46_), propagation-vector
// components Ky_2_ph1, magnetic-domain populations Pop_MagD_3_ph1 and
// Pop_Chir_MagD_3_ph1, phase parameters of a pattern Cell_A_ph1_pat2 (roots
// by pattern kind; from slot 98 the phase's further parameters, then five
// slots for each reflection with its own shape: DHG2_ref1 ... DYG2_ref1),
// global parameters of a pattern Zero_pat1, Bck_12_pat1 (Laue patterns:
// Laue_DEff_, Laue_Abs_, Laue_flux_). A builder stores its name into the
// caller's text with the width that text has, blank-padded or cut.
//
// The parser reads global, atom, profile and propagation-vector names back;
// magnetic-domain names, Laue global names and the "unknown" names are not
// recognised. A name is recognised only as a whole: its root, its numbers, the
// label of an atom of the phase or the name of a further parameter, and its
// markers ("_ph", "_pat", lower case) must fill it exactly.
#ifndef PARAMETER_NAMES_H
#define PARAMETER_NAMES_H

#include <string>
#include <string_view>

namespace parameter_names {

// What a parameter name names.
struct Param_Id {
  int kind = 0;     // 1 global, 2 atom, 3 profile, 4 propagation-vector component; 0 not recognised
  int slot = 0;     // global 1..300, atom 1..64, profile 1..1800, component 1..3
  int atom = 0;     // atom number through all phases (kind 2)
  int vector = 0;   // propagation vector (kind 4)
  int phase = 0;    // kinds 2, 3 and 4
  int pattern = 0;  // kinds 1 and 3
};

inline constexpr int Global_Kind = 1, Atom_Kind = 2, Profile_Kind = 3, Kvector_Kind = 4;

// Fills NAMPAR(1..npar) with the name of the first place of the model, in the
// walk order, that carries each parameter number.
void Set_Param_Names(int npar);

// Name of slot 1..64 of an atom (numbered through all phases) of the phase.
void Atom_Param_Name(int atom, int slot, int phase, std::string& name);
// Name of component 1..3 of a propagation vector of the phase.
void Kvector_Param_Name(int phase, int vector, int component, std::string& name);
// Name of the population (kind 1) or chiral population (kind 2) of a domain of the phase.
void Domain_Param_Name(int phase, int kind, int domain, std::string& name);
// Name of profile slot 1..1800 of the phase in the pattern.
void Profile_Param_Name(int phase, int slot, int pattern, std::string& name);
// Name of global slot 1..300 of the pattern.
void Global_Param_Name(int slot, int pattern, std::string& name);
// The write format of a Laue name, by the widths of its number and pattern: "(a,i2,a,i1)".
void Laue_Name_Format(int number, int pattern, std::string& format);

// Reads a name back: ierr 0 and its Param_Id, or ierr 1 (no known form) or the
// read status of a number that cannot be read, with Param_Id all 0.
void Parse_Param_Name(std::string_view name, Param_Id& id, int& ierr);

}  // namespace parameter_names

#endif
