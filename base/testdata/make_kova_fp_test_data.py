#!/usr/bin/env python3
"""Writes kova_fp_test_data.h, the expected results of base/kova_fp_test.cc.

Every expected value is computed here with exact rational arithmetic
(fractions.Fraction, decimal.Decimal) and, where Python has its own answer,
checked against it (float() of the text, repr(), the '%e' and '%f' formats).
Run from anywhere; the output goes next to this script:

    python3 base/testdata/make_kova_fp_test_data.py
"""

import decimal
import math
import os
import random
import struct
from decimal import Decimal
from fractions import Fraction

decimal.getcontext().prec = 2000

MAX_FINITE_BITS = 0x7FEFFFFFFFFFFFFF
INF_BITS = 0x7FF0000000000000
HIDDEN = 1 << 52

# The random sample of the round-trip test: splitmix64 from this seed, every
# output taken as the bits of a double, NaNs and infinities skipped.
ROUND_TRIP_SEED = 0x5EED0F1EC0FFEE
ROUND_TRIP_COUNT = 1000000
ROUND_TRIP_PREFIX = 50000  # the sample the sanitizer builds use


def bits_of(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def double_of(bits):
    return struct.unpack('<d', struct.pack('<Q', bits))[0]


def decompose(bits):
    """A positive finite double's bits as (m, e) with value m * 2^e."""
    biased = bits >> 52
    frac = bits & (HIDDEN - 1)
    if biased:
        return frac | HIDDEN, biased - 1075
    return frac, -1074


def value_of(bits):
    m, e = decompose(bits)
    return Fraction(m) * Fraction(2) ** e


def nearest_bits(q):
    """Bits of the double nearest to the Fraction q >= 0, ties to even."""
    if q == 0:
        return 0
    n, d = q.numerator, q.denominator
    e = n.bit_length() - d.bit_length()
    if Fraction(2) ** e > q:
        e -= 1
    ue = -1074 if e < -1022 else e - 52
    scaled = q / Fraction(2) ** ue
    m = scaled.numerator // scaled.denominator
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m % 2 == 1):
        m += 1
    if m == 1 << 53:
        m, ue = 1 << 52, ue + 1
    if m == 0:
        return 0
    if ue > 971:
        return INF_BITS
    if m < HIDDEN:
        return m
    return ((ue + 1075) << 52) | (m - HIDDEN)


def decimal_digits(q):
    """Exact (digits, decpt) of a positive dyadic Fraction: q = 0.digits * 10^decpt."""
    d = Decimal(q.numerator) / Decimal(q.denominator)
    sign, digits, exponent = d.normalize().as_tuple()
    text = ''.join(map(str, digits))
    return text, len(text) + exponent


def text_of(digits, decpt):
    return '0.%se%d' % (digits, decpt)


def pos_exponent(q):
    """k with 10^(k-1) <= q < 10^k."""
    k = 0
    while Fraction(10) ** k <= q:
        k += 1
    while Fraction(10) ** (k - 1) > q:
        k -= 1
    return k


def shortest(bits, ends_count_if_even):
    """Modes 0 and 1: the shortest digits in the rounding interval, nearest."""
    m, e = decompose(bits)
    x = value_of(bits)
    up = Fraction(2) ** e
    down = up / 2 if (m == HIDDEN and e > -1074) else up
    low, high = x - down / 2, x + up / 2
    inclusive = ends_count_if_even and m % 2 == 0
    k = pos_exponent(x)

    def inside(c):
        return (low <= c <= high) if inclusive else (low < c < high)

    for n in range(1, 18):
        unit = Fraction(10) ** (k - n)
        below = (x / unit).numerator // (x / unit).denominator
        found = [c for c in (below, below + 1) if inside(c * unit)]
        if found:
            if len(found) == 2:
                da, db = x - found[0] * unit, found[1] * unit - x
                c = found[0] if da < db else found[1] if db < da else (
                    found[0] if found[0] % 2 == 0 else found[1])
            else:
                c = found[0]
            return decimal_digits(c * unit)
    raise AssertionError('no shortest form for %x' % bits)


def round_half_even(q):
    f = q.numerator // q.denominator
    rest = q - f
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and f % 2 == 1):
        f += 1
    return f


def fixed(bits, by_places, ndigits):
    """Modes 2 and 3: correctly rounded digits, trailing zeros removed."""
    x = value_of(bits)
    k = pos_exponent(x)
    wanted = k + ndigits if by_places else max(1, ndigits)
    place = k - wanted  # the value of the last digit is 10^place
    c = round_half_even(x / Fraction(10) ** place)
    if c == 0:
        return '', -ndigits
    return decimal_digits(c * Fraction(10) ** place)


