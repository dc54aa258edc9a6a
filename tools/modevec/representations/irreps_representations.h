// The representations of G_k as the input gives them and as the listing shows
// them.
//
// Given irreps: a LITTLE_GROUP block (the operators of G_k and the matrices of
// its irreps) or a FULL_GROUP_IR block (the operators of the whole space group
// and its physically irreducible representations) fills the same records as
// the computed path. Block layout, positions counted from the first non-blank
// character of each line:
//   header      LITTLE_GROUP or FULL_GROUP_IR, then from column 14: the number
//               of operators, the number of irreps and the dimension of each
//               (a negative dimension announces a line of phases after each
//               matrix line of that irrep);
//   per operator: a line with the operator (x,y,z form) from column 10, then
//               per irrep a line with the d x d moduli from column 10, row
//               after row (signed values when no phase line follows), and,
//               when the dimension was negative, a line of phases in turns.
//
// Symbolic listing: every operator brought to its standard form (translation
// in [0,1)) with the matrices multiplied by the phase factor exp(2 pi i k.s)
// that the change of translation s requires, listed in numeric form, as a
// table of symbols with Seitz symbols, and with the list of the phase
// constants; the determinants and characters stored for the later steps.
#ifndef IRREPS_REPRESENTATIONS_H
#define IRREPS_REPRESENTATIONS_H

#include <string>
#include <string_view>
#include <vector>

#include "latx_math_3d.h"

namespace irreps_representations {

// Reads the block whose header is lines[header - 1] (lines as the reader
// holds them, left-adjusted) into the little-group and irreps records; an
// unreadable header, operator or matrix line, or numbers beyond the records,
// stop the run with a message.
void Read_Irreps_Block(const std::vector<std::string>& lines, int header);

// At the KVEC line of an input that gives its irreps: sets the space group
// from symbol (or, without one, from the generator list of the GEN line),
// lists it with its generators, the k-vector and the block as given.
void Given_Group_Irreps(int unit, const latx_math_3d::vec3<float>& kvec, std::string_view label,
                        std::string_view symbol, const std::vector<std::string>& lines, int nlines);

// Standard form of the operators, phase correction and listing of the irreps;
// Det_Rot and the characters for the later steps.
void Write_Irreps_Symbolic();

// The Seitz symbol (15 characters, "{2_00z|00p}") and the international symbol
// (40 characters) of an operator text (30) with its Kovalev text (30).
void Seitz_Symbol(std::string_view op_text, std::string_view kov, std::string& seitz, std::string& intl);

}  // namespace irreps_representations

#endif
