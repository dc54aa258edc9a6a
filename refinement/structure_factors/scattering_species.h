// The chemical species of every pattern and their scattering factors: the
// per-pattern species list that every structure-factor routine reads, the
// set-up that fills it from the library's scattering tables once per run,
// the access to tabulated form factors, the lookup of internal X-ray
// coefficients for user species, and two groups of helpers that no routine
// of the run calls (a fit of form-factor coefficients to tabulated values,
// and the gathering, setting and locating of a phase's refined parameters).
//
// The species list of pattern p is held in the pattern's scattering-factor
// tables of the control-file model (Patterns(p).Sf_*), entries 1..NSPEC(p):
// the control-file reader fills the user's factors as entries 1..|Nsc(p)|,
// Set_Scattering_Factors appends the species of the atoms. The accessors
// below give those tables their names as the structure factors use them:
//   SPE_SYMB(s,p)   4-character symbol, compared as a whole word
//   SPE_FF(i,s,p)   the 60-slot species record:
//                   analytic X-ray or electron species: 1 a1, 2 b1, 3 a2, 4 b2,
//                   5 a3, 6 b3, 7 a4, 8 b4, 9 c, 10 f(0), 11 Z; the form factor
//                   is fx(s) = sum a(i) exp(-b(i) s^2) + c, s = sin(theta)/lambda,
//                   and the electron factor fe(s) = 0.023934 (Z - fx(s))/s^2;
//                   user table (Nsc < 0): values at the abscissae SPE_SVAL;
//                   magnetic species: 1-7 <j0> (A, a, B, b, C, c, D), 8-14 <j2>,
//                   15-21 <j4>, 22-28 <j6> (the last three for MPOL only)
//   SPE_SVAL(i,s,p) abscissae of a user table: 2000 sin(theta)/lambda, increasing
//   SPE_NFF(s,p)    points of the user table (0: none)
//   SPE_KIND(s,p)   kind of a user factor: 0, 1, or 2 (coefficients from the
//                   internal X-ray table by symbol)
//   SPE_DFP(s,p)    f' (X-rays), coherent scattering length (neutrons, 10^-12 cm)
//   SPE_DFPP(s,p)   f'' (X-rays), imaginary scattering length (neutrons)
//   ATOM_SPE(g,p)   species of atom g in pattern p (g = 1..NATS); negative:
//                   the atom's symbol names an object or form-factor model and
//                   -ATOM_SPE is the species of the element its label names.
//                   Row NATS + g: the magnetic species of atom g, negative for a
//                   refinable magnetic form factor (MPOL)
//   SPE_ENTRY_S(k,p), SPE_ENTRY_F(k,p)  tabulated (s, f) entries of the user
//                   factors of a pattern with Nsc > 0, the input of the fit
//
// Failures of the set-up and of the lookup end the program through
// Stop_Warning after a line in the run listing (unit 7) and a message line.
// Everything runs in one thread; the fit keeps its points as module state.
#ifndef SCATTERING_SPECIES_H
#define SCATTERING_SPECIES_H

#include <string>
#include <string_view>

#include "control_model.h"
#include "latx_bounded_array.h"
#include "run_dimensions.h"