def fixed_via_python(x, by_places, ndigits):
    """Python's own '%e' / '%f' formatting, as a second opinion."""
    if by_places:
        if ndigits < 0:
            return None
        text = '%.*f' % (ndigits, x)
        q = Fraction(text)
        if q == 0:
            return '', -ndigits
        return decimal_digits(q)
    text = '%.*e' % (max(1, ndigits) - 1, x)
    return decimal_digits(Fraction(text))


def repr_digits(x):
    """(digits, decpt) of repr(x) for a positive finite x."""
    text = repr(x)
    mantissa, _, exponent = text.partition('e')
    whole, _, fraction = mantissa.partition('.')
    if fraction == '0':
        fraction = ''
    everything = whole + fraction
    significant = everything.lstrip('0')
    decpt = len(significant) + int(exponent or 0) - len(fraction)
    return significant.rstrip('0'), decpt


def mode_result(bits, mode, ndigits):
    if mode == 0:
        result = shortest(bits, True)
        assert result == repr_digits(double_of(bits)), hex(bits)
        return result
    if mode == 1:
        return shortest(bits, False)
    if mode in (2, 3):
        result = fixed(bits, mode == 3, ndigits)
        other = fixed_via_python(double_of(bits), mode == 3, ndigits)
        assert other is None or other == result, (hex(bits), mode, ndigits, result, other)
        return result
    digits, decpt = shortest(bits, True)
    if mode == 4 and len(digits) < max(1, ndigits):
        return digits, decpt
    if mode == 5 and len(digits) - decpt < ndigits:
        return digits, decpt
    return fixed(bits, mode == 5, ndigits)


def g_fmt(bits):
    sign = '-' if bits >> 63 else ''
    bits &= (1 << 63) - 1
    if bits == INF_BITS:
        return sign + 'Infinity'
    if bits == 0:
        return sign + '0'
    digits, decpt = repr_digits(double_of(bits))
    n = len(digits)
    if decpt <= -4 or decpt > n + 5:
        out = digits[0] + ('.' + digits[1:] if n > 1 else '')
        return '%s%se%s%02d' % (sign, out, '-' if decpt - 1 < 0 else '+', abs(decpt - 1))
    if decpt <= 0:
        return sign + '.' + '0' * -decpt + digits
    if decpt < n:
        return sign + digits[:decpt] + '.' + digits[decpt:]
    return sign + digits + '0' * (decpt - n)


def next_up(bits):
    return bits + 1


# ---------------------------------------------------------------------------
# Doubles the tables are built around.

def sample_doubles(rng):
    fixed_values = [1.0, 0.1, 0.2, 0.3, 1 / 3, 2 / 3, 123.456, 1e23, 9007199254740992.0,
                    0.5, 1.5, 2.5, 9.5, 0.125, 0.05, 0.25, 1e15, 1e15 + 0.5, 123456789012345.0,
                    999999999999999.0, 1e16, 2.0 ** 53 + 2, 1e21, 1e22, 5e-324, 1e-5,
                    1.5e-7, 0.0001, 2.0 ** -1022, 2.0 ** -1022 - 5e-324, 1.7976931348623157e308,
                    2.0 ** 1023, 2.0 ** -1073, 1e-310, 3.0, 100000.0, 12300000.0, 1.2345678901234568e20,
                    0.9999999999999999, 9.999999999999999e22, 4.35, 0.0049999999999999992]
    values = [bits_of(v) for v in fixed_values]
    values += [bits_of(2.0 ** p) for p in (-1074, -1000, -500, -60, -1, 52, 53, 54, 200, 1000)]
    values += [bits_of(float('1e%d' % p)) for p in (-323, -300, -200, -100, -20, -10, 10, 20, 100, 200, 300, 308)]
    values += [HIDDEN - 1, HIDDEN, HIDDEN + 1, 1, 2, 3, 0x000FFFFFFFFFFFFE]
    while len(values) < 130:
        bits = rng.getrandbits(63)
        if bits >> 52 != 0x7FF:
            values.append(bits)
    while len(values) < 160:
        values.append(bits_of(rng.uniform(1e-5, 1e5)))
    out = []
    for v in values:
        if v not in out:
            out.append(v)
    return out


