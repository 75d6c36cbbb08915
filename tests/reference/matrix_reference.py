#!/usr/bin/env python3
"""Differential test of %., x %. y, -/ . * and p. against exact rational arithmetic.

Random well-conditioned matrices (diagonally dominant, so the error bound of any stable method
is a small multiple of the rounding unit), integer matrices, complex matrices and polynomials
(fixed seed, so every run is the same) are given to the real program on a pipe; every result
is written with 17 significant digits and compared with the exact value computed here in
Python's fractions (complex values as pairs of fractions). A floating result must lie within
the case's tolerance times the largest magnitude of the exact result (norm-wise, as the error
of a matrix computation is); an integer determinant and the inverse of an integer matrix
(rounded to the multiples of 1 % its determinant) must be the double nearest the exact value. Exit status: 0 when every
atom agrees, 1 on a mismatch, 77 when the program cannot be had.
"""
import random
import sys
from fractions import Fraction

from reference_run import SKIPPED, program_or_none, result_lines

LINE_LIMIT = 700      # characters of one input line (the program reads at most 842)


class Z:
    """An exact complex number: two fractions."""
    def __init__(self, re, im=Fraction(0)):
        self.re, self.im = Fraction(re), Fraction(im)

    def __add__(self, o): return Z(self.re + o.re, self.im + o.im)
    def __sub__(self, o): return Z(self.re - o.re, self.im - o.im)
    def __mul__(self, o):
        return Z(self.re * o.re - self.im * o.im, self.re * o.im + self.im * o.re)

    def __truediv__(self, o):
        d = o.re * o.re + o.im * o.im
        return Z((self.re * o.re + self.im * o.im) / d, (self.im * o.re - self.re * o.im) / d)

    def is_zero(self): return self.re == 0 and self.im == 0
    def size(self): return max(abs(self.re), abs(self.im))


ZERO, ONE = Z(0), Z(1)


def text_of(v):
    """A number as the program reads it."""
    if isinstance(v, complex):
        return text_of(v.real) + 'j' + text_of(v.imag)
    if isinstance(v, int):
        return str(v).replace('-', '_')
    return repr(float(v)).replace('-', '_')


def exact(v):
    if isinstance(v, complex):
        return Z(Fraction(v.real), Fraction(v.imag))
    return Z(Fraction(v))


def value_of(word):
    """A number as the program writes it, exactly."""
    def real(t):
        return Fraction(t.replace('_', '-'))
    if 'j' in word:
        re, im = word.split('j')
        return Z(real(re), real(im))
    return Z(real(word))


def solve(a, b):
    """a^-1 b by Gauss-Jordan elimination in exact arithmetic (a square, b a list of columns)."""
    n = len(a)
    m = [row[:] + bs[:] for row, bs in zip(a, b)]
    for k in range(n):
        p = next(i for i in range(k, n) if not m[i][k].is_zero())
        m[k], m[p] = m[p], m[k]
        pivot = m[k][k]
        m[k] = [v / pivot for v in m[k]]
        for i in range(n):
            if i != k and not m[i][k].is_zero():
                f = m[i][k]
                m[i] = [v - f * w for v, w in zip(m[i], m[k])]
    return [row[n:] for row in m]


def identity(n):
    return [[ONE if i == j else ZERO for j in range(n)] for i in range(n)]


def determinant(a):
    n = len(a)
    m = [row[:] for row in a]
    d = ONE
    for k in range(n):
        p = next((i for i in range(k, n) if not m[i][k].is_zero()), None)
        if p is None:
            return ZERO
        if p != k:
            m[k], m[p] = m[p], m[k]
            d = ZERO - d
        d = d * m[k][k]
        for i in range(k + 1, n):
            f = m[i][k] / m[k][k]
            m[i] = [v - f * w for v, w in zip(m[i], m[k])]
    return d


def transpose(a):
    return [list(r) for r in zip(*a)]


def product(a, b):
    return [[sum((x * y for x, y in zip(row, col)), ZERO) for col in transpose(b)] for row in a]


