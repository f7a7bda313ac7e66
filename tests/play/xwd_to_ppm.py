#!/usr/bin/env python3
"""Converts an X window dump (xwd -root) into a binary 8-bit PPM.

usage: xwd_to_ppm.py dump.xwd out.ppm

xwd names 24 bits per pixel for a depth-24 root once a window with another
visual stands on it (the game's GL window), yet writes each pixel in 4 bytes;
a converter that believes the header reads every line skewed. Here the bytes
a pixel takes come from the line length, and the colour masks say where each
channel lies. Only true-colour dumps in the Z pixmap format are read; any
other dump, or one shorter than its header says, is refused.
"""
import struct
import sys

HEADER_FIELDS = 25  # 32-bit words before the window name


def fail(message):
    raise SystemExit('xwd_to_ppm: %s' % message)


def shift_and_width(mask):
    if mask == 0:
        fail('a colour mask is empty')
    shift = (mask & -mask).bit_length() - 1
    width = (mask >> shift).bit_length()
    if (mask >> shift) != (1 << width) - 1:
        fail('a colour mask is not one run of bits: %#x' % mask)
    return shift, width


def convert(data):
    if len(data) < 4 * HEADER_FIELDS:
        fail('shorter than a dump header')
    # The header is big-endian whatever the pixels' byte order.
    (header_size, version, pixmap_format, depth, width, height, _xoffset, byte_order, _unit, _bit_order, _pad,
     bits_per_pixel, bytes_per_line, visual_class, red_mask, green_mask, blue_mask, _bits_per_rgb,
     _colormap_entries, ncolors) = struct.unpack('>20I', data[:80])
    if version != 7 or pixmap_format != 2:
        fail('not a version 7 Z pixmap dump')
    if visual_class not in (4, 5):  # TrueColor, DirectColor
        fail('not a true-colour dump (visual class %d)' % visual_class)
    if not (0 < width <= 16384 and 0 < height <= 16384) or depth > 32 or bits_per_pixel > 32:
        fail('unlikely size %dx%d, depth %d' % (width, height, depth))
    pixel_bytes = bytes_per_line // width
    if header_size < 4 * HEADER_FIELDS or pixel_bytes not in (3, 4) or pixel_bytes * 8 < bits_per_pixel:
        fail('header of %d bytes, %d bytes a line for %d pixels' % (header_size, bytes_per_line, width))
    start = header_size + 12 * ncolors
    if start + bytes_per_line * height > len(data):
        fail('%d bytes, the dump needs %d' % (len(data), start + bytes_per_line * height))
    channels = [shift_and_width(m) for m in (red_mask, green_mask, blue_mask)]
    if any(s + w > 8 * pixel_bytes for s, w in channels):
        fail('a colour mask lies outside a pixel of %d bytes' % pixel_bytes)
    little = byte_order == 0
    out = bytearray(3 * width * height)
    # The common case, 8 bits a channel on byte boundaries, by slices.
    if all(w == 8 and s % 8 == 0 for s, w in channels):
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + pixel_bytes * width]
            row = out[3 * width * y:3 * width * (y + 1)]
            for c, (shift, _) in enumerate(channels):
                byte = shift // 8 if little else pixel_bytes - 1 - shift // 8
                row[c::3] = line[byte::pixel_bytes]
            out[3 * width * y:3 * width * (y + 1)] = row
        return width, height, out
    for y in range(height):
        base = start + y * bytes_per_line
        for x in range(width):
            raw = data[base + pixel_bytes * x:base + pixel_bytes * (x + 1)]
            value = int.from_bytes(raw, 'little' if little else 'big')
            for c, (shift, bits) in enumerate(channels):
                level = (value >> shift) & ((1 << bits) - 1)
                out[3 * (width * y + x) + c] = level * 255 // ((1 << bits) - 1)
    return width, height, out


def main():
    if len(sys.argv) != 3:
        fail('usage: xwd_to_ppm.py dump.xwd out.ppm')
    with open(sys.argv[1], 'rb') as f:
        data = f.read()
    width, height, pixels = convert(data)
    with open(sys.argv[2], 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (width, height))
        f.write(pixels)


if __name__ == '__main__':
    main()