def dtoa_rows(doubles):
    rows = []
    for index, bits in enumerate(doubles):
        plans = [(0, 0), (1, 0)]
        plans += [(2, n) for n in (0, 1, 3, 10, 14, 15, 17, 20, 40)]
        plans += [(3, n) for n in (-3, 0, 2, 5, 10, 20)]
        plans += [(4, n) for n in (1, 5, 16, 17, 20)]
        plans += [(5, n) for n in (-2, 0, 3, 10, 17)]
        if index < 20 or double_of(bits) < 1e-300:  # whole expansions
            plans += [(3, 1100), (2, 800)]
        for mode, ndigits in plans:
            digits, decpt = mode_result(bits, mode, ndigits)
            rows.append((bits, mode, ndigits, digits, decpt))
    return rows


def exact_text(q):
    digits, decpt = decimal_digits(q)
    return text_of(digits, decpt)


def strtod_texts(doubles, rng):
    texts = []
    for bits in doubles:
        if bits >= MAX_FINITE_BITS:
            continue
        mid = (value_of(bits) + value_of(next_up(bits))) / 2
        digits, decpt = decimal_digits(mid)
        unit40 = Fraction(10) ** (decpt - 40)
        texts.append(text_of(digits, decpt))                 # exactly halfway
        texts.append(exact_text(mid + unit40))               # above in the 40th digit
        texts.append(exact_text(mid - unit40))               # below in the 40th digit
        cut = digits[:40]
        texts.append(text_of(cut, decpt))                    # the first 40 digits
        texts.append(exact_text(Fraction(text_of(cut, decpt)) + unit40))
        tail = Fraction(10) ** (decpt - len(digits) - 60)
        texts.append(exact_text(mid + tail))                 # a hair above, long
        texts.append(exact_text(mid - tail))                 # a hair below, long
    # The limits of the range.
    top = (value_of(MAX_FINITE_BITS) + Fraction(2) ** 1024) / 2
    bottom = Fraction(2) ** -1075
    for q in (top, bottom):
        for delta in (0, Fraction(10) ** (pos_exponent(q) - 30), Fraction(10) ** (pos_exponent(q) - 800)):
            texts.append(exact_text(q + delta))
            if delta:
                texts.append(exact_text(q - delta))
    texts += ['1.7976931348623158e308', '1.7976931348623159e308', '1e308', '1e309',
              '-1e400', '1e-324', '2.4703282292062327e-324', '2.4703282292062328e-324',
              '2.5e-324', '3e-324', '4.9e-324', '-4.9e-324', '2.2250738585072011e-308',
              '2.2250738585072012e-308', '2.2250738585072014e-308', '1e-400',
              '0.000000001e317', '100000e-330', '123456789012345678901234567890e-350',
              '1e+0000000000000000000308', '1e000000001', '1e-0000307', '9007199254740993',
              '9007199254740993.0000000000000000000000000000000000000001', '0.1', '-0.1',
              '+000123.45', '-0.000123', '   \t\n-1.5', '123456789012345678', '1e23',
              '8.98846567431158e307', '4.4501477170144023e-308', '2.2250738585072012e-308',
              '0.' + '0' * 330 + '1e330', '1' + '0' * 400 + 'e-400', '1' * 120, '0.' + '9' * 120,
              '1' * 16 + 'e10', '1' * 15 + 'e22', '1' * 15 + 'e23', '123e-22', '123e-23',
              '9' * 15 + 'e22', '7e22', '7e-22']
    # Random texts of up to 60 digits across the range, and long ones.
    for _ in range(300):
        n = rng.randint(1, 60)
        digits = str(rng.randint(1, 9)) + ''.join(rng.choice('0123456789') for _ in range(n - 1))
        texts.append('%s%se%d' % (rng.choice(['', '-']), digits, rng.randint(-345, 310) - n))
    for _ in range(40):
        n = rng.randint(100, 400)
        digits = str(rng.randint(1, 9)) + ''.join(rng.choice('0123456789') for _ in range(n - 1))
        texts.append('%s.%se%d' % (digits[:1], digits[1:], rng.randint(-330, 308)))
    return texts


def strtod_rows(texts):
    rows = []
    for text in texts:
        q = Fraction(text.strip())
        negative = q < 0
        bits = nearest_bits(abs(q))
        assert bits == bits_of(abs(float(text))), text
        erange = bits == INF_BITS or bits < HIDDEN
        if negative:
            bits |= 1 << 63
        rows.append((text, bits, erange))
    return rows


