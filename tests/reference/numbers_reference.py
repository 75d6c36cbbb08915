#!/usr/bin/env python3
"""Differential test of numeric results against Python's math and cmath modules.

For every function below, a few thousand random arguments (fixed seed, so every run is the same)
are given to the real program on a pipe, a line at a time: the arguments are assigned to x and y,
and the result is formatted with 17 significant digits. Each result atom must lie within the
function's stated relative tolerance of the reference: |got - want| <= tolerance * max(|want|,
floor), where floor (default 1e-300) keeps exact zeros comparable. Complex results compare as
complex numbers. Exit status: 0 when every atom agrees, 1 on a mismatch, 77 when the program or the
reference cannot be had.

Arguments lie where the results are defined and finite and away from branch cuts, where
conventions differ between systems.
"""
import cmath
import math
import random
import sys

from reference_run import SKIPPED, program_or_none, result_lines

COUNT = 2000          # arguments per function
LINE_LIMIT = 780      # characters of one input line (the program reads at most 842)


def text_of(v):
    """A number as the program reads it."""
    if isinstance(v, complex):
        return text_of(v.real) + 'j' + text_of(v.imag)
    if isinstance(v, int):
        return str(v).replace('-', '_')
    if math.isinf(v):
        return '_' if v > 0 else '__'
    return repr(float(v)).replace('-', '_')


def value_of(word):
    """A number as the program writes it."""
    def real(t):
        if t == '_':
            return math.inf
        if t == '__':
            return -math.inf
        if t == '_.':
            return math.nan
        return float(t.replace('_', '-'))
    if 'j' in word:
        re, im = word.split('j')
        return complex(real(re), real(im))
    return real(word)


def close(got, want, tolerance, floor):
    if isinstance(want, complex) or isinstance(got, complex):
        got, want = complex(got), complex(want)
        if cmath.isnan(want) or cmath.isnan(got):
            return False
        if got == want:
            return True
        return abs(got - want) <= tolerance * max(abs(want), floor)
    if math.isnan(want) or math.isnan(got):
        return math.isnan(want) and math.isnan(got)
    if got == want:
        return True
    return abs(got - want) <= tolerance * max(abs(want), floor)


class Case:
    def __init__(self, name, sentence, reference, xs, ys=None, tolerance=1e-15, floor=1e-300):
        self.name, self.sentence, self.reference = name, sentence, reference
        self.xs, self.ys, self.tolerance, self.floor = xs, ys, tolerance, floor


def uniform(rng, low, high, n=COUNT):
    return [rng.uniform(low, high) for _ in range(n)]


def spread(rng, low_exponent, high_exponent, n=COUNT, negative=True):
    """Magnitudes spread over decades, with random signs."""
    out = []
    for _ in range(n):
        v = 10 ** rng.uniform(low_exponent, high_exponent)
        out.append(-v if negative and rng.random() < 0.5 else v)
    return out


def complexes(rng, low, high, n=COUNT, off_axes=0.05):
    """Complex numbers with both parts at least off_axes away from the axes' cuts."""
    out = []
    while len(out) < n:
        z = complex(rng.uniform(low, high), rng.uniform(low, high))
        if abs(z.real) > off_axes and abs(z.imag) > off_axes:
            out.append(z)
    return out


def reduced_sin(v):
    """Sine with the argument reduced by the double 2 pi, as the program reduces it."""
    two_pi = 6.283185307179586
    a = abs(v)
    r = math.sin(a - two_pi * math.floor(a / two_pi))
    return -r if v < 0 else r


def binomial(x, y):
    if x == int(x) and y == int(y) and 0 <= x <= y:
        return float(math.comb(int(y), int(x)))
    if max(y, x, y - x) <= 170:
        return math.gamma(y + 1) / math.gamma(x + 1) / math.gamma(y - x + 1)
    return math.exp(math.lgamma(y + 1) - math.lgamma(x + 1) - math.lgamma(y - x + 1))


def residue(x, y):
    return y - x * math.floor(y / x)


