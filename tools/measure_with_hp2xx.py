#!/usr/bin/env python3
"""Measures how far plotpic's lines lie from hp2xx's, drawing by drawing.

  tools/measure_with_hp2xx.py [--dpi N] [--jobs N] [--keep DIR] [--options OPTS] DRAWING...

For each HPGL file, the labels (LB ... terminator), symbol modes (SM) and
fills (RA, RR, WG, FP) are removed, and the rest is drawn twice with every
line 1pt thick and black: through plotpic, pdflatex and tex/plotpic.sty,
and through hp2xx -m eps.
Ghostscript rasterises both, without anti-aliasing, at the same resolution.
hp2xx scales the drawing into a frame of its own, so its line extents are
mapped onto plotpic's picture box (separately in x and y) before it is
rasterised. The table gives, per drawing, the ink pixels of each and

  hp2xx-only: the share of hp2xx's ink with no plotpic ink within 2 pixels,
  plotpic-only: the share of plotpic's ink with no hp2xx ink within 2 pixels.

With --keep, DIR/NAME/ holds the inputs, both rasters and overlay.png
(black: both, red: hp2xx only, blue: plotpic only). --options passes more
options to plotpic (for example "/R" for a file that turns itself with RO
as hp2xx does). PLOTPIC names the
plotpic program (default build/plotpic/plotpic). Needs pdflatex, gs and
hp2xx. Exit status 0, or 2 for a bad command line.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

MARGIN_MM = 2.0
TOLERANCE_PX = 2
# 1pt in PostScript points.
LINE_WIDTH_BP = 72.0 / 72.27
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Failed(Exception):
    pass


# ------------------------------------------------------------ the input

def is_capital(c):
    return 65 <= c <= 90


def strip_labels(data):
    """The HPGL without its labels, symbol modes and fills. Mnemonics are found as
    the programs find them: two capital letters; the search goes on from the
    second letter of a pair that is no command. PE data is copied as it is."""
    out = bytearray()
    terminator = 3
    i, n = 0, len(data)
    while i < n:
        c = data[i]
        if not (is_capital(c) and i + 1 < n and is_capital(data[i + 1])):
            out.append(c)
            i += 1
            continue
        pair = bytes(data[i:i + 2])
        if pair == b"LB":
            j = i + 2
            while j < n and data[j] != terminator:
                j += 1
            i = j + 1
        elif pair == b"SM":
            # The symbol character, if any, goes with it.
            i += 3 if i + 2 < n and data[i + 2] not in b";" else 2
        elif pair == b"DT":
            if i + 2 < n:
                terminator = data[i + 2]
            out += data[i:i + 3]
            i += 3
        elif pair in (b"RA", b"RR", b"WG", b"FP"):
            # Fills are no lines: the command and its parameters go.
            j = i + 2
            while j < n and data[j] != 59 and not is_capital(data[j]):
                j += 1
            i = j + 1 if j < n and data[j] == 59 else j
        elif pair == b"PE":
            j = data.find(b";", i)
            j = n if j < 0 else j + 1
            out += data[i:j]
            i = j
        else:
            if pair in (b"IN", b"DF"):
                terminator = 3
            out.append(c)
            i += 1
    return bytes(out)


# ------------------------------------------------------------ running tools

def run(cmd, cwd, timeout=1800, env=None):
    proc = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=timeout, env=env)
    return proc.returncode, proc.stdout.decode("latin-1")


def render(work, source, pgm, dpi, size=None):
    cmd = ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw", "-r%d" % dpi,
           "-dGraphicsAlphaBits=1", "-dTextAlphaBits=1", "-sOutputFile=" + pgm]
    if size:
        cmd += ["-g%dx%d" % size, "-dFIXEDMEDIA"]
    status, out = run(cmd + [source], work)
    if status != 0:
        raise Failed("gs failed on %s: %s" % (source, out.strip()[-300:]))
    return Raster(os.path.join(work, pgm))


class Raster:
    """The page as one integer bit mask per row (bit x: ink at column x)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        m = re.match(rb"P5\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not m:
            raise Failed("unexpected PGM file " + path)
        self.width, self.height = int(m.group(1)), int(m.group(2))
        pos = m.end()
        ink = bytes.maketrans(bytes(range(256)), b"1" * 128 + b"0" * 128)
        self.rows = []
        for y in range(self.height):
            row = data[pos + y * self.width:pos + (y + 1) * self.width]
            self.rows.append(int(row.translate(ink)[::-1] or b"0", 2))

    def count(self):
        return sum(r.bit_count() for r in self.rows)


def dilated(rows, radius):
    """Every pixel within `radius` (Euclidean) of ink."""
    n = len(rows)
    out = [0] * n
    for dy in range(-radius, radius + 1):
        reach = int((radius * radius - dy * dy) ** 0.5)
        for y in range(max(0, -dy), min(n, n - dy)):
            r = rows[y + dy]
            if not r:
                continue
            acc = r
            for k in range(1, reach + 1):
                acc |= (r << k) | (r >> k)
            out[y] |= acc
    return out


def uncovered(rows, other, radius):
    near = dilated(other, radius)
    return sum((r & ~near[y]).bit_count() for y, r in enumerate(rows))


# ------------------------------------------------------------ plotpic

PICTURE_LINE = re.compile(r"\\(emline|special|linethickness|unitlength|begin\{picture\}|end\{picture\})")

DOCUMENT = r"""\documentclass{article}
\usepackage{plotpic}
\begin{document}
\setbox0=\hbox{\input{lines.pic}}%
\pdfpagewidth=\dimexpr\wd0+@M2@\relax
\pdfpageheight=\dimexpr\ht0+\dp0+@M2@\relax
\hoffset=-1in \voffset=-1in
\shipout\hbox{\kern@M@\vbox{\kern@M@\box0\kern@M@}\kern@M@}%
\end{document}
"""


def plotpic_picture(plotpic, work, options):
    """Runs plotpic with 1pt pens; returns the picture size in mm."""
    status, console = run([plotpic, "lines.plt", "full.pic", "/P1.01.01.01.01.01.0"] + options, work)
    if status != 0 or not os.path.exists(os.path.join(work, "full.pic")):
        raise Failed("plotpic failed: " + console.strip().splitlines()[-1])
    unit = width = height = None
    kept = []
    with open(os.path.join(work, "full.pic"), "rb") as f:
        for raw in f.read().split(b"\r\n"):
            line = raw.decode("latin-1")
            # Lines only: labels and anything else the picture may hold go.
            if not PICTURE_LINE.match(line):
                continue
            kept.append(line)
            m = re.match(r"\\unitlength=([0-9.]+)mm", line)
            if m:
                unit = float(m.group(1))
            m = re.match(r"\\begin\{picture\}\(([0-9.]+),([0-9.]+)\)", line)
            if m:
                width, height = float(m.group(1)), float(m.group(2))
    if unit is None or width is None:
        raise Failed("plotpic wrote no picture")
    with open(os.path.join(work, "lines.pic"), "w", encoding="latin-1") as f:
        f.write("\n".join(kept) + "\n")
    return width * unit, height * unit


def plotpic_raster(plotpic, work, dpi, options):
    width_mm, height_mm = plotpic_picture(plotpic, work, options)
    margin = "%.4fmm" % MARGIN_MM
    with open(os.path.join(work, "lines.tex"), "w") as f:
        f.write(DOCUMENT.replace("@M2@", "%.4fmm" % (2 * MARGIN_MM)).replace("@M@", margin))
    env = dict(os.environ)
    env["TEXINPUTS"] = os.path.join(ROOT, "tex") + os.pathsep
    env["extra_mem_bot"] = "20000000"
    status, log = run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error", "lines.tex"], work, env=env)
    if status != 0:
        raise Failed("pdflatex failed: " + " ".join(l for l in log.splitlines() if l.startswith("!")))
    raster = render(work, "lines.pdf", "plotpic.pgm", dpi)
    return raster, width_mm, height_mm


# ------------------------------------------------------------ hp2xx

def hp2xx_extent(eps):
    """The extent of what hp2xx's EPS draws, in PostScript points: moves
    that draw nothing do not count."""
    text = eps.decode("latin-1")
    m = re.search(r"([-0-9.]+)\s+([-0-9.]+)\s+scale\s+([-0-9.]+)\s+([-0-9.]+)\s+translate", text)
    if not m:
        raise Failed("hp2xx's EPS has no plot transform")
    sx, sy, tx, ty = (float(v) for v in m.groups())
    body = text.split("%%EndPageSetup", 1)[-1]
    numbers = []
    current = None
    pending = False
    box = [float("inf"), float("inf"), float("-inf"), float("-inf")]

    def include(p):
        box[0] = min(box[0], p[0])
        box[1] = min(box[1], p[1])
        box[2] = max(box[2], p[0])
        box[3] = max(box[3], p[1])

    for token in body.split():
        if token == "M" and len(numbers) >= 2:
            current = (numbers[-2], numbers[-1])
            pending = True
        elif token == "D" and len(numbers) >= 2 and current is not None:
            point = (numbers[-2], numbers[-1])
            if pending:
                include(current)
                pending = False
            include(point)
            current = point
        else:
            try:
                numbers.append(float(token))
                continue
            except ValueError:
                pass
        numbers = []
    if box[0] > box[2]:
        raise Failed("hp2xx draws nothing")
    return (sx * (box[0] + tx), sy * (box[1] + ty), sx * (box[2] + tx), sy * (box[3] + ty))


# Every stroke 1pt wide in device space, whatever the EPS asks for.
PROLOGUE = """%%!PS
/stroke { gsave initmatrix %(lw).5f setlinewidth systemdict /stroke get exec grestore newpath } bind def
%(tx).6f %(ty).6f translate %(sx).9f %(sy).9f scale
"""


def hp2xx_eps(work):
    if not os.path.exists(os.path.join(work, "hp2xx.eps")):
        status, out = run(["hp2xx", "-q", "-n", "-c", "11111111", "-m", "eps", "-f", "hp2xx.eps", "lines.plt"],
                          work)
        if status != 0 or not os.path.exists(os.path.join(work, "hp2xx.eps")):
            raise Failed("hp2xx failed: " + out.strip()[-200:])
    with open(os.path.join(work, "hp2xx.eps"), "rb") as f:
        return f.read()


def hp2xx_draws_nothing(work):
    try:
        hp2xx_extent(hp2xx_eps(work))
    except Failed:
        return True
    return False


def hp2xx_raster(work, dpi, size, target):
    eps = hp2xx_eps(work)
    bx0, by0, bx1, by1 = hp2xx_extent(eps)
    x0, y0, x1, y1 = target

    def axis(low, high, blow, bhigh, other):
        if bhigh > blow and high > low:
            return (high - low) / (bhigh - blow)
        return other

    sx = axis(x0, x1, bx0, bx1, None)
    sy = axis(y0, y1, by0, by1, sx)
    if sx is None:
        sx = sy if sy is not None else 1.0
    if sy is None:
        sy = sx
    tx = x0 - sx * bx0 if bx1 > bx0 else (x0 + x1) / 2 - sx * (bx0 + bx1) / 2
    ty = y0 - sy * by0 if by1 > by0 else (y0 + y1) / 2 - sy * (by0 + by1) / 2
    with open(os.path.join(work, "hp2xx.ps"), "wb") as f:
        f.write((PROLOGUE % {"lw": LINE_WIDTH_BP, "tx": tx, "ty": ty, "sx": sx, "sy": sy}).encode())
        f.write(eps)
    return render(work, "hp2xx.ps", "hp2xx.pgm", dpi, size)


# ------------------------------------------------------------ overlay

def write_overlay(path, plotpic, hp2xx):
    width = max(plotpic.width, hp2xx.width)
    raw = bytearray()
    for y in range(plotpic.height):
        a = plotpic.rows[y]
        b = hp2xx.rows[y] if y < hp2xx.height else 0
        raw.append(0)
        for x in range(width):
            pa, pb = (a >> x) & 1, (b >> x) & 1
            raw += b"\x00\x00\x00" if pa and pb else b"\x00\x00\xff" if pa else b"\xff\x00\x00" if pb else b"\xff\xff\xff"

    def chunk(kind, data):
        c = kind + data
        return len(data).to_bytes(4, "big") + c + (zlib.crc32(c) & 0xFFFFFFFF).to_bytes(4, "big")

    header = width.to_bytes(4, "big") + plotpic.height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) +
                chunk(b"IEND", b""))


