// The few BLAS and LAPACK routines of the least-squares engine (OpenBLAS, with
// its LAPACK), declared by their Fortran names; matrices are column-major and
// the trailing arguments are the lengths of the character arguments.
#ifndef LSQ_BLAS_H
#define LSQ_BLAS_H

#include <cstddef>

extern "C" {
// C := alpha A A^T + beta C, C n x n symmetric (its uplo triangle), A n x k.
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t, std::size_t);
// A := alpha x x^T + A on the uplo triangle.
void dsyr_(const char* uplo, const int* n, const double* alpha, const double* x, const int* incx, double* a,
           const int* lda, std::size_t);
// y := alpha A x + beta y (trans "N") or alpha A^T x + beta y (trans "T").
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy, std::size_t);
// Cholesky factorisation of a symmetric positive-definite matrix (uplo triangle).
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
// Inverse of a symmetric positive-definite matrix from its Cholesky factor.
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
// Solution of A X = B from the Cholesky factor of A.
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info, std::size_t);
}

#endif
