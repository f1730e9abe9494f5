"""Compares the game's first 1,000 random values from 0x5A5A with a model."""
import subprocess
import sys


def model(seed, count):
    out = []
    for _ in range(count):
        low = seed & 1
        seed >>= 1
        if low:
            seed ^= 0xB400
        out.append(seed)
    return out


def main():
    got = [int(line) for line in subprocess.run(
        [sys.argv[1]], check=True, capture_output=True, text=True).stdout.split()]
    want = model(0x5A5A, 1000)
    if got != want:
        first = next(i for i, (g, w) in enumerate(zip(got + [None] * 1000, want)) if g != w)
        print(f"value {first}: game {got[first] if first < len(got) else None}, model {want[first]}")
        return 1
    print("1000 values agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
