# Writes the sample stage the reader tests expect, packed by python's msgpack
# with the older type set (texts as raw, no bin). Usage: pack_sample_stage.py OUT
import sys

import msgpack


def obj(kind, x, y, ai=0, i1=0, i2=0, floats=(0.0, 0.0, 0.0, 0.0), extra=(0, 0, 0, 0, 0, 0, 0, 0)):
    p1, p2, v6, v7, v8, p3, p4, p5 = extra
    return [ai, p1, p2, kind, i1, i2, v6, v7, v8] + list(floats) + [p3, p4, p5, x, y]


unused_map = ["unused", 7, 1, 5, 1, [[3]], 0, "", [obj(1, 1, 1)], 0, 0, 0, 5]
objects = [
    obj(200, 2, 3),
    obj(201, 3, 3),
    obj(206, 2, 4),
    obj(1, 10, 5, ai=1, i1=1, i2=2),
    obj(100, 7, 7),
    obj(140, 8, 2),
    obj(141, 9, 9,
        floats=(1.5, -2.25, 3.0e38, 0.125),
        extra=(11, -12, 2147483647, -2147483648, 15, 16, 17, 18)),
]
main_map = ["フィールド", 1, 0, 12, 0, [[1], [2], []], 6, "x" * 40, objects, 9, 10, 11, 20]
root = [[unused_map, main_map], 42, "ステージ", "テキスト", -4]

with open(sys.argv[1], "wb") as f:
    f.write(msgpack.packb(root, use_bin_type=False))
