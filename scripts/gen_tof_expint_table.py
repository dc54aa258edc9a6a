#!/usr/bin/env python3
"""Generates lattix/crystal/tof_expint_table.cpp: the tables by which
tof_profiles::expi_e1 evaluates w(z) = exp(z) E1(z) in the closed upper half
plane (the lower half follows by w(conj z) = conj w(z)), and checks the error
bound that tof_profiles.cpp states.

The plane is cut by |z| into a disk, nine rings and the outside:
  |z| < 2             the power series of E1, 20 terms (checked here too);
  2 <= |z| < 32 sqrt2  ring k holds 2^(k+2) <= |z|^2 < 2^(k+3), k = 0..8, cut
                      into 16 sectors of equal width in a = x / (|x| + y),
                      sector j holding 1 - j/8 >= a > 1 - (j+1)/8. A sector
                      takes the Taylor polynomial of w about its centre (the
                      point of mean angle and geometric mean radius), or, where
                      it is as good, the 8- or 12-point Gauss-Laguerre rule;
  |z| >= 32 sqrt2     the 8-point Gauss-Laguerre rule.
The n-point Gauss-Laguerre rule sum_i w_i / (z + t_i) is the n-th
approximant of the continued fraction of w (w(z) is the integral of
exp(-t) / (z + t) over t > 0).

The bound: in each piece the relative error (approximation - w) / w is an
analytic function of z (w has no zeros in the closed upper half plane, Taylor
polynomials are entire, the rules' poles -t_i lie on the negative real axis
outside the pieces that use them, and the error tends to zero at infinity),
so its largest modulus over the piece is reached on the piece's boundary.
The boundaries are sampled here in 40-digit arithmetic with the tables'
values as they are rounded to doubles; the largest error found is written
into the table's header. For the series the tail beyond 20 terms is bounded
directly.

Needs python3-mpmath. Run from anywhere: python3 scripts/gen_tof_expint_table.py
"""
import math
import os

import mpmath as mp

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'crystal', 'tof_expint_table.cpp')

mp.mp.dps = 40
RINGS, SECTORS = 9, 16
SERIES_TERMS = 20
TARGET = mp.mpf('5e-14')   # the largest relative error allowed on a boundary
EDGE_POINTS = 96           # samples along each edge of a sector
MAX_TERMS = 30


def w_exact(z):
    """exp(z) E1(z), on the negative real axis its value from above."""
    z = mp.mpc(z)
    if z.imag == 0 and z.real < 0:
        z = mp.mpc(z.real, mp.mpf('1e-70'))
    return mp.exp(z) * mp.e1(z)


def ring_radius(k):
    return mp.mpf(2) * mp.sqrt(mp.mpf(2)) ** k


def angle_of(a):
    """The angle in [0, pi] of the direction with x / (|x| + y) = a."""
    a = mp.mpf(a)
    if a >= 0:
        return mp.atan2(1 - a, a)
    return mp.atan2(1 + a, a) if a > -1 else mp.pi


def sector_angles(j):
    return angle_of(1 - mp.mpf(j) / 8), angle_of(1 - mp.mpf(j + 1) / 8)


def edges(r1, r2, t1, t2, n=EDGE_POINTS):
    points = []
    for i in range(n + 1):
        f = mp.mpf(i) / n
        r = r1 * (r2 / r1) ** f
        t = t1 + (t2 - t1) * f
        points += [mp.mpc(r * mp.cos(t1), r * mp.sin(t1)), mp.mpc(r * mp.cos(t2), r * mp.sin(t2)),
                   mp.mpc(r1 * mp.cos(t), r1 * mp.sin(t)), mp.mpc(r2 * mp.cos(t), r2 * mp.sin(t))]
    # the negative real axis is met from above
    return [mp.mpc(p.real, max(p.imag, 0)) for p in points]


def to_double(x):
    return mp.mpf(float(x))


def laguerre_rule(n):
    """Nodes and weights of the n-point Gauss-Laguerre rule, rounded to doubles."""
    def laguerre(m, x):
        p0, p1 = mp.mpf(1), 1 - x
        if m == 0:
            return p0
        for k in range(1, m):
            p0, p1 = p1, ((2 * k + 1 - x) * p1 - k * p0) / (k + 1)
        return p1
    coefficients = [mp.mpf((-1) ** i) * mp.binomial(n, i) / mp.factorial(i) for i in range(n, -1, -1)]
    roots = sorted(mp.re(r) for r in mp.polyroots(coefficients, maxsteps=400, extraprec=400))
    rule = []
    for t in roots:
        weight = t / ((n + 1) ** 2 * laguerre(n + 1, t) ** 2)
        rule.append((to_double(t), to_double(weight)))
    return rule


def rule_value(rule, z):
    return sum(wt / (z + t) for t, wt in rule)


def taylor(z0, m):
    """Taylor coefficients of w about z0 from w' = w - 1/z, rounded to doubles."""
    c = [w_exact(z0)]
    p = 1 / z0  # (-1)^k / z0^(k+1)
    for k in range(m - 1):
        c.append((c[k] - p) / (k + 1))
        p = -p / z0
    return [mp.mpc(to_double(v.real), to_double(v.imag)) for v in c]


def largest_error(approx, points, exact):
    return max(abs(approx(z) - e) / abs(e) for z, e in zip(points, exact))


def series_value(z):
    s = mp.mpc(0)
    for k in range(SERIES_TERMS, 0, -1):
        s = s * z + to_double(mp.mpf((-1) ** (k + 1)) / (k * mp.factorial(k)))
    return mp.exp(z) * (-mp.euler - mp.log(z) + z * s)