# ------------------------------------------------------------ one drawing

def measure(path, plotpic, dpi, keep, options):
    name = os.path.basename(path)
    work = tempfile.mkdtemp(prefix="measure-")
    try:
        with open(path, "rb") as f:
            data = f.read()
        with open(os.path.join(work, "lines.plt"), "wb") as f:
            f.write(strip_labels(data))
        a, width_mm, height_mm = plotpic_raster(plotpic, work, dpi, options)
        if a.count() == 0:
            # No frame to map hp2xx's extents onto.
            status = "neither draws a line" if hp2xx_draws_nothing(work) else "plotpic draws no line, hp2xx does"
            raise Failed(status)
        to_bp = 72 / 25.4
        target = (MARGIN_MM * to_bp, MARGIN_MM * to_bp, (MARGIN_MM + width_mm) * to_bp,
                  (MARGIN_MM + height_mm) * to_bp)
        b = hp2xx_raster(work, dpi, (a.width, a.height), target)
        ink_a, ink_b = a.count(), b.count()
        only_b = uncovered(b.rows, a.rows, TOLERANCE_PX)
        only_a = uncovered(a.rows, b.rows, TOLERANCE_PX)
        result = (name, ink_b, ink_a, 100.0 * only_b / ink_b if ink_b else 0.0,
                  100.0 * only_a / ink_a if ink_a else 0.0, "")
        if keep:
            write_overlay(os.path.join(work, "overlay.png"), a, b)
    except (Failed, subprocess.TimeoutExpired) as failure:
        result = (name, 0, 0, None, None, str(failure))
    finally:
        if keep:
            target_dir = os.path.join(keep, os.path.splitext(name)[0])
            shutil.rmtree(target_dir, ignore_errors=True)
            shutil.copytree(work, target_dir)
        shutil.rmtree(work, ignore_errors=True)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("drawings", nargs="+")
    parser.add_argument("--dpi", type=int, default=150)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", help="keep each drawing's files and overlay.png in this folder")
    parser.add_argument("--options", default="", help="more plotpic options, blank-separated")
    args = parser.parse_args()
    plotpic = os.path.abspath(os.environ.get("PLOTPIC", os.path.join(ROOT, "build", "plotpic", "plotpic")))
    for tool in (plotpic, "pdflatex", "gs", "hp2xx"):
        if shutil.which(tool) is None:
            print("measure: %s is not installed" % tool, file=sys.stderr)
            return 1
    keep = os.path.abspath(args.keep) if args.keep else None
    drawings = [d for d in args.drawings if not d.endswith(".md")]
    print("%-56s %10s %10s %11s %13s" % ("drawing", "hp2xx ink", "plotpic ink", "hp2xx-only", "plotpic-only"))
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(measure, os.path.abspath(d), plotpic, args.dpi, keep, args.options.split()) for d in drawings]
        for future in futures:
            name, ink_b, ink_a, only_b, only_a, failure = future.result()
            if failure:
                print("%-56s %s" % (name, failure))
            else:
                print("%-56s %10d %10d %10.2f%% %12.2f%%" % (name, ink_b, ink_a, only_b, only_a), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
