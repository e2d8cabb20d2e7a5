#!/usr/bin/env python3
"""Writes hash_vectors.inc: expected values of the base/hash functions.

The hashes are computed here from their algorithm descriptions with Python's
unbounded integers, independently of the C++ code, so that the table checks
the C++ implementation. Run from this directory:

    python3 hash_vectors.py > hash_vectors.inc
"""

M64 = (1 << 64) - 1
M32 = (1 << 32) - 1
M128 = (1 << 128) - 1
SEED = 19820125


def murmur64a(data, seed):
    m, r = 0xC6A4A7935BD1E995, 47
    h = (seed ^ (len(data) * m)) & M64
    n = len(data) // 8 * 8
    for i in range(0, n, 8):
        k = int.from_bytes(data[i:i + 8], "little")
        k = (k * m) & M64
        k ^= k >> r
        k = (k * m) & M64
        h ^= k
        h = (h * m) & M64
    tail = data[n:]
    if tail:
        for j, b in enumerate(tail):
            h ^= b << (8 * j)
        h = (h * m) & M64
    h ^= h >> r
    h = (h * m) & M64
    h ^= h >> r
    return h


def murmur32a(data, seed):
    m, r = 0x5BD1E995, 24
    h = (seed ^ (len(data) * m)) & M32
    n = len(data) // 4 * 4
    for i in range(0, n, 4):
        k = int.from_bytes(data[i:i + 4], "little")
        k = (k * m) & M32
        k ^= k >> r
        k = (k * m) & M32
        h = (h * m) & M32
        h ^= k
    tail = data[n:]
    if tail:
        for j, b in enumerate(tail):
            h ^= b << (8 * j)
        h = (h * m) & M32
    h ^= h >> 13
    h = (h * m) & M32
    h ^= h >> 15
    return h


def rotl32(x, r):
    return ((x << r) | (x >> (32 - r))) & M32


def murmur3_32(data, seed):
    c1, c2 = 0xCC9E2D51, 0x1B873593
    h = seed & M32
    n = len(data) // 4 * 4
    for i in range(0, n, 4):
        k = int.from_bytes(data[i:i + 4], "little")
        k = rotl32((k * c1) & M32, 15)
        k = (k * c2) & M32
        h ^= k
        h = rotl32(h, 13)
        h = (h * 5 + 0xE6546B64) & M32
    tail = data[n:]
    if tail:
        k = int.from_bytes(tail, "little")
        k = rotl32((k * c1) & M32, 15)
        k = (k * c2) & M32
        h ^= k
    h ^= len(data) & M32
    h ^= h >> 16
    h = (h * 0x85EBCA6B) & M32
    h ^= h >> 13
    h = (h * 0xC2B2AE35) & M32
    h ^= h >> 16
    return h


def fnv1(data, basis, prime, mask):
    h = basis
    for b in data:
        h = (h * prime) & mask
        h ^= b
    return h


FNV128_BASIS = 0x6C62272E07BB014262B821756295C58D
FNV128_PRIME = (1 << 88) + 315


def fnv1a128_add(h, b):
    return ((h ^ b) * FNV128_PRIME) & M128


def fnv128(data):
    h = FNV128_BASIS
    for b in data:
        h = fnv1a128_add(h, b)
    return h


IN_TAG, IN_SCRIPT, IN_TITLE, IN_TEXT, IN_STYLE = range(5)
WS = b"\t\n\r "


