#!/usr/bin/env python3
"""Checks pixels of a screenshot (a binary PPM, as xwd_to_ppm.py writes it).

usage: check_pixels.py shot.ppm "x,y,r,g,b,tolerance" ...
Each probe passes when every channel is within the tolerance of the wanted
value. Prints the failing probes and exits 1 when any fails.
"""
import sys


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b'P6' or int(fields[3]) != 255:
        raise SystemExit('%s: not an 8-bit binary PPM' % path)
    return int(fields[1]), int(fields[2]), data[pos:]


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    failed = 0
    for probe in sys.argv[2:]:
        x, y, r, g, b, tol = (int(v) for v in probe.split(','))
        if not (0 <= x < width and 0 <= y < height):
            print('probe %s outside %dx%d' % (probe, width, height))
            failed += 1
            continue
        at = (y * width + x) * 3
        got = tuple(pixels[at:at + 3])
        if any(abs(a - b) > tol for a, b in zip(got, (r, g, b))):
            print('at %d,%d: got %s, want %s within %d' % (x, y, got, (r, g, b), tol))
            failed += 1
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