def splitmix64(state):
    state = (state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
    return state, z ^ (z >> 31)


def round_trip_hashes():
    """FNV-1a 64 of "<sign><digits> <decpt>\\n" over the mode 0 result of each
    double of the sample; the hash after the prefix and after all of it."""
    h = 0xCBF29CE484222325
    state = ROUND_TRIP_SEED
    count = 0
    prefix_hash = None
    while count < ROUND_TRIP_COUNT:
        state, bits = splitmix64(state)
        if (bits >> 52) & 0x7FF == 0x7FF:
            continue
        x = double_of(bits)
        sign = '-' if bits >> 63 else ''
        if x == 0:
            digits, decpt = '0', 1
        else:
            digits, decpt = repr_digits(abs(x))
        for byte in ('%s%s %d\n' % (sign, digits, decpt)).encode():
            h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
        count += 1
        if count == ROUND_TRIP_PREFIX:
            prefix_hash = h
    return prefix_hash, h


def c_string(text):
    return '"%s"' % text.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def main():
    rng = random.Random(20261215)
    doubles = sample_doubles(rng)
    strtod = strtod_rows(strtod_texts(doubles, rng))
    dtoa = dtoa_rows(doubles)
    gfmt_doubles = doubles + [rng.getrandbits(64) for _ in range(300)]
    gfmt = [(b, g_fmt(b)) for b in gfmt_doubles if (b >> 52) & 0x7FF != 0x7FF]
    for bits, text in gfmt:
        assert float(text.replace('Infinity', 'inf')) == double_of(bits) and len(text) <= 24
    prefix_hash, full_hash = round_trip_hashes()

    out = []
    out.append('// Generated by make_kova_fp_test_data.py; do not edit.')
    out.append('#ifndef BASE_TESTDATA_KOVA_FP_TEST_DATA_H_')
    out.append('#define BASE_TESTDATA_KOVA_FP_TEST_DATA_H_')
    out.append('')
    out.append('#include "base/basictypes.h"')
    out.append('')
    out.append('namespace kova_fp_test_data {')
    out.append('')
    out.append('struct StrtodCase {')
    out.append('  const char* text;')
    out.append('  uint64 bits;     // of the correctly rounded double')
    out.append('  bool erange;     // overflow, underflow to zero or a subnormal result')
    out.append('};')
    out.append('')
    out.append('const StrtodCase kStrtodCases[] = {')
    for text, bits, erange in strtod:
        out.append('    {%s, 0x%016XULL, %s},' % (c_string(text), bits, 'true' if erange else 'false'))
    out.append('};')
    out.append('')
    out.append('struct DtoaCase {')
    out.append('  uint64 bits;')
    out.append('  int mode;')
    out.append('  int ndigits;')
    out.append('  const char* digits;')
    out.append('  int decpt;')
    out.append('};')
    out.append('')
    out.append('const DtoaCase kDtoaCases[] = {')
    for bits, mode, ndigits, digits, decpt in dtoa:
        out.append('    {0x%016XULL, %d, %d, "%s", %d},' % (bits, mode, ndigits, digits, decpt))
    out.append('};')
    out.append('')
    out.append('struct GFmtCase {')
    out.append('  uint64 bits;')
    out.append('  const char* text;')
    out.append('};')
    out.append('')
    out.append('const GFmtCase kGFmtCases[] = {')
    for bits, text in gfmt:
        out.append('    {0x%016XULL, "%s"},' % (bits, text))
    out.append('};')
    out.append('')
    out.append('// The round-trip sample: splitmix64 from kRoundTripSeed, NaN and infinity')
    out.append('// patterns skipped; FNV-1a 64 of "<sign><digits> <decpt>\\n" per double.')
    out.append('const uint64 kRoundTripSeed = 0x%XULL;' % ROUND_TRIP_SEED)
    out.append('const int kRoundTripCount = %d;' % ROUND_TRIP_COUNT)
    out.append('const uint64 kRoundTripHash = 0x%016XULL;' % full_hash)
    out.append('const int kRoundTripPrefixCount = %d;' % ROUND_TRIP_PREFIX)
    out.append('const uint64 kRoundTripPrefixHash = 0x%016XULL;' % prefix_hash)
    out.append('')
    out.append('}  // namespace kova_fp_test_data')
    out.append('')
    out.append('#endif  // BASE_TESTDATA_KOVA_FP_TEST_DATA_H_')
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'kova_fp_test_data.h')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')
    print('%s: %d strtod, %d dtoa, %d g_fmt cases' % (path, len(strtod), len(dtoa), len(gfmt)))


if __name__ == '__main__':
    main()
