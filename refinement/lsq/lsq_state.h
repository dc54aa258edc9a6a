// The least-squares state of a refinement run: the normal equations of the
// current cycle, the global Chi2 with its companions, the per-pattern point
// counts and agreement statistics, the restraint results and Berar's factors,
// and the module's error state. (The Bragg R-factors and the calculated values
// of the linear restraints live in the control-file model, where the writer
// reads them.)
//
// The normal equations are accumulated in double precision, whatever the
// precision of the points: every observation (a point of a pattern, an
// integrated intensity, a restraint) goes through Add_Observation or the
// element routines below. Observations are gathered in blocks of weighted
// derivative rows and each block enters the matrix by one symmetric rank-k
// update (BLAS dsyrk) over the parameters that the block touches, so a cycle's
// matrix does not depend on the order of the points beyond rounding.
// Only the upper triangle (row <= column) is kept.
//
// After the solution (lsq_solver) the single-precision work arrays RJAC and
// VX of the run hold, as the rest of the program reads them, the
// variance-covariance matrix and the shifts of the refined parameters.
#ifndef LSQ_STATE_H
#define LSQ_STATE_H

#include <span>
#include <string>
#include <vector>

#include "latx_bounded_array.h"
#include "run_arrays.h"
#include "run_dimensions.h"

namespace lsq_state {

using run_dimensions::Max_Lin_Restraints;
using run_dimensions::Max_Patterns;
using run_dimensions::Max_Soft_Restraints;
using run_dimensions::NPHT;

// Agreement statistics of one point set of a pattern.
struct Point_Set_Statistics {
  float SumYdif = 0, SumYobs = 0, SumYcal = 0, SumwYobsSQ = 0, Residual = 0;
  float SumYnet = 0, SumwYnetSQ = 0, Deviance = 0, SumInvYc6 = 0, DW = 0;
  float Rp = 0, Rwp = 0, cRp = 0, cRwp = 0;
  float NmP = 0, Rexp = 0, cRexp = 0, Pattern_Chi2 = 0, cChi2 = 0;
  float DevStar = 0, DWexp = 0, NsigGoF = 0;
};

// ---------------------------------------------------------------- module state

inline bool err_lsq = false;        // set by a routine that failed
inline std::string err_lsq_mess;    // what failed

inline int Icyc = 0;                // the current cycle, as the rest of the program sees it
inline int Last_Cycle = 0;          // the last cycle the job has begun, 0 before its first
inline float Chi2 = 0.0f;           // global reduced Chi2 of the cycle
inline float Chi2_First_Cycle = 0.0f;  // global Chi2 of the first cycle of the run
inline float Chi2_Sum = 0.0f;       // sum over the powder patterns of Pattern_Weight x Residual
inline float Cond_Number = 0.0f;    // condition estimate of the last solution

inline latx::barray1<int> Pattern_Nused = latx::barray1<int>(Max_Patterns);  // non-excluded points
inline latx::barray1<int> Pattern_Nfit = latx::barray1<int>(Max_Patterns);   // points with reflections
inline latx::barray1<Point_Set_Statistics> Stats_All =   // set A: all non-excluded points
    latx::barray1<Point_Set_Statistics>(Max_Patterns);
inline latx::barray1<Point_Set_Statistics> Stats_Bragg = // set B: points with Bragg contributions
    latx::barray1<Point_Set_Statistics>(Max_Patterns);
inline latx::barray1<float> SCOR = latx::barray1<float>(Max_Patterns);       // Berar's factor

// Results of the restraints of the cycle, per phase (and restraint).
inline latx::barray1<int> Dis_Used = latx::barray1<int>(NPHT), Ang_Used = latx::barray1<int>(NPHT),
                          Mom_Used = latx::barray1<int>(NPHT);
inline latx::barray1<float> Dis_Chi2 = latx::barray1<float>(NPHT), Dis_Rms = latx::barray1<float>(NPHT),
                            Ang_Chi2 = latx::barray1<float>(NPHT), Ang_Rms = latx::barray1<float>(NPHT),
                            Mom_Chi2 = latx::barray1<float>(NPHT), Mom_Rms = latx::barray1<float>(NPHT);
// The calculated distances and angles of the soft restraints: zero until a
// job with restraints first writes them (only then are they stored).
inline run_arrays::value_table<float, 2> Dis_Calc = run_arrays::value_table<float, 2>(0.0f, NPHT, Max_Soft_Restraints);
inline run_arrays::value_table<float, 2> Ang_Calc = run_arrays::value_table<float, 2>(0.0f, NPHT, Max_Soft_Restraints);
inline float Lin_Chi2 = 0.0f;

// The normal equations of the cycle: Normal_Matrix(j, k) for j <= k and
// Normal_Vector(j), j, k = 1..Normal_Size.
inline int Normal_Size = 0;
inline std::vector<double> Normal_Matrix;  // column-major, Normal_Size x Normal_Size
inline std::vector<double> Normal_Vector;

// ------------------------------------------------------------------ routines

// Clears the error state.
void init_err_lsq();
// Sets the normal equations of npar parameters to zero.
void Begin_Normal_Equations(int npar);
// Adds one observation of weight w and residual delta (observed - calculated)
// with its derivatives deriv[n-1] = d(calculated)/d(parameter n), n = 1..npar:
// w d_j d_k to the matrix and w d_j delta to the vector.
void Add_Observation(double w, double delta, std::span<const float> deriv);
// The same with double-precision derivatives.
void Add_Observation(double w, double delta, std::span<const double> deriv);
// Adds value to the matrix element (j, k); an element below the diagonal goes
// to its mirror, as the matrix is completed from its upper triangle.
void Add_Matrix_Element(int j, int k, double value);
// Adds value to element j of the vector.
void Add_Vector_Element(int j, double value);
// Brings every gathered observation into the matrix and the vector.
void Flush_Observations();
// Brings into the normal equations the terms that a calculation added
// straight to the run's RJAC (upper triangle) and VX, and clears those.
void Absorb_Work_Equations();
// Element (j, k), j <= k, of the accumulated matrix (the pending block included).
double Normal_Element(int j, int k);

}  // namespace lsq_state

#endif
