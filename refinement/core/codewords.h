// Codewords of the control-file model: the real beside every refinable value
// that says whether it is refined and how, c = sign(m) (10 n + |m|) for the
// refined-parameter number n (0: fixed) and the multiplier m (|m| < 10).
// Values carrying the same number move together: a shift d of parameter n
// changes each of them by m d.
//
// Five families carry codewords, each as values, codes and parameter numbers
// of one shape: atoms (Atom_Par, Atom_Code, Atom_Lcode), phase parameters per
// pattern (Prof_*), global parameters per pattern (Glb_*), propagation
// vectors (PVK*) and magnetic-domain populations (Pop*, numbers held as
// reals). The code arrays are encoded (codewords, as in the control file) or
// decoded (multipliers, with the numbers in the Lcode arrays);
// Job_Options.Codes_Decoded tells which. Decoding an encoded model, encoding
// a decoded one, never the reverse.
//
// A parameter number above MaxPARAM is an error of the reader's error state
// (code 100 and two lines: the codeword and the limit).
#ifndef CODEWORDS_H
#define CODEWORDS_H

#include <optional>
#include <vector>

namespace codewords {

// The parameter number and multiplier of a codeword, in single precision;
// false (nothing set) when the number is beyond every limit (not finite).
bool Decode_Codeword(float code, int& number, float& multiplier);
// The codeword of a parameter number and a multiplier.
float Encode_Codeword(int number, float multiplier);

// Decodes every family into numbers and multipliers, seeds VALX with the
// values, zeroes the codes of patterns and phases out of use, of the last
// domain population and of a helically derived moment component, numbers
// automatically when Aut is set (or a pattern is switched off) and sets
// Codes_Decoded, Max_Lcode, Phase_Off and Aniso_Level.
void Codes_To_Parameters();
// The decoding part of Codes_To_Parameters alone (no automatic numbering,
// no bookkeeping); largest receives the largest parameter number met.
void Decode_All_Codes(int& largest);
// The largest parameter number of the encoded codewords of all families.
void Max_Code_Number(int& largest);
// The parameter numbers that the encoded codewords of all families carry, in
// ascending order, each once.
std::vector<int> Numbers_In_Use();
// Decodes the codes of the atoms offset+1 .. offset+nat of a phase (off:
// the phase is out of use, its codes are zeroed); largest is kept running;
// sets the phase's Aniso_Level.
void Decode_Atom_Codes(int phase, int nat, int offset, int& largest, bool off);
// The automatic numbering of the codes that ask for refinement without a
// number, with the numbers 1..top in use, closing up the holes; the limit
// lines and linear restraints follow the parameters that move. The codes at
// the places `kept` (see Unnumbered_Places) stay without a number.
void Auto_Number_Codes(int top, const std::vector<int>& kept = {});
// The decoded codes that ask for refinement without a parameter number,
// besides those at the places `kept`.
int Unnumbered_Codes(const std::vector<int>& kept = {});

// Rebuilds the codewords from numbers and multipliers; Codes_Decoded false.
// Without Aut a code without a number is dropped (0), unless keep_unnumbered
// is true: then, as with Aut, it keeps its multiplier as its codeword.
void Parameters_To_Codes(std::optional<bool> keep_unnumbered = std::nullopt);

// Marks of codes without a number. A control file that numbers its codes
// itself (Aut 0) may give a code as a multiplier alone, which its run leaves
// fixed. In the encoded state the parameter numbers are free: the control-
// file editor marks such codes there (the number Unnumbered_Mark), to tell
// them from the boxes ticked since, and a mark moves with its entry. A place
// counts the coded entries in the order of the automatic numbering.
inline constexpr int Unnumbered_Mark = -1;
// The places of the encoded codes that ask for refinement without a number:
// every one, or only the marked ones.
std::vector<int> Unnumbered_Places(bool marked_only);
// Marks the encoded codes at the places given.
void Mark_Places(const std::vector<int>& places);
// Drops the mark of the model's code at that address: the refinement it asks
// for is now the user's (a box ticked since), to be numbered. False when the
// address is no code of the model.
bool Unmark(const float& code);
// Marks the phases whose atoms (and further parameters of rigid-body and
// symmetry-mode phases) carry no refined parameter: bit 0 of NOATREF.
void Flag_Refined_Atoms();
// Drops the limit lines and the linear restraints that name a parameter
// number no encoded codeword carries (the parameter went with a deleted
// pattern or phase); a restraint goes whole. Encodes decoded codes first.
void Drop_Unheld_References();

}  // namespace codewords

#endif
