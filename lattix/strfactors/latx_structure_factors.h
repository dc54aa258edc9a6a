// Structure factors of reflection lists and of single reflections for one atom
// list, one space group and one radiation (X-rays, electrons or neutrons).
//
// A set-up precomputes, as module state, every factor of the sums that depends
// on the reflection or on the operator: the amplitudes of the atoms, their
// anomalous terms, the rotated indices and phase shifts of the reduced
// operators and, once filled, the Debye-Waller factors and the per-atom cosine
// and sine sums. The sums themselves then cost a multiply-add per atom. One
// set of tables exists at a time; each set-up replaces the previous one.
//
// Units: s = sin(theta)/lambda in inverse angstrom, wavelengths in angstrom,
// B in square angstrom, neutron scattering lengths in 10^-12 cm. Anisotropic
// coefficients are dimensionless beta values (order 11 22 33 12 13 23) of
// atoms whose displacement-type text is "aniso". Computation in single
// precision except the factor 2 pi of the phases.
//
// Radiation codes are "XRA" (the default), "ELE" and "NUC"; how a code is
// compared is stated per routine. Failures set sf_error and sf_error_text;
// the module writes only to a listing unit the caller passes.
#ifndef LATX_STRUCTURE_FACTORS_H
#define LATX_STRUCTURE_FACTORS_H

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_atomic_tables.h"
#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_reflections_utilities.h"
#include "latx_structure_files.h"

namespace latx_structure_factors {

using latx_atoms::Atom_List_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_math_3d::vec3;
using latx_reflections_utilities::Reflection_List_Type;
using latx_structure_files::File_List_Type;

// ----------------------------------------------------------------------- types

// The scattering data of the chemically different species of an atom list
// (or user values of named species); Num_Spec 0 and no array in the default state.
struct Scattering_Species_Type {
  int Num_Spec = 0;
  latx::barray1<std::string> Symb;   // 6-character scattering symbols
  latx::barray1<float> Br;           // real part of the Fermi length, 10^-12 cm
  latx::barray1<float> Bi;           // imaginary part of the Fermi length
  latx::barray1<float> Dfp;          // f', electrons
  latx::barray1<float> Dfpp;         // f'', electrons
  latx::barray1<latx_atomic_tables::Xray_FF_Type> Xcoef;  // form-factor row per species
};

// ---------------------------------------------------------------- module state

inline bool sf_error = false;                 // set by the failing routine
inline std::string sf_error_text(150, ' ');   // its message, blank-padded to 150
inline bool Tables_Ready = false;             // a set-up ended without error once
inline std::string Table_Mode = "XRA";        // radiation of the last Fill_Reflection_Tables
inline std::string Form_Mode = "XRA";         // radiation of the last Setup_Form_Factors

inline latx::barray2<float> AF0;              // (atom, reflection) amplitude, centring factors included
inline latx::barray1<float> AFP;              // (atom) f' (X-rays) or Fermi length (neutrons)
inline latx::barray1<float> AFPP;             // (atom) f''
inline latx::barray2<vec3<int>> HR;           // (operator, reflection) h times R
inline latx::barray2<float> HTR;              // (operator, reflection) t.h in cycles
inline latx::barray2<float> DWT;              // (atom, reflection) occupancy times exp(-B s^2)
inline latx::barray2<float> Ajh;              // (atom, reflection) per-atom real sums, Aj(h)
inline latx::barray2<float> Bjh;              // (atom, reflection) per-atom imaginary sums, Bj(h)

inline latx::barray1<int> Species_Of_Atom;    // (atom) species number
inline latx::barray2<float> Species_A;        // (4, species) a1..a4
inline latx::barray2<float> Species_B;        // (4, species) b1..b4
inline latx::barray1<float> Species_C;        // (species) c
inline latx::barray1<float> Species_Z;        // (species) atomic number
inline int Num_Species = 0;

// ------------------------------------------------- set-up of the tables

// Clears the module error state.
void init_err_sfac();
// Allocates every table for the lists and group, fills HR, HTR and the
// amplitudes of the radiation ("XRA", "ELE", "NUC" or "NEU" by its first three
// characters in any case) with the centring factors; DWT, Aj(h), Bj(h) zero.
void Setup_Structure_Factors(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                             const Space_Group_Type& group, std::optional<std::string_view> code = std::nullopt,
                             std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);
// Setup_Structure_Factors followed by the fill of DWT.
void Setup_Structure_Factors_DW(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                                const Space_Group_Type& group, std::optional<std::string_view> code = std::nullopt,
                                std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);
// Fills HR, HTR, Table_Mode and the amplitudes of allocated tables.
void Fill_Reflection_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                            const Space_Group_Type& group, std::optional<std::string_view> code = std::nullopt,
                            std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);

// --------------------------------------------- form factors by radiation

