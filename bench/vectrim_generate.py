#!/usr/bin/env python3
"""Writes an HPGL drawing for the vectrim benchmark.

Kinds:
  random         random segments over the plotter frame, one pen
  chain          one long random-walk polyline, drawn as one pen-down list
  chain-shuffled the pieces of that polyline as separate strokes in random
                 order, a third of them drawn backwards: chain output has to
                 find every link below the current slot
  pens           short segments on a grid (many shared end points, much to
                 join) on six pens in random order, a pen selection per stroke

The same arguments always give the same file.

usage: vectrim_generate.py KIND [LINES] > drawing.plt   (LINES default 32766)
"""
import random
import sys


def random_walk(rng, lines):
    points = [(5000, 5000)]
    while len(points) <= lines:
        x, y = points[-1]
        nx = min(10000, max(0, x + rng.randint(-40, 40)))
        ny = min(10000, max(0, y + rng.randint(-40, 40)))
        if (nx, ny) != (x, y):
            points.append((nx, ny))
    return points


def main():
    args = sys.argv[1:]
    if not args or args[0] not in ('random', 'chain', 'chain-shuffled', 'pens'):
        sys.exit(__doc__)
    kind = args[0]
    lines = int(args[1]) if len(args) > 1 else 32766
    rng = random.Random(4711)
    out = ['IN;SP1;']
    if kind == 'random':
        for _ in range(lines):
            while True:
                x1, y1, x2, y2 = (rng.randint(0, 10000) for _ in range(4))
                if (x1, y1) != (x2, y2):
                    break
            out.append('PU%d,%d;PD%d,%d;' % (x1, y1, x2, y2))
    elif kind == 'chain':
        points = random_walk(rng, lines)
        out.append('PU%d,%d;PD' % points[0])
        out.append(','.join('%d,%d' % p for p in points[1:]) + ';')
    elif kind == 'chain-shuffled':
        points = random_walk(rng, lines)
        pieces = list(zip(points, points[1:]))
        rng.shuffle(pieces)
        for a, b in pieces:
            if rng.random() < 1 / 3:
                a, b = b, a
            out.append('PU%d,%d;PD%d,%d;' % (a + b))
    else:
        for _ in range(lines):
            gx, gy = rng.randint(0, 300) * 20, rng.randint(0, 300) * 20
            if rng.random() < 0.5:
                segment = (gx, gy, gx + 20, gy)
            else:
                segment = (gx, gy, gx, gy + 20)
            out.append('SP%d;PU%d,%d;PD%d,%d;' % ((rng.randint(1, 6),) + segment))
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
