#!/usr/bin/env python3
"""Generates lattix/crystal/tests/data/expint_reference.txt: values of
w(z) = exp(z) E1(z) in 40-digit arithmetic (python3-mpmath) at points over
the whole plane, for the test of tof_profiles::expi_e1.

A line holds x, y, Re w, Im w. On the negative real axis the value is the
one from above (Im w = -pi exp(x)), below the axis the conjugate of the value
at the conjugate point. The points: 1e-3 <= |z| <= 1e3 at random radii (on a
log scale) and angles, both sides of each ring and sector boundary of
tof_expint_table.h, the three axes, and a few tiny and huge |z|.

Run from anywhere: python3 scripts/gen_tof_expint_fixture.py
"""
import math
import os
import random

import mpmath as mp

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'crystal', 'tests', 'data', 'expint_reference.txt')

mp.mp.dps = 40


def w_exact(x, y):
    if y < 0:
        return mp.conj(w_exact(x, -y))
    z = mp.mpc(x, y if y > 0 or x > 0 else mp.mpf('1e-400'))
    return mp.exp(z) * mp.e1(z)


def main():
    random.seed(92)
    points = []
    for _ in range(240):
        r, t = 10 ** random.uniform(-3, 3), random.uniform(-math.pi, math.pi)
        points.append((r * math.cos(t), r * math.sin(t)))
    # both sides of the ring radii 2 sqrt(2)^k and of the sector edges x / (|x| + y) = 1 - j/8
    for k in range(10):
        r = 2 * math.sqrt(2) ** k
        for t in (0.3, 1.7, 2.9):
            for f in (1 - 1e-9, 1 + 1e-9):
                points.append((f * r * math.cos(t), f * r * math.sin(t)))
    for j in range(1, 16):
        a = 1 - j / 8
        t = math.atan2(1 - a, a) if a >= 0 else math.atan2(1 + a, a)
        for r in (3.0, 12.0, 40.0):
            for dt in (-1e-9, 1e-9):
                points.append((r * math.cos(t + dt), r * math.sin(t + dt)))
    for x in (1e-3, 0.5, 1.9, 2.1, 7.0, 30.0, 50.0, 300.0):
        points += [(x, 0.0), (-x, 0.0), (0.0, x), (-x, 1e-7), (-x, -1e-7)]
    points += [(1e-200, 0.0), (-1e-200, 3e-200), (1e5, -2e5), (-1e8, 1.0), (3e150, 1e150)]
    lines = ['# x y Re(exp(z) E1(z)) Im(exp(z) E1(z)); made by scripts/gen_tof_expint_fixture.py (mpmath, 40 digits)']
    for x, y in points:
        w = w_exact(mp.mpf(x), mp.mpf(y))
        lines.append(f'{x!r} {y!r} {mp.nstr(w.real, 20, min_fixed=1, max_fixed=0)} {mp.nstr(w.imag, 20, min_fixed=1, max_fixed=0)}')
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print(f'{len(points)} points')


if __name__ == '__main__':
    main()