namespace scattering_species {

inline constexpr int N_SPE = 16;   // species per pattern
inline constexpr int N_FORM = 60;  // slots of a species record
inline constexpr int Listing_Unit = 7;  // the run listing (.out)

// The symbols that name a scattering object or a form-factor model instead of
// a chemical species, keys 1..15 in this order: 1-8 objects, 9 MPOL, 10-15
// the orbital form-factor models.
inline constexpr std::string_view Keyword_Table = "SPHSPARAELLICYLISASHTORESPHEANOMMPOLDIPOQUADHXAPOCTUDISPMULT";

// ------------------------------------------------------------- species tables

inline int& NSPEC(int p) { return control_model::Patterns(p).NSPEC; }
inline std::string& SPE_SYMB(int s, int p) { return control_model::Patterns(p).Sf_Name(s); }
inline float& SPE_FF(int i, int s, int p) { return control_model::Patterns(p).Sf_Coef(i, s); }
inline float& SPE_SVAL(int i, int s, int p) { return control_model::Patterns(p).Sf_X(i, s); }
inline int& SPE_NFF(int s, int p) { return control_model::Patterns(p).Sf_Count(s); }
inline int& SPE_KIND(int s, int p) { return control_model::Patterns(p).Sf_Type(s); }
inline float& SPE_DFP(int s, int p) { return control_model::Patterns(p).Sf_Re(s); }
inline float& SPE_DFPP(int s, int p) { return control_model::Patterns(p).Sf_Im(s); }
inline int& ATOM_SPE(int row, int p) { return control_model::Patterns(p).ATOM_SPE(row); }
inline float& SPE_ENTRY_S(int k, int p) { return control_model::Patterns(p).Sf_Tab_X(k); }
inline float& SPE_ENTRY_F(int k, int p) { return control_model::Patterns(p).Sf_Tab_Y(k); }

// Number 1..last of the keyword equal to the 4-character symbol (case
// sensitive); 0 when none of keys 1..last is.
int Keyword_Number(std::string_view symbol, int last = 15);

// True when species s of pattern p is a user table: Nsc(p) < 0, s <= |Nsc(p)|
// and the table has points.
bool Has_Form_Table(int s, int p);

// ------------------------------------------------------ form-factor access

// The analytic form factor of species s of pattern p at s^2 = Ss:
// sum of a(i) exp(-b(i) Ss) + c (slots 1-9 of the record).
double Coefficient_Form_Factor(int s, int p, double Ss);
// The Mott-Bethe electron scattering factor 0.023934 (Z - fx)/Ss of an X-ray
// factor fx; at Ss = 0 its limit for fx = Z.
double Electron_Form_Factor(int s, int p, double fx, double Ss);
// The magnetic form factor <j0> of species s of pattern p at s^2 = Ss:
// A exp(-a Ss) + B exp(-b Ss) + C exp(-c Ss) + D, or the user table.
double Magnetic_Form_Factor(int s, int p, double Ss);

// Value of the user table of species s of pattern p at the abscissa x
// (2000 sin(theta)/lambda): linear between the two abscissae that bracket x,
// the end values outside the table. f is left as it was when no interval
// holds x (x not a number, abscissae not increasing). Needs SPE_NFF >= 1.
void Interpolate_Form_Factor(int pattern, float x, int species, float& f);

// Completes user species d of pattern p whose coefficients come from the
// internal X-ray table: symbol lower-cased, a1..c, f(0) and Z from the row of
// that key; returns f(0). A key the table lacks ends the program.
float Lookup_Xray_Coeffs(int species, int pattern);

// ------------------------------------------------------- scattering set-up

// Gives every atom of the phase its species in the list of the pattern,
// appending new species filled from the library's tables for the radiation
// (|Jtyp| 1 or 3: neutron scattering lengths and magnetic form factors; 4:
// X-ray coefficients for the Mott-Bethe electron factor; any other: X-rays
// with f', f'' of column anomalous_column of the anomalous-dispersion table,
// 1 Cr, 2 Fe, 3 Cu, 4 Mo, 5 Ag), and lists every species in the run listing.
// The call for phase 1 starts the list afresh; species 1..nsc stay the user's.
// A symbol no table knows, or a 17th species, ends the program.
void Set_Scattering_Factors(int pattern, int phase, int nat, int nsc, int anomalous_column, int radiation);

// ----------------------------------------------- coefficient fit (no caller)

// Least-squares fit of f(s^2) = sum of p(2j-1) exp(-p(2j) s^2), j = 1..(q+1)/2
// with q = min(m, 9), to the first m tabulated entries of pattern p; stores
// a1, b1, ..., b4, c and f(0) in species s of p and returns s.
int Fit_Form_Factor_Coeffs(int s, int m, int p);
// Gradient of the misfit F = sum (y - f)^2 over the points of the last fit.
void Form_Factor_Fit_Gradient(const latx::barray1<float>& par, latx::barray1<float>& grad);
// The misfit at par; 0 when there are no points.
void Form_Factor_Fit_Misfit(const latx::barray1<float>& par, float& F);
// Iterations of the variable-metric minimisation of the misfit over par(1..n).
void Form_Factor_Fit_Minimise(latx::barray1<float>& par, int iterations, int n);

// --------------------------------------------- parameter helpers (no caller)
// Each walks the refined parameters of the phase in pattern p: its atoms
// (rows atom_offset + 1 .. atom_offset + atom_count, slots 1..64), then its
// 1800 profile slots, then the populations of its magnetic-domain set.

// IANA cleared; the first occurrence of each refined parameter sets IANA to 1
// and copies its value into DVX.
void Gather_Phase_Parameters(int pattern, int phase, int atom_offset, int atom_count);
// IANA cleared; the first occurrence of parameter n keeps its old value in
// DERIV(n), sets IANA(n), SHF(n) = value - old and takes the value; every
// later occurrence moves by its multiplier times that shift.
void Set_Parameter_Value(int pattern, int phase, int atom_offset, int atom_count, int n, float value);
// For refined parameter ILI(i), i = 1..n_refined: count(i) occurrences and
// their places (atom row, slot, 0) among the atoms, else (0, profile slot, 0)
// among the profile slots (count positive), else (0, domain, population 1 or
// 2) in the domain set (count negative). The lists have one column per i.
void Map_Parameter_Locations(int pattern, int phase, int atom_count, int atom_offset, int n_refined,
                             latx::barray1<int>& count, latx::barray2<int>& where_atom,
                             latx::barray2<int>& where_slot, latx::barray2<int>& where_part);

}  // namespace scattering_species

#endif