def left_inverse(a):
    """(a^H a)^-1 a^H for a tall a of full column rank."""
    ah = [[Z(v.re, -v.im) for v in col] for col in transpose(a)]
    return solve(product(ah, a), ah)


class Case:
    def __init__(self, name, sentence, args, want, tolerance):
        self.name, self.sentence, self.args = name, sentence, args
        self.want, self.tolerance = want, tolerance   # want: a flat list of Z


def random_real(rng, scale=1.0):
    return rng.uniform(-scale, scale)


def dominant(rng, n, entry):
    """An n by n table whose diagonal outweighs the rest of its row."""
    rows = [[entry(rng) for _ in range(n)] for _ in range(n)]
    for i in range(n):
        bump = sum(abs(v) for v in rows[i]) + 1
        rows[i][i] = rows[i][i] + (bump if not isinstance(rows[i][i], complex) else complex(bump, 0))
    return rows


def flat(table):
    return [v for row in table for v in row]


def cases(rng):
    out = []
    # %. of floating square tables, small (every path of the recursion) to 24 columns.
    for n in list(range(1, 9)) * 4 + [12, 17, 24]:
        a = dominant(rng, n, random_real)
        want = flat(solve([[exact(v) for v in r] for r in a], identity(n)))
        out.append(Case('inverse', '%. y', {'y': a}, want, 1e-13))
    # %. of integer square tables: exact after rounding to the determinant.
    for n in list(range(1, 7)) * 4:
        while True:
            a = [[rng.randint(-9, 9) for _ in range(n)] for _ in range(n)]
            if not determinant([[exact(v) for v in r] for r in a]).is_zero():
                break
        want = flat(solve([[exact(v) for v in r] for r in a], identity(n)))
        out.append(Case('integer inverse', '%. y', {'y': a}, want, 0))
    # Complex inverses and left inverses of tall tables.
    for n in list(range(1, 6)) * 3:
        a = dominant(rng, n, lambda r: complex(random_real(r), random_real(r)))
        want = flat(solve([[exact(v) for v in r] for r in a], identity(n)))
        out.append(Case('complex inverse', '%. y', {'y': a}, want, 1e-13))
    for n in list(range(1, 6)) * 3:
        m = n + rng.randint(1, 4)
        a = [[random_real(rng) for _ in range(n)] for _ in range(m)]
        for i in range(n):
            a[i][i] += n + 1
        want = flat(left_inverse([[exact(v) for v in r] for r in a]))
        out.append(Case('left inverse', '%. y', {'y': a}, want, 1e-12))
    # x %. y for a table of right sides.
    for n in list(range(1, 8)) * 3:
        a = dominant(rng, n, random_real)
        b = [[random_real(rng, 10) for _ in range(3)] for _ in range(n)]
        want = flat(solve([[exact(v) for v in r] for r in a], [[exact(v) for v in r] for r in b]))
        out.append(Case('divide', 'x %. y', {'x': b, 'y': a}, want, 1e-13))
    # Determinants: integers exact, floating by the expansion (order 6 or less) or elimination.
    for n in list(range(1, 11)) * 3:
        a = [[rng.randint(-20, 20) for _ in range(n)] for _ in range(n)]
        want = [determinant([[exact(v) for v in r] for r in a])]
        out.append(Case('integer determinant', '-/ . * y', {'y': a}, want, 0))
    for n in list(range(1, 10)) * 3 + [14, 20, 30]:
        a = dominant(rng, n, random_real)
        want = [determinant([[exact(v) for v in r] for r in a])]
        out.append(Case('determinant', '-/ . * y', {'y': a}, want, 1e-13 * n))
    for n in list(range(1, 9)) * 2:
        a = dominant(rng, n, lambda r: complex(random_real(r), random_real(r)))
        want = [determinant([[exact(v) for v in r] for r in a])]
        out.append(Case('complex determinant', '-/ . * y', {'y': a}, want, 1e-13 * n))
    # Polynomials: coefficients and roots, real and complex; the error is measured against the
    # sum of the terms' magnitudes (the polynomial's condition), so cancellation is allowed for.
    for k in range(60):
        c = [random_real(rng, 5) for _ in range(rng.randint(0, 12))]
        ys = [random_real(rng, 2) for _ in range(8)]
        out.append(poly_case(c, None, ys, 'polynomial'))
    for k in range(30):
        m = random_real(rng, 3)
        r = [random_real(rng, 2) for _ in range(rng.randint(0, 8))]
        ys = [random_real(rng, 2) for _ in range(8)]
        out.append(poly_case(r, m, ys, 'roots'))
    for k in range(30):
        c = [complex(random_real(rng, 5), random_real(rng, 5)) for _ in range(rng.randint(1, 9))]
        ys = [complex(random_real(rng, 2), random_real(rng, 2)) for _ in range(8)]
        out.append(poly_case(c, None, ys, 'complex polynomial'))
    return out


