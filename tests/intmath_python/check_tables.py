"""The cosine, tangent and square-root tables against series summed in decimal
arithmetic at 40 digits. The angles whose values are rational (multiples of
60 and 90 degrees for the cosine, 0 and 45 for the tangent) land exactly on an
integer, so they are taken as exact values, not from a series."""
import math
import subprocess
import sys
from decimal import Decimal, getcontext

getcontext().prec = 40
EPS = Decimal(10) ** -38


def arctan_inverse(x):
    """arctan(1/x) for an integer x > 1, by its series."""
    x = Decimal(x)
    total, power, n, sign = Decimal(0), 1 / x, 1, 1
    while power / n > EPS:
        total += sign * power / n
        power /= x * x
        n += 2
        sign = -sign
    return total


PI = 16 * arctan_inverse(5) - 4 * arctan_inverse(239)


def series(r, first_power):
    """sin (first_power 1) or cos (first_power 0) of r radians."""
    term = r if first_power else Decimal(1)
    total, n = Decimal(0), first_power
    while abs(term) > EPS:
        total += term
        term = -term * r * r / ((n + 1) * (n + 2))
        n += 2
    return total


def radians(d):
    return PI * d / 180


EXACT_COS = {0: 1, 60: Decimal("0.5"), 90: 0, 120: Decimal("-0.5"), 180: -1,
             240: Decimal("-0.5"), 270: 0, 300: Decimal("0.5")}


def cos_entry(d):
    value = Decimal(EXACT_COS[d]) if d in EXACT_COS else series(radians(d), 0)
    v = int(32768 * value)  # toward zero
    v = max(-32767, min(32767, v))
    return 16383 if d == 300 else v


def tan_entry(d):
    if d == 90:
        return 32767
    if d in (0, 45):
        return {0: 0, 45: 256}[d]
    r = radians(d)
    return math.floor(256 * series(r, 1) / series(r, 0))


def sqrt_entry(n):
    v = math.floor(Decimal(256) * Decimal(n).sqrt())
    return (v >> 8, v & 255)


lines = dict(line.split(" ", 1) for line in
             subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout.splitlines())
cos = [int(v) for v in lines["cos"].split()]
tan = [int(v) for v in lines["tan"].split()]
sq = [tuple(int(p) for p in v.split(":")) for v in lines["sqrt"].split()]

failures = []
if len(cos) != 360 or len(tan) != 91 or len(sq) != 101:
    failures.append(f"table sizes {len(cos)}, {len(tan)}, {len(sq)}")
else:
    failures += [f"cos_table[{d}] = {cos[d]}, want {cos_entry(d)}" for d in range(360) if cos[d] != cos_entry(d)]
    failures += [f"tan_table[{d}] = {tan[d]}, want {tan_entry(d)}" for d in range(91) if tan[d] != tan_entry(d)]
    failures += [f"sqrt_table[{n}] = {sq[n]}, want {sqrt_entry(n)}" for n in range(101) if sq[n] != sqrt_entry(n)]
    # The entries the rest of the game is known to rely on.
    for what, got, want in [("cos 120", cos[120], -16384), ("cos 300", cos[300], 16383), ("cos 60", cos[60], 16384),
                            ("tan 45", tan[45], 256), ("tan 89", tan[89], 14666), ("sqrt 2", sq[2], (1, 106)),
                            ("sqrt 100", sq[100], (10, 0))]:
        if got != want:
            failures.append(f"{what}: {got}, want {want}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