def cases(rng):
    reals = spread(rng, -5, 5)
    positive = spread(rng, -5, 5, negative=False)
    small_ints = [rng.randint(-60000, 60000) for _ in range(COUNT)]
    z1, z2 = complexes(rng, -50, 50), complexes(rng, -50, 50)
    out = [
        Case('plus', 'x + y', lambda x, y: x + y, reals, spread(rng, -5, 5), 0),
        Case('minus', 'x - y', lambda x, y: x - y, reals, spread(rng, -5, 5), 0),
        Case('times', 'x * y', lambda x, y: x * y, reals, spread(rng, -5, 5), 0),
        Case('divide', 'x % y', lambda x, y: x / y, reals, spread(rng, -5, 5), 0),
        Case('integer times', 'x * y', lambda x, y: float(x * y), small_ints,
             [rng.randint(-60000, 60000) for _ in range(COUNT)], 0),
        Case('complex plus', 'x + y', lambda x, y: x + y, z1, z2, 0),
        Case('complex times', 'x * y', lambda x, y: x * y, z1, z2, 1e-15),
        Case('complex divide', 'x % y', lambda x, y: x / y, z1, z2, 1e-15),
        Case('magnitude', '| x', abs, z1, None, 1e-15),
        Case('residue', 'x | y', residue, uniform(rng, 0.5, 20), uniform(rng, -900, 900), 1e-13,
             1.0),
        Case('gcd', 'x +. y', lambda x, y: float(math.gcd(x, y)), small_ints,
             [rng.randint(-60000, 60000) for _ in range(COUNT)], 0),
        Case('lcm', 'x *. y', lambda x, y: float(math.lcm(x, y) * (1 if x * y >= 0 else -1)),
             small_ints, [rng.randint(-60000, 60000) for _ in range(COUNT)], 0),
        Case('exp', '^ x', math.exp, uniform(rng, -700, 700), None, 1e-15),
        Case('complex exp', '^ x', cmath.exp, complexes(rng, -300, 300), None, 1e-12),
        Case('log', '^. x', math.log, positive, None, 1e-15),
        Case('log of negatives', '^. x', cmath.log, [-v for v in positive], None, 1e-15),
        Case('complex log', '^. x', cmath.log, z1, None, 1e-15),
        Case('sqrt', '%: x', math.sqrt, positive, None, 1e-15),
        Case('sqrt of negatives', '%: x', cmath.sqrt, [-v for v in positive], None, 1e-15),
        Case('complex sqrt', '%: x', cmath.sqrt, z1, None, 1e-15),
        Case('power', 'x ^ y', math.pow, spread(rng, -3, 3, negative=False),
             uniform(rng, -30, 30), 2e-13),
        Case('integral power', 'x ^ y', math.pow, uniform(rng, -3, 3),
             [rng.randint(-40, 40) for _ in range(COUNT)], 1e-13),
        Case('complex power', 'x ^ y', lambda x, y: x ** y, complexes(rng, -5, 5),
             complexes(rng, -3, 3), 1e-12),
        Case('logarithm', 'x ^. y', lambda x, y: math.log(y) / math.log(x), spread(rng, -3, 3, negative=False),
             positive, 1e-14),
        Case('sine', '1 o. x', math.sin, uniform(rng, -6.28, 6.28), None, 1e-15),
        Case('cosine', '2 o. x', math.cos, uniform(rng, -6.28, 6.28), None, 1e-15),
        Case('tangent', '3 o. x', math.tan, uniform(rng, -1.5, 1.5), None, 4e-16 * 8),
        Case('reduced sine', '1 o. x', reduced_sin, uniform(rng, -1e6, 1e6), None, 0),
        Case('0 o.', '0 o. x', lambda v: math.sqrt(1 - v * v), uniform(rng, -0.99, 0.99), None,
             1e-14),
        Case('4 o.', '4 o. x', lambda v: math.sqrt(1 + v * v), uniform(rng, -1e3, 1e3), None,
             1e-14),
        Case('sinh', '5 o. x', math.sinh, uniform(rng, -700, 700), None, 1e-15),
        Case('cosh', '6 o. x', math.cosh, uniform(rng, -700, 700), None, 1e-15),
        Case('tanh', '7 o. x', math.tanh, uniform(rng, -20, 20), None, 1e-14),
        Case('arcsine', '_1 o. x', math.asin, uniform(rng, -0.999, 0.999), None, 1e-13),
        Case('arccosine', '_2 o. x', math.acos, uniform(rng, -0.999, 0.999), None, 1e-13),
        Case('arctangent', '_3 o. x', math.atan, spread(rng, -6, 6), None, 1e-13),
        Case('_4 o.', '_4 o. x', lambda v: math.sqrt(v * v - 1), uniform(rng, 1.01, 1e3), None,
             1e-13),
        Case('arcsinh', '_5 o. x', math.asinh, spread(rng, -6, 6), None, 1e-11),
        Case('arccosh', '_6 o. x', math.acosh, uniform(rng, 1.001, 1e6), None, 1e-11),
        Case('arctanh', '_7 o. x', math.atanh, uniform(rng, -0.999, 0.999), None, 1e-11),
        Case('tiny arcsine', '_1 o. x', math.asin, spread(rng, -300, -2), None, 1e-13),
        Case('tiny arctangent', '_3 o. x', math.atan, spread(rng, -300, -2), None, 1e-13),
        Case('tiny arcsinh', '_5 o. x', math.asinh, spread(rng, -300, -2), None, 1e-13),
        Case('tiny arctanh', '_7 o. x', math.atanh, spread(rng, -300, -2), None, 1e-13),
        Case('angle', '12 o. x', cmath.phase, z1, None, 1e-15),
        Case('complex sine', '1 o. x', cmath.sin, complexes(rng, -6, 6), None, 1e-13),
        Case('complex cosine', '2 o. x', cmath.cos, complexes(rng, -6, 6), None, 1e-13),
        Case('complex tangent', '3 o. x', cmath.tan, complexes(rng, -3, 3), None, 1e-12),
        Case('complex sinh', '5 o. x', cmath.sinh, complexes(rng, -6, 6), None, 1e-13),
        Case('complex cosh', '6 o. x', cmath.cosh, complexes(rng, -6, 6), None, 1e-13),
        Case('complex tanh', '7 o. x', cmath.tanh, complexes(rng, -3, 3), None, 1e-12),
        Case('complex arcsine', '_1 o. x', cmath.asin, complexes(rng, -3, 3), None, 1e-11),
        Case('complex arccosine', '_2 o. x', cmath.acos, complexes(rng, -3, 3), None, 1e-11),
        Case('complex arctangent', '_3 o. x', cmath.atan, complexes(rng, -3, 3), None, 1e-11),
        Case('complex arcsinh', '_5 o. x', cmath.asinh, complexes(rng, -3, 3), None, 1e-11),
        Case('complex arccosh', '_6 o. x', cmath.acosh,
             [z for z in complexes(rng, -3, 3) if z.real > 0], None, 1e-11),
        Case('complex arctanh', '_7 o. x', cmath.atanh, complexes(rng, -3, 3), None, 1e-11),
        Case('factorial', '! x', lambda v: math.gamma(v + 1), uniform(rng, -169.5, 169.5), None,
             1e-12),
        Case('binomial', 'x ! y', binomial, uniform(rng, 0, 60), uniform(rng, 60, 160), 1e-11),
        Case('large binomial', 'x ! y', binomial, uniform(rng, 0, 30), uniform(rng, 171, 400),
             1e-10),
        Case('integral binomial', 'x ! y', binomial, [rng.randint(0, 30) for _ in range(COUNT)],
             [rng.randint(30, 60) for _ in range(COUNT)], 1e-15),
    ]
    return out


