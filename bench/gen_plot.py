#!/usr/bin/env python3
"""Writes a large HPGL drawing for the plotpic benchmark.

The drawing is random-walk polylines of 50 points over the default plotter
frame, with pen changes; optionally a label every 500 vectors and line types
1 to 6 in turn per polyline. The same arguments always give the same file.

usage: gen_plot.py VECTORS [--labels] [--line-types] > drawing.plt
"""
import random
import sys


def main():
    args = sys.argv[1:]
    if not args or not args[0].isdigit():
        sys.exit(__doc__)
    vectors = int(args[0])
    labels = '--labels' in args
    line_types = '--line-types' in args
    rng = random.Random(20240601)
    out = ['IN;SP1;']
    x, y = 5000, 3600
    drawn = 0
    polyline = 0
    while drawn < vectors:
        if polyline % 40 == 0:
            out.append('SP%d;' % (polyline // 40 % 6 + 1))
        if line_types:
            out.append('LT%d;' % (polyline % 6 + 1))
        out.append('PU%d,%d;PD' % (x, y))
        points = []
        for _ in range(min(50, vectors - drawn)):
            x = min(10000, max(0, x + rng.randint(-300, 300)))
            y = min(7200, max(0, y + rng.randint(-300, 300)))
            points.append('%d,%d' % (x, y))
            drawn += 1
            if labels and drawn % 500 == 0:
                out.append(','.join(points) + ';LBPoint %d\x03PU;PD' % drawn)
                points = []
        out.append(','.join(points) + ';\n')
        polyline += 1
    out.append('PU;SP0;\n')
    sys.stdout.write(''.join(out))


if __name__ == '__main__':
    main()
