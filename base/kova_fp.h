// Correctly rounded conversions between decimal text and IEEE 754 doubles.
//
// strtod reads decimal text into the nearest double; dtoa gives the decimal
// digits of a double (by default the shortest digits that read back to the
// same double); freedtoa releases such digits; g_fmt writes a double as the
// shortest text that reads back to it.
//
// Rounding is always to nearest, ties to even, whatever the current
// floating-point rounding mode; the floating-point environment is neither read
// nor changed. The decimal point is always '.', and the locale is never
// consulted. Hexadecimal floating-point text ("0x1p3") is not read.
//
// Thread safety: the functions may be called from any thread. They share
// process-wide state (free lists of big integers, a static memory pool, a
// cache of powers of five, the outstanding digit string), and every call
// holds one process-wide lock while it runs. A digit string returned by dtoa
// stays valid only until freedtoa, or until the next dtoa or g_fmt call from
// any thread: a program that calls dtoa from several threads must copy the
// digits out under its own lock, or use g_fmt, which is safe as it stands.
//
// Memory: big integers come from free lists and a 2304-byte static pool
// before the C library heap is used. When the heap refuses memory the
// conversion fails with the fatal check "Check failed: ... kova_fp: out of
// memory"; if the host's logging settings let the program continue, the call
// returns the failure value given for each function below.
#ifndef BASE_KOVA_FP_H_
#define BASE_KOVA_FP_H_

namespace kova_fp {

// Reads the number at the start of the NUL-terminated text `s00` and returns
// the double nearest to its exact decimal value (ties to even), with any
// number of digits. When `se` is not null, *se receives the address just
// behind the last character used, or `s00` when no number was found.
//
// Accepted, in order: whitespace (0x09-0x0D and space); an optional '+' or
// '-'; decimal digits with an optional '.' (at least one digit on either
// side); an optional exponent, 'e' or 'E', an optional sign and at least one
// digit (without a digit the number ends before the 'e'; an exponent beyond
// 19999 counts as 19999). Instead of digits, "inf", "infinity" or "nan" in
// any case; "nan" may be followed by a hexadecimal payload in parentheses,
// "nan(0x1)", which goes into the low 52 bits of the NaN (the default NaN has
// the bit pattern 0x7FF8000000000000). The sign applies to zero, infinity and
// NaN too ("-0" gives negative zero).
//
// No number: returns +0 with *se = s00. Out of range: a value too large gives
// infinity of its sign, one that rounds to zero gives zero of its sign, and a
// subnormal result is returned correctly rounded; all three set errno to
// ERANGE. errno is never cleared. Out of memory: returns +0 with *se = s00.
double strtod(const char* s00, char** se);

// Returns the decimal digits of `dd` as a NUL-terminated string, owned by
// this module and released with freedtoa (or by the next dtoa or g_fmt call).
// Sets *sign to 1 when the sign bit of `dd` is set (also for -0 and for NaNs
// with the sign bit), else 0; sets *rve, when `rve` is not null, to the
// address of the terminating NUL.
//
// Infinity gives "Infinity" and NaN gives "NaN", both with *decpt = 9999.
// Zero gives "0" with *decpt = 1. Otherwise the digits d1 d2 ... dn have no
// trailing zeros and the value is 0.d1d2...dn x 10^*decpt. The modes:
//   0  the shortest digits whose value lies in the rounding interval of `dd`
//      (the values that read back to `dd`; its ends count only when the last
//      fraction bit of `dd` is 0); of equally short ones the nearest to
//      `dd`. `ndigits` is ignored.
//   1  like 0, but the ends of the interval never count.
//   2  max(1, ndigits) significant digits, correctly rounded (ties to even).
//   3  the digits through `ndigits` places after the decimal point
//      (`ndigits` may be negative), correctly rounded. A value that gives no
//      digit at that place gives "" with *decpt = -ndigits.
//   4, 5  like 2 and 3, but the mode 0 digits are returned when they are
//      fewer (mode 4) or end before the requested place (mode 5).
//   6-9  the same as 2-5, computed without the floating-point shortcut.
// Any other mode acts as 0. Out of memory: returns null with *decpt = 0.
char* dtoa(double dd, int mode, int ndigits, int* decpt, int* sign, char** rve);

// Releases a string returned by dtoa. Null is ignored.
void freedtoa(char* s);

// Writes the shortest text that reads back to `x` into `b` and returns `b`.
// `b` must hold 25 characters; the longest text is 24 characters, such as
// "-1.7976931348623157e+308". Forms: "0", "-0", ".5", "123.456", "100000",
// "1e+06", "1.5e-07", ".0001", "Infinity", "-Infinity", "NaN": the mode 0
// digits of dtoa, in exponent form when the decimal exponent is below -4
// (*decpt <= -4) or more than five zeros would be padded, the exponent with
// at least two digits. Out of memory: writes "".
char* g_fmt(char* b, double x);

}  // namespace kova_fp

#endif  // BASE_KOVA_FP_H_
