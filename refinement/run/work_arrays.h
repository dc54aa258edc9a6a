// The work arrays of a refinement run: the 53 arrays whose size the user
// controls through the dimension file (and the number of patterns), allocated
// at the start of every run and freed at the start of the next.
//
// Extents: every extent is its source or 0, whichever is larger, so a negative
// limit gives an empty dimension; VALX and SVALX run from 0 to MaxPARAM; VAR
// has at least 2 columns. Reals are 32-bit, as the arrays hold them.
//
// The two tables of the Laue and single-crystal input, extraSXinfo and
// Code_ph, are counted by the allocation but made on the first value kept in
// them (Set_Sx_Info, Set_Phase_Code): until then every text reads blank and
// every phase code 1, so that a powder job never builds them.
//
// Allocation never asks for more than Work_Array_Ceiling bytes in one run: an
// array that would pass it, or whose size cannot be represented, counts as an
// allocation that failed. A failed allocation reports the array, frees every
// work array and ends the program (Allocation_Error).
#ifndef WORK_ARRAYS_H
#define WORK_ARRAYS_H

#include <complex>
#include <cstdint>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"

namespace work_arrays {

// The "WGHT" line of a pattern.
struct Weighting_Record {
  bool Wght_Refine = false;                                     // the weighting coefficients are refined
  latx::barray1<float> Wght_Coef = latx::barray1<float>(6);     // the six coefficients of the line
};

inline constexpr int Name_Width = 20;        // NAMPAR
inline constexpr int Sx_Info_Width = 60;     // extraSXinfo
inline constexpr std::int64_t Static_Memory = 97726916;  // estimate of the static data, in bytes
inline constexpr std::int64_t Work_Array_Ceiling = std::int64_t{1} << 32;  // bytes of one run's work arrays

// ---------------------------------------------------------------- module state

inline int Code_ph_Length = 80;  // characters per reflection of Code_ph (7 in the editor and converter)
inline std::int64_t Memory_Estimate = Static_Memory;  // bytes in use; the allocating routines add to it
inline bool Work_Arrays_Allocated = false;  // true between Allocate_ and Deallocate_Work_Arrays

// ---------------------------------------------------------------- per refined parameter

inline latx::barray1<std::string> NAMPAR;  // name of each refined parameter, 20 characters
inline latx::barray1<int> ILI;             // parameter limited by entry i of the limits list
inline latx::barray1<int> NUMPAR;          // 1 for a parameter with an entry in the limits list
inline latx::barray1<int> JPOUT;           // boundary condition of entry i of the limits list
inline latx::barray1<int> IANA;            // per-parameter flag of the global searches
inline latx::barray1<float> SHF;           // per-parameter real of the global searches
inline latx::barray1<float> VLIM1;         // lower limit of each parameter
inline latx::barray1<float> VLIM2;         // upper limit of each parameter
inline latx::barray1<bool> VL_Ch;          // per-parameter flag of the run set-up and the writer
// derivative of the value being calculated, by the calling thread (the point
// loops of large patterns run on several threads)
inline thread_local latx::barray1<float> DERIV;
inline latx::barray1<float> VX;            // right-hand side of the normal equations
inline latx::barray1<float> DVX;           // step of entry i of the limits list
inline latx::barray1<float> VALX;          // value of each refined parameter, 0..MaxPARAM
inline latx::barray1<float> SVALX;         // its standard deviation, 0..MaxPARAM
inline latx::barray2<float> RJAC;          // normal-equations matrix, MaxPARAM x MaxPARAM

// ---------------------------------------------------------------- per contributing reflection

inline latx::barray1<float> TANN;    // tangent of the Bragg angle
inline latx::barray1<float> TANN2;   // kept by the profile calculation
inline latx::barray1<float> HSS;     // kept by the profile calculation
inline latx::barray2<float> DERSTO;  // derivatives, MaxOVERL x MaxPARAM
inline latx::barray2<float> SOLUC;   // best solutions of the global searches, MaxPARAM x 10

// ---------------------------------------------------------------- per reflection and pattern

inline latx::barray2<bool> SPEC_REF;            // flag set by the reflection lists
inline latx::barray2<int> IREFS;                // packed code of each reflection
inline latx::barray2<std::string> extraSXinfo;  // rest of a single-crystal reflection line, 60 characters
inline latx::barray1<Weighting_Record> WGHT;    // the "WGHT" line of each pattern
inline latx::barray2<int> MLT;                  // multiplicity
inline latx::barray2<int> ICOD;                 // set by the reflection-list and intensity readers
inline latx::barray2<int> IHKL;                 // set by the reflection-list and intensity readers
inline latx::barray2<char> Code_ph;             // MaxREFLX x Code_ph_Length phase codes (Laue input)
inline latx::barray2<float> FF;                 // squared structure factor
inline latx::barray2<float> FHASEN;             // phase of the structure factor
inline latx::barray2<float> HALFL;              // half width, L
inline latx::barray2<float> HALFG;              // half width, G
inline latx::barray2<float> GAM;                // peak-shape quantity
inline latx::barray2<float> GGI;                // instrumental peak-shape quantity
inline latx::barray2<float> CCI;                // instrumental peak-shape quantity
inline latx::barray2<float> ALFI;               // time-of-flight instrumental quantity
inline latx::barray2<float> BETI;               // time-of-flight instrumental quantity
inline latx::barray2<float> SL_I;               // asymmetry S_L
inline latx::barray2<float> DL_I;               // asymmetry D_L
inline latx::barray2<float> ASFA;               // real part A of the structure factor
inline latx::barray2<float> BSFA;               // imaginary part B of the structure factor
inline latx::barray2<float> FOBS;               // observed intensity
inline latx::barray2<float> SIGM;               // standard deviation of FOBS
inline latx::barray2<float> CORR;               // intensity correction factor
inline latx::barray3<float> REFS;               // six reals per reflection, MaxREFLX x 6 x NUM_PATT
inline latx::barray2<std::complex<float>> Mhv;  // three complex components per reflection, 3 x MaxREFLX

// ---------------------------------------------------------------- per point and pattern

inline latx::barray2<float> TXV;        // scattering variable
inline latx::barray2<float> Y;          // observed intensity (2 columns in a simulated-annealing job)
inline latx::barray2<float> VAR;        // variance of the observed intensity
inline latx::barray2<float> YC;         // calculated intensity
inline latx::barray2<float> BK;         // background; from MaxPOINT - MaxREFLX + 1 when that is below 1
inline latx::barray2<std::int64_t> KR;  // contributing reflections of each point; max(MaxPOINT, MaxREFLX) rows
inline latx::barray2<int> IWW;          // integer weight factor; max(MaxPOINT, MaxREFLX) rows

// ------------------------------------------------------------------ routines

// Allocates the 53 arrays in order from the dimension limits and NUM_PATT.
void Allocate_Work_Arrays();
// Frees every work array that is allocated.
void Deallocate_Work_Arrays();
// The rest of single-crystal reflection line i of pattern p, Sx_Info_Width
// characters; blank while no rest was kept.
const std::string& Sx_Info(int i, int p);
// Keeps the text, cut or padded to Sx_Info_Width, as that rest.
void Set_Sx_Info(int i, int p, std::string_view text);
// The phase of Laue reflection row i of pattern p; phase 1 while none was set.
int Phase_Code(int i, int p);
void Set_Phase_Code(int i, int p, int phase);
// The row of BK that keeps the magnetic part of the squared structure factor
// of reflection n: MaxPOINT - MaxREFLX + n, below point 1 when MaxREFLX is
// the larger (the run set-up stops a run whose points reach these rows).
int Magnetic_Row(int n);
// Gives Y two columns for a simulated-annealing job.
void Allocate_Sa_Profile();
// Reports the array that could not be allocated, frees everything and ends the program.
[[noreturn]] void Allocation_Error(std::string_view name, std::int64_t estimate);

}  // namespace work_arrays

#endif