def main():
    rules = {8: laguerre_rule(8), 12: laguerre_rule(12)}
    cells, coefficients = [], []
    worst = {'taylor': 0, 'rule': 0}
    for k in range(RINGS):
        r1, r2 = ring_radius(k), ring_radius(k + 1)
        row = []
        for j in range(SECTORS):
            t1, t2 = sector_angles(j)
            points = edges(r1, r2, t1, t2)
            exact = [w_exact(z) for z in points]
            chosen = None
            # the rules' poles -t_i stay off a sector that touches the negative axis
            for n in (8, 12):
                if j == SECTORS - 1 and rules[n][-1][0] >= r1:
                    continue
                e = largest_error(lambda z: rule_value(rules[n], z), points, exact)
                if e <= TARGET:
                    chosen = ('rule', n, e)
                    break
            if chosen is None:
                rc, tc = mp.sqrt(r1 * r2), (t1 + t2) / 2
                z0 = mp.mpc(to_double(rc * mp.cos(tc)), to_double(rc * mp.sin(tc)))
                c = taylor(z0, MAX_TERMS)
                errors = [mp.mpf(0)] * MAX_TERMS
                for z, e in zip(points, exact):
                    h, s, hp = z - z0, mp.mpc(0), mp.mpc(1)
                    for m in range(MAX_TERMS):
                        s += c[m] * hp
                        hp *= h
                        errors[m] = max(errors[m], abs(s - e) / abs(e))
                m = next(m for m in range(MAX_TERMS) if errors[m] <= TARGET) + 1
                chosen = ('taylor', m, errors[m - 1], z0, c[:m])
            if chosen[0] == 'rule':
                row.append((0.0, 0.0, -chosen[1], 0))
                worst['rule'] = max(worst['rule'], chosen[2])
            else:
                _, m, e, z0, c = chosen
                row.append((float(z0.real), float(z0.imag), m, len(coefficients)))
                coefficients += c
                worst['taylor'] = max(worst['taylor'], e)
        cells.append(row)
        print('ring', k, [c[2] for c in row], flush=True)

    # outside: the 8-point rule on the circle |z| = 32 sqrt 2 and along both real half axes
    r9 = ring_radius(RINGS)
    outside = [mp.mpc(r9 * mp.cos(t), r9 * mp.sin(t)) for t in mp.linspace(0, mp.pi, 2000)]
    for i in range(400):
        x = r9 * mp.mpf(10) ** (mp.mpf(i) / 80)
        outside += [mp.mpc(x, 0), mp.mpc(-x, 0)]
    worst_outside = largest_error(lambda z: rule_value(rules[8], z), outside, [w_exact(z) for z in outside])
    assert worst_outside <= TARGET, worst_outside

    # the series: its tail beyond the 20 terms on |z| <= 2, relative to |w|, and its boundary
    tail = sum(mp.mpf(2) ** k / (k * mp.factorial(k)) for k in range(SERIES_TERMS + 1, 80))
    # the boundary of the half disk: the half circle and the diameter (0 left out, where E1 is infinite)
    disk = [mp.mpc(2 * mp.cos(t), 2 * mp.sin(t)) for t in mp.linspace(0, mp.pi, 2000)]
    disk += [mp.mpc(x, 0) for x in mp.linspace(-2, 2, 2001) if x != 0]
    min_w_over_exp = min(abs(w_exact(z)) / abs(mp.exp(z)) for z in disk)
    series_bound = tail / min_w_over_exp
    worst_series = largest_error(series_value, disk, [w_exact(z) for z in disk])
    assert series_bound <= TARGET and worst_series <= TARGET, (series_bound, worst_series)

    bound = max(worst['taylor'], worst['rule'], worst_outside, worst_series, series_bound)
    lines = [
        '// Generated by scripts/gen_tof_expint_table.py; do not edit.',
        '// The pieces of exp(z) E1(z) in the upper half plane: Gauss-Laguerre rules',
        '// and, by ring and sector of z, Taylor polynomials about the sectors\' centres.',
        f'// Largest relative error on the pieces\' boundaries: Taylor {float(worst["taylor"]):.2e},',
        f'// rules {float(max(worst["rule"], worst_outside)):.2e}, series {float(max(worst_series, series_bound)):.2e}.',
        '#include "tof_expint_table.h"',
        '',
        'namespace tof_expint_table {',
        '',
    ]
    for n in (8, 12):
        lines.append(f'const std::array<Node, {n}> Laguerre_{n} = {{{{')
        for t, wt in rules[n]:
            lines.append(f'    {{{float(t)!r}, {float(wt)!r}}},')
        lines += ['}};', '']
    lines.append('const Sector Sectors[Rings][Sectors_Per_Ring] = {')
    for k, row in enumerate(cells):
        lines.append(f'    {{  // ring {k}')
        for x0, y0, m, first in row:
            lines.append(f'        {{{x0!r}, {y0!r}, {m}, {first}}},')
        lines.append('    },')
    lines += ['};', '']
    lines.append('const Coefficient Coefficients[] = {')
    for c in coefficients:
        lines.append(f'    {{{float(c.real)!r}, {float(c.imag)!r}}},')
    lines += ['};', '', '}  // namespace tof_expint_table', '']
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines))
    print(f'{len(coefficients)} coefficients; largest relative error {float(bound):.2e}')


if __name__ == '__main__':
    main()