def poly_case(terms, multiplier, ys, name):
    want, scale = [], []
    for y in ys:
        v = exact(y)
        if multiplier is None:
            total, bound, power = ZERO, Fraction(0), ONE
            for c in terms:
                t = exact(c) * power
                total, bound = total + t, bound + t.size()
                power = power * v
        else:
            total = exact(multiplier)
            for r in terms:
                total = total * (v - exact(r))
            bound = total.size()
        want.append(total)
        scale.append(bound)
    case = Case(name, 'x p. y', {'x': terms, 'y': ys, 'm': multiplier}, want, 4e-15)
    case.scale = scale
    return case


def assignments(name, values):
    """Lines that assign the flat list of values to name, within the line limit."""
    words = [text_of(v) for v in values]
    lines, line = [], name + ' =: ' + ('' if words else 'i. 0')
    first = True
    for w in words:
        if len(line) + len(w) + 1 > LINE_LIMIT:
            lines.append(line)
            line, first = name + ' =: ' + name + ' , ', True
        line += ('' if first else ' ') + w
        first = False
    lines.append(line)
    return lines


def lines_of(case):
    out = []
    for name, value in case.args.items():
        if name == 'm':
            continue
        if case.name in ('polynomial', 'roots', 'complex polynomial'):
            out += assignments(name, value)
            continue
        rows, cols = len(value), len(value[0])
        out += assignments(name, flat(value))
        out.append('%s =: %d %d $ %s' % (name, rows, cols, name))
    if case.name == 'roots':
        out.append('x =: (%s) ; x' % text_of(case.args['m']))
    out.append('":!.17 , ' + case.sentence)
    return out


def main():
    program = program_or_none()
    if program is None:
        return SKIPPED
    rng = random.Random(20261229)
    all_cases = cases(rng)
    lines = []
    for case in all_cases:
        lines += lines_of(case)
    output = result_lines(program, lines, len(all_cases))
    if output is None:
        return 1
    failures = {}
    counts = {}
    for case, line in zip(all_cases, output):
        counts[case.name] = counts.get(case.name, 0) + 1
        words = line.split()
        if len(words) != len(case.want):
            failures.setdefault(case.name, []).append('bad line: ' + line[:120])
            continue
        got = [value_of(w) for w in words]
        if hasattr(case, 'scale'):
            bounds = [case.tolerance * max(s, Fraction(1, 10 ** 300)) for s in case.scale]
        else:
            largest = max((w.size() for w in case.want), default=Fraction(0))
            bounds = [case.tolerance * largest] * len(got)
        for g, w, b in zip(got, case.want, bounds):
            if case.tolerance == 0:
                wrong = float(g.re) != float(w.re) or float(g.im) != float(w.im)
            else:
                wrong = (g - w).size() > b
            if wrong:
                failures.setdefault(case.name, []).append(
                    '%s: got %s, want %s' % (case.sentence, float(g.re) + 1j * float(g.im),
                                             float(w.re) + 1j * float(w.im)))
                break
    for name in counts:
        bad = failures.get(name, [])
        status = 'ok' if not bad else '%d of %d differ' % (len(bad), counts[name])
        print('%-20s %4d cases  %s' % (name, counts[name], status))
        for b in bad[:5]:
            print('    ' + b)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