// AF0 for X-rays (f0 + f'), and AFP, AFPP at the tube wavelength nearest lambda.
void Fill_AF0_Xray(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                   std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);
// AF0 for electrons (Mott-Bethe amplitude).
void Fill_AF0_Electron(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                       std::optional<int> lun = std::nullopt);
// AFP with the coherent Fermi lengths.
void Fill_AFP_Neutron(const Atom_List_Type& atoms, std::optional<int> lun = std::nullopt);
// The per-species coefficient tables; with lambda (and not electron) also AFP, AFPP.
void Fill_Species_Coefficients(const Atom_List_Type& atoms, std::optional<float> lambda = std::nullopt,
                               bool electron = false, std::optional<int> lun = std::nullopt);
// Species tables and plain per-atom AFP, AFPP for single reflections.
void Setup_Form_Factors(const Atom_List_Type& atoms, std::optional<std::string_view> code = std::nullopt,
                        std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);

// ------------------------------------------------ separate table fills

// HR and HTR of the list under the reduced operators.
void Fill_HR_HTR_Tables(const Reflection_List_Type& reflections, const Space_Group_Type& group);
// DWT of every atom at every reflection.
void Fill_DWT_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms);
// Aj(h), Bj(h) of the first n reflections, with the anisotropic factor.
void Fill_AB_Tables(int n, const Atom_List_Type& atoms, const Space_Group_Type& group);

// --------------------------------------------------- reflection lists

// DWT, Aj(h), Bj(h) and the four structure-factor fields of every reflection
// (sets the tables up first while Tables_Ready is false).
void Calc_Structure_Factors(const Atom_List_Type& atoms, const Space_Group_Type& group,
                            Reflection_List_Type& reflections, std::optional<std::string_view> code = std::nullopt,
                            std::optional<float> lambda = std::nullopt);
// Update after a change of the listed atoms: mode "CO" (coordinates, the
// default) or "TH" (occupancy and B), then the sums over all atoms.
void Structure_Factors_By_Mode(Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                               const Space_Group_Type& group, std::span<const int> atom_numbers, int count,
                               std::optional<std::string_view> mode = std::nullopt,
                               std::optional<std::string_view> code = std::nullopt);
// The X-ray (and electron) sums over atoms into the reflection records.
void Sum_Xray_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int centre);
// The neutron sums over atoms into the reflection records.
void Sum_Neutron_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int centre);

// ---------------------------------------------------- single reflections

// |F|^2 of h (mode "P": mean of F(h) and F(-h)); derivatives added at the
// atoms' refinement codes; F = (A, B). After Setup_Form_Factors; when its
// tables do not hold the atoms, value and F are 0 with sf_error set.
void Calc_SF_Hkl(std::string_view mode, std::string_view radiation, const vec3<int>& hkl, float s2,
                 const Atom_List_Type& atoms, const Space_Group_Type& group, float& value,
                 latx::barray1<float>* derivatives = nullptr, std::complex<float>* F = nullptr);
// As Calc_SF_Hkl for reflection n of the list of the last set-up, from the tables.
void Calc_SF_Reflection(std::string_view mode, std::string_view radiation, int n, float s2,
                        const Atom_List_Type& atoms, const Space_Group_Type& group, float& value,
                        latx::barray1<float>* derivatives = nullptr, std::complex<float>* F = nullptr);
// Neutron, X-ray and electron structure factors of h from a species record.
void Calc_SF_Species(const vec3<float>& hkl, float s2, const Atom_List_Type& atoms, const Space_Group_Type& group,
                     const Scattering_Species_Type& species, std::complex<float>& F_neutron,
                     std::complex<float>& F_xray, std::complex<float>& F_electron);

// ------------------------------------------ species table and listings

// Lists the reflections with their structure factors on an open unit.
void Write_Structure_Factors(int lun, const Reflection_List_Type& reflections,
                             std::optional<std::string_view> code = std::nullopt);
// Sizes the record for n species, values zero and symbols blank.
void Allocate_Scattering_Species(int n, Scattering_Species_Type& record);
// The species table of the atom list (Fermi lengths, f' f'' near lambda, X-ray
// coefficients) with optional user values; species indices written to the atoms.
void Set_Scattering_Species(Atom_List_Type& atoms, Scattering_Species_Type& record, bool& ok, std::string& message,
                            std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt,
                            const Scattering_Species_Type* user = nullptr);
// User scattering data from "B_", "DELT_" and "XCOEFF_" lines.
void Read_Additional_Scattering_Factors(const File_List_Type& lines, Scattering_Species_Type& record, bool& ok,
                                        std::string& message);
// f0(s) = sum of a_k exp(-b_k s^2) + c.
float Xray_Form_Factor(float s, std::span<const float, 4> a, std::span<const float, 4> b, float c);

}  // namespace latx_structure_factors

#endif