def chunks(case):
    """Groups of argument indices whose assignments fit on one line each."""
    group, width = [], 0
    for i in range(len(case.xs)):
        w = len(text_of(case.xs[i])) + 1
        if case.ys is not None:
            w = max(w, len(text_of(case.ys[i])) + 1)
        if group and width + w > LINE_LIMIT:
            yield group
            group, width = [], 0
        group.append(i)
        width += w
    if group:
        yield group


def main():
    program = program_or_none()
    if program is None:
        return SKIPPED
    rng = random.Random(20240607)
    all_cases = cases(rng)
    lines, expected = [], []
    for case in all_cases:
        for group in chunks(case):
            lines.append('x =: ' + ' '.join(text_of(case.xs[i]) for i in group))
            if case.ys is not None:
                lines.append('y =: ' + ' '.join(text_of(case.ys[i]) for i in group))
            lines.append('":!.17 (' + case.sentence + ')')
            expected.append((case, group))
    output = result_lines(program, lines, len(expected))
    if output is None:
        return 1
    failures = {}
    for (case, group), line in zip(expected, output):
        words = line.split()
        if len(words) != len(group):
            failures.setdefault(case.name, []).append('bad line: ' + line[:120])
            continue
        for i, word in zip(group, words):
            x = case.xs[i]
            want = case.reference(x) if case.ys is None else case.reference(x, case.ys[i])
            got = value_of(word)
            if not close(got, want, case.tolerance, case.floor):
                args = text_of(x) if case.ys is None else text_of(x) + ' ' + text_of(case.ys[i])
                failures.setdefault(case.name, []).append(
                    '%s: got %s, want %r' % (args, word, want))
    for case in all_cases:
        bad = failures.get(case.name, [])
        status = 'ok' if not bad else '%d of %d differ' % (len(bad), len(case.xs))
        print('%-20s tolerance %-8g %s' % (case.name, case.tolerance, status))
        for b in bad[:5]:
            print('    ' + b)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