def content_hash(data):
    """The HTML content hash, a straight reading of its state table."""
    n = len(data)
    h = FNV128_BASIS
    if n == 0:
        return h
    low = data.lower()  # ASCII case folding of the bytes

    def follows(p, word):
        return low[p:p + len(word)] == word

    def after_angle(p):
        while p < n and data[p] != ord(">"):
            p += 1
        return p + 1

    state, i = IN_TEXT, 0
    while i < n:
        c = data[i]
        if ord("0") <= c <= ord("9"):
            if state in (IN_SCRIPT, IN_TITLE):
                h = fnv1a128_add(h, c)
            i += 1
        elif c in WS:
            i += 1
        elif c == ord("<") and i + 1 < n and data[i + 1] == ord("/"):
            j = i + 1
            if state in (IN_SCRIPT, IN_TITLE, IN_STYLE):
                if j < n - 7 and follows(j + 1, b"script"):
                    state, i = IN_TAG, j + 7
                elif state == IN_STYLE and j < n - 6 and follows(j + 1, b"style"):
                    state, i = IN_TAG, j + 6
                elif state == IN_TITLE and j < n - 6 and follows(j + 1, b"title"):
                    state, i = IN_TAG, j + 6
                else:
                    i = j + 1
            else:
                i = after_angle(i)
                state = IN_TEXT
        elif c == ord("<"):
            if i < n - 7 and follows(i + 1, b"script"):
                state, i = IN_SCRIPT, after_angle(i)
            elif i < n - 6 and follows(i + 1, b"style"):
                state, i = IN_STYLE, after_angle(i)
            elif state != IN_SCRIPT and i < n - 6 and follows(i + 1, b"title"):
                state, i = IN_TITLE, after_angle(i)
            elif state != IN_SCRIPT and i < n - 5 and follows(i + 1, b"meta"):
                state = IN_TEXT
                k = i + 5
                while k < n and data[k] != ord(">"):
                    if data[k] not in b" \n\r\t\"/":
                        h = fnv1a128_add(h, data[k])
                    k += 1
                i = k + 1
            else:
                if state not in (IN_SCRIPT, IN_STYLE, IN_TITLE):
                    state = IN_TAG
                i += 1
        elif c == ord(">"):
            if state == IN_TAG:
                state = IN_TEXT
            i += 1
        else:
            attr = None
            if c in b"hH" and state == IN_TAG and i < n - 6 and data[i - 1] in b" \n\r" \
                    and follows(i + 1, b"ref") and data[i + 4] == ord("=") and data[i + 5] in b"\"'":
                attr = i + 6
            elif c in b"sS" and state == IN_TAG and i < n - 5 and data[i - 1] in b" \n\r" \
                    and follows(i + 1, b"rc") and data[i + 3] == ord("=") and data[i + 4] in b"\"'":
                attr = i + 5
            if attr is not None:
                k = attr
                while k < n and data[k] not in b"\"'":
                    h = fnv1a128_add(h, data[k])
                    k += 1
                i = k + 1
            else:
                if state in (IN_SCRIPT, IN_TITLE, IN_TEXT):
                    h = fnv1a128_add(h, c)
                i += 1
    return h


def inputs():
    """(name, bytes): the documented strings, then every tail length 0-16 in
    three byte patterns: printable, all at or above 0x80, and all 0xff."""
    yield "empty", b""
    yield "abc", b"abc"
    yield "hello_2024", b"Hello 2024 world"
    yield "html", (b"<html><head><title>Page 12</title><meta name=\"k\" content=\"a b/c\">"
                   b"<style>p{color:red}</style><script>var x=1;</script></head>"
                   b"<body class=x><a href=\"http://e.com/a b\">Link 7</a>"
                   b"<img src='p.png'> text\xc3\xa9 9</body></html>")
    yield "meta_unclosed", b"<meta name=x"
    for n in range(17):
        yield "ascii_%d" % n, bytes(0x21 + (i * 7 + n) % 94 for i in range(n))
        yield "high_%d" % n, bytes(0x80 + (i * 29 + n * 3) % 128 for i in range(n))
        yield "ff_%d" % n, b"\xff" * n


def c_bytes(data):
    return '"' + "".join("\\x%02x" % b for b in data) + '"'


def main():
    print("// Generated by hash_vectors.py; do not edit.")
    print("// {name, bytes, length, Fingerprint, Fingerprint32, MurmurHash64A seed 0,")
    print("//  MurmurHash32A seed 0, MurmurHash3_32 seed 0, MurmurHash3_32 seed SEED,")
    print("//  FNV32, FNV64, FNV128 low, FNV128 high, ContentHash low, ContentHash high}")
    for name, data in inputs():
        f128 = fnv128(data)
        ch = content_hash(data)
        values = [
            murmur64a(data, SEED), murmur32a(data, SEED),
            murmur64a(data, 0), murmur32a(data, 0),
            murmur3_32(data, 0), murmur3_32(data, SEED),
            fnv1(data, 0x811C9DC5, 16777619, M32),
            fnv1(data, 0xCBF29CE484222325, 0x100000001B3, M64),
            f128 & M64, f128 >> 64, ch & M64, ch >> 64,
        ]
        widths = [64, 32, 64, 32, 32, 32, 32, 64, 64, 64, 64, 64]
        texts = ["0x%016xULL" % v if w == 64 else "0x%08xU" % v for v, w in zip(values, widths)]
        print('{"%s", %s, %d, %s},' % (name, c_bytes(data), len(data), ", ".join(texts)))


if __name__ == "__main__":
    main()
