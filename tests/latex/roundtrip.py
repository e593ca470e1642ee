#!/usr/bin/env python3
"""Round trip of plotpic pictures through real LaTeX.

One run takes one drawing (HPGL made here, see DRAWINGS) and one TeX route
(pdflatex, lualatex, xelatex, or latex + dvips + ps2pdf): it converts the drawing
with plotpic, compiles a document that shows the picture with
tex/plotpic.sty on a page of its own (the picture plus a margin), renders
the page with Ghostscript and compares the ink with the vectors of the
picture file:

  - every \\emline has ink along its whole length (within a few pixels);
  - there is no ink away from the lines and labels (gaps of patterned lines
    stay empty, nothing is drawn twice at a wrong place);
  - the lines are as thick as the picture file asks (where the drawing has
    more than one pen);
  - every label shows ink at its place, and texts with TeX's special
    characters and Latin-1 bytes come out as written;
  - dots are round spots as wide as their pens;
  - labels placed by LO lie where their origin says, and turned labels (/T)
    are found by pdftotext and have their ink along their angle;
  - every filled area (\\polyfill) is inked inside, by its fill rule, and
    its holes stay empty;
  - the picture's box is as large as the "width x height:" line of plotpic
    says, and the ink fills it.

Exit status 0: passed, 1: failed, 77: skipped (a tool is not installed).
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import unicodedata

SKIP = 77
MARGIN_MM = 4.0
MM_PER_PT = 25.4 / 72.27
MM_PER_BP = 25.4 / 72.0


class Failed(Exception):
    pass


# ---------------------------------------------------------------- drawings

def hpgl_frame(w, h):
    return "PU0,0;PD%d,0,%d,%d,0,%d,0,0;PU;" % (w, w, h, h)


def drawing_slopes():
    """Lines at every whole degree around a centre, and very flat and very
    steep lines on their own."""
    out = ["IN;SP1;", hpgl_frame(10000, 10000)]
    for a in range(360):
        r = math.radians(a)
        x = 5000 + round(4200 * math.cos(r))
        y = 5000 + round(4200 * math.sin(r))
        out.append("PU5000,5000;PD%d,%d;" % (x, y))
    for k, (dx, dy) in enumerate([(2000, 1), (2000, 7), (2000, 40), (1, 2000),
                                  (7, 2000), (40, 2000), (2000, -3),
                                  (-3, 2000)]):
        x0, y0 = 300 + 150 * k, 300 + 120 * k
        out.append("PU%d,%d;PR%d,%d;PA;" % (x0, y0, dx, dy))
    return "".join(out), []


PEN_WIDTHS = ["0.1", "0.5", "1.0", "1.5", "2.0", "3.0"]


def drawing_pens():
    """Six pens of different thicknesses (/P), each drawing a horizontal, a
    vertical and a diagonal line, and pens changing back and forth."""
    out = ["IN;"]
    for p in range(1, 7):
        y = 1400 * p
        out.append("SP%d;PU500,%d;PD6500,%d;" % (p, y, y))
        out.append("PU%d,9000;PD%d,11000;" % (7000 + 500 * p, 7000 + 500 * p))
        out.append("PU%d,500;PD%d,1100;" % (500 + 1000 * p, 1100 + 1000 * p))
    out.append("SP1;PU0,0;PD11000,0;SP6;PD11000,11500;SP2;PD0,11500;PD0,0;")
    return "".join(out), ["/P" + "".join(PEN_WIDTHS)]


def drawing_linetypes():
    """Every line type, on straight lines and on polylines whose pattern
    runs on from line to line; LT0 dots and LT1 dots included."""
    out = ["IN;SP1;", hpgl_frame(10000, 8000)]
    for i, lt in enumerate(range(0, 7)):
        y = 700 + 1000 * i
        out.append("LT%d;PU500,%d;PD6000,%d;" % (lt, y, y))
        out.append("PU6500,%d;PD7300,%d,8100,%d,9500,%d;" % (y - 300, y + 300, y - 300, y + 300))
    out.append("LT2,2;PU500,7600;PD9500,7600;LT;PU;")
    return "".join(out), []


def drawing_arcs():
    """Circles (positive and negative radius, chord angles that do and do not
    divide 360), arcs AA and AR in both directions."""
    out = ["IN;SP1;", hpgl_frame(12000, 8000)]
    out.append("PU2000,2000;CI1500;")
    out.append("PU6000,2000;CI-1500,10;")
    out.append("PU10000,2000;CI1500,7;")
    out.append("PU3500,6000;PD;AA2000,6000,270,5;PU;")
    out.append("PU7500,6000;PD;AR-1500,0,-200,15;PU;")
    out.append("PU11500,6000;PD;AA10000,6000,90;PD10000,7500;PU;")
    out.append("SP2;PU6000,2000;CI700;")
    return "".join(out), []


LABEL_SIZES = ["0.15,0.15", "0.2,0.25", "0.25,0.3", "0.3,0.42", "0.35,0.5",
               "0.4,0.55", "0.45,0.62", "0.5,0.68", "0.55,0.75", "0.6,1.0"]


def drawing_labels():
    """Labels at every step of the font ladder and in all four directions,
    with line breaks, inside a frame."""
    out = ["IN;SP1;", hpgl_frame(10000, 8000)]
    for i, size in enumerate(LABEL_SIZES):
        out.append("SI%s;PU300,%d;LBSize %d\x03" % (size, 7500 - 700 * i, i + 1))
    out.append("SI0.3,0.42;")
    out.append("DI0,1;PU5000,1000;LBUp\x03")
    out.append("DI0,-1;PU6000,7000;LBDown\x03")
    out.append("DI-1,0;PU7000,1000;LBBack\x03")
    out.append("DI1,0;PU7500,6000;LBTwo\r\nlines\x03")
    out.append("DI;SR1.5,3;PU7500,3000;LBRel\x03")
    return "".join(out), []


def drawing_labels_old():
    text, options = drawing_labels()
    return text, options + ["/L"]


SPECIAL_TEXTS = ["50% off", "R&D", "#1", "$5", "{b}", "c\\d", "a_b", "x^2",
                 "y~z"]


def drawing_special_characters():
    """Labels holding TeX's special characters, in the box form and stacked,
    with the new and the old font names."""
    out = ["IN;SP1;", hpgl_frame(10000, 8000), "SI0.3,0.42;"]
    for i, t in enumerate(SPECIAL_TEXTS):
        out.append("PU400,%d;LB%s\x03" % (7400 - 800 * i, t))
    out.append("DI0,1;PU8000,1000;LB%&$#_{}\x03")
    out.append("DI0,-1;PU9000,7000;LB^~\\\x03")
    return "".join(out), []


def drawing_rotated():
    """An asymmetric figure, turned by /R: an L, a flag and a circle."""
    out = ["IN;SP1;PU0,0;PD12000,0,12000,1500,1500,1500,1500,6000,0,6000,0,0;",
           "PU3000,3000;PD3000,5500,5000,4800,3000,4100;",
           "PU9000,3500;CI1200;SP2;PU6000,2000;PD11000,5500;"]
    return "".join(out), ["/R"]


BIG_VECTORS = 100000


def drawing_big():
    """100,000 short vectors scattered over the page (a fixed sequence)."""
    out = ["IN;SP1;", hpgl_frame(20000, 20000)]
    state = 12345
    for _ in range(BIG_VECTORS - 4):
        state = (state * 1103515245 + 12345) % 2147483648
        x = 100 + state % 19800
        state = (state * 1103515245 + 12345) % 2147483648
        y = 100 + state % 19800
        state = (state * 1103515245 + 12345) % 2147483648
        dx = state % 161 - 80 or 1
        state = (state * 1103515245 + 12345) % 2147483648
        dy = state % 161 - 80
        out.append("PU%d,%d;PD%d,%d;" % (x, y, x + dx, y + dy))
    return "".join(out), []


def drawing_plotter_commands():
    """What a plotter fills, clips and marks: a square with a hole filled by
    the even-odd rule and the same outlines by the non-zero rule (no hole), a
    hatched and a cross-hatched rectangle, a filled wedge, a line, a circle
    and a filled rectangle cut by an IW window, and symbols (SM) on the
    points of a polyline."""
    out = ["IN;SP1;", hpgl_frame(12000, 9000), "FT1;"]
    square = "PD%d,%d,%d,%d,%d,%d,%d,%d;"
    for x0, rule in ((500, "FP;"), (3500, "FP1;")):
        out.append("PU%d,5500;PM0;" % x0 + square % (x0 + 2500, 5500, x0 + 2500, 8000,
                                                  x0, 8000, x0, 5500))
        out.append("PU%d,6200;" % (x0 + 700) + square % (x0 + 1800, 6200, x0 + 1800, 7300,
                                                      x0 + 700, 7300, x0 + 700, 6200))
        out.append("PU;PM2;" + rule + "EP;")
    out.append("FT3,150,30;PU6800,5500;RA9000,8000;")
    out.append("FT4,200,0;PU9500,5500;RA11500,8000;FT1;")
    out.append("PU2000,2500;WG1500,20,250;")
    out.append("IW4500,500,8500,4500;PU3500,1000;PD9500,4000;PU6500,2500;CI2500;")
    out.append("PU5000,3800;RA9000,5000;IW;PU;")
    out.append("SI0.2,0.3;SM*;PU9500,1000;PD10500,2000,11500,1000;PU;SMo;PA10500,3500;SM;")
    return "".join(out), []


LATIN1_TEXTS = [b"M\xfcnchen", b"Stra\xdfe", b"\xabGuillemets\xbb", b"\xd0\xde\xf0\xfe",
                b"a\x85b", b"\xc3\xa9t\xc3\xa9"]


def drawing_latin1():
    """Labels holding Latin-1 bytes (also the letters that OT1 lacks), a C1
    control byte and valid UTF-8, in the box form and stacked."""
    out = [b"IN;SP1;", hpgl_frame(10000, 8000).encode(), b"SI0.3,0.42;"]
    for i, t in enumerate(LATIN1_TEXTS):
        out.append(b"PU400,%d;LB%s\x03" % (7400 - 1000 * i, t))
    out.append(b"DI0,1;PU8000,1000;LB\xe4\xf6\xfc\x03")
    return b"".join(out), []


DOT_PENS = ["0.5", "1.0", "2.0", "3.0"]


def drawing_dots():
    """Pen-down dots of four pen widths, alone and beside lines: each is a
    round spot as wide as its pen. The dots of the top row are made by
    PD;PA at the pen, by PD alone, given twice and with line type 0; a
    polyline with a repeated vertex makes none; a dot beyond the frame
    widens the picture."""
    out = ["IN;", "SP1;" + hpgl_frame(10000, 8000)]
    for p in range(1, 5):
        out.append("SP%d;" % p)
        for k in range(4):
            x, y = 1500 + 2000 * k, 1500 + 1500 * (p - 1)
            out.append("PU%d,%d;PD%d,%d;PU;" % (x, y, x, y))
        out.append("PU1000,%d;PD1000,%d;PU;" % (1500 + 1500 * (p - 1), 2200 + 1500 * (p - 1)))
    out.append("PU1500,7200;PD;PA1500,7200;PU;PU3500,7200;PD;PU;PU5500,7200;PD5500,7200;PU5500,7200;PD;PU;")
    out.append("LT0;PU7500,7200;PD7500,7200;PU;LT;")
    out.append("PU300,7700;PD300,7700,2000,7700,2000,7700,2000,7900;PU;")
    out.append("PU11000,4000;PD11000,4000;PU;")
    return "".join(out), ["/P" + "".join(DOT_PENS)]


# (label origin, point): a cross marks each point.
LABEL_ORIGINS = [(1, (1500, 6500)), (4, (5000, 6500)), (7, (8500, 6500)),
                 (2, (1500, 4000)), (5, (5000, 4000)), (8, (8500, 4000)),
                 (13, (1500, 1500)), (16, (5000, 1500)), (19, (8500, 1500))]


def drawing_label_origin():
    """Labels placed by LO relative to marked points: left, centred and
    right of them, at the bottom, centre and top."""
    out = ["IN;SP1;", hpgl_frame(10000, 8000), "SI0.3,0.42;"]
    for origin, (x, y) in LABEL_ORIGINS:
        out.append("PU%d,%d;PD%d,%d;PU%d,%d;PD%d,%d;" % (x - 150, y, x + 150, y, x, y - 150, x, y + 150))
        out.append("PU%d,%d;LO%d;LBText\x03" % (x, y, origin))
    return "".join(out), []


TURNED_ANGLES = [(0, "Zero"), (30, "Thirty"), (90, "Ninety"), (135, "Hundred"),
                 (180, "Half"), (-60, "Minus")]


def drawing_turned():
    """Labels at true angles with /T, spread around a centre."""
    out = ["IN;SP1;", hpgl_frame(12000, 12000), "SI0.3,0.42;"]
    for angle, word in TURNED_ANGLES:
        r = math.radians(angle)
        x, y = 6000 + round(1200 * math.cos(r)), 6000 + round(1200 * math.sin(r))
        out.append("PU%d,%d;DI%.6f,%.6f;LB%s\x03" % (x, y, math.cos(r), math.sin(r), word))
    return "".join(out), ["/T"]


def drawing_turned_rotated():
    text, options = drawing_turned()
    return text, options + ["/R"]


DRAWINGS = {
    "slopes": drawing_slopes,
    "pens": drawing_pens,
    "linetypes": drawing_linetypes,
    "arcs": drawing_arcs,
    "labels": drawing_labels,
    "labels_old": drawing_labels_old,
    "special_characters": drawing_special_characters,
    "rotated": drawing_rotated,
    "big": drawing_big,
    "plotter_commands": drawing_plotter_commands,
    "dots": drawing_dots,
    "latin1": drawing_latin1,
    "label_origin": drawing_label_origin,
    "turned": drawing_turned,
    "turned_rotated": drawing_turned_rotated,
}

# Texts that must come out of the PDF as written; pdftotext finds them where
# the fonts name their glyphs, which the old and the new TeX fonts do for
# these characters.
EXTRACTED_TEXTS = {"special_characters": ["50% off", "R&D", "#1", "$5", "{b}",
                                          "c\\d"],
                   "labels": ["Size 5", "Two", "lines"]}
# Texts found in the content's order (pdftotext -raw), blanks and line breaks
# removed: turned labels come out glyph by glyph. The guillemets of the
# 8-bit engines' bitmap fonts carry no names, so they are not looked for.
RAW_TEXTS = {"latin1": ["M\u00fcnchen", "Stra\u00dfe", "Guillemets", "\u00d0\u00de\u00f0\u00fe", "ab",
                        "\u00e9t\u00e9", "\u00e4\u00f6\u00fc"],
             "turned": [word for _, word in TURNED_ANGLES],
             "turned_rotated": [word for _, word in TURNED_ANGLES]}

# ---------------------------------------------------------------- the picture file


class Picture:
    def __init__(self, path):
        self.unit_mm = None
        self.width = self.height = None
        self.lines = []     # (x1, y1, x2, y2, thickness in pt), picture units
        self.labels = []    # dicts with x, y, form, size_pt, text, ...
        self.fills = []     # (list of closed polygons, even-odd?), picture units
        thickness = None
        with open(path, "rb") as f:
            data = f.read().decode("latin-1")
        if not data.endswith("\r\n"):
            raise Failed("picture file does not end with CR LF")
        emline = re.compile(r"\\emline\{([-0-9.]+)\}\{([-0-9.]+)\}\{(\d+)\}"
                            r"\{([-0-9.]+)\}\{([-0-9.]+)\}\{(\d+)\}%$")
        point = 0
        polyfill = re.compile(r"\\polyfill\{([+en])\}((?:\([-0-9.]+,[-0-9.]+\))+)%$")
        parts = []
        for line in data.split("\r\n")[:-1]:
            m = polyfill.match(line)
            if m:
                parts.append([(float(x), float(y)) for x, y in
                              re.findall(r"\(([-0-9.]+),([-0-9.]+)\)", m.group(2))])
                if m.group(1) != "+":
                    self.fills.append((parts, m.group(1) == "e"))
                    parts = []
                continue
            m = emline.match(line)
            if m:
                x1, y1, n1, x2, y2, n2 = m.groups()
                if int(n1) != point + 1 or int(n2) != point + 2:
                    raise Failed("point numbers out of order: " + line)
                point += 2
                self.lines.append((float(x1), float(y1), float(x2), float(y2),
                                   thickness))
                continue
            m = re.match(r"\\unitlength=([0-9.]+)mm%$", line)
            if m:
                self.unit_mm = float(m.group(1))
                continue
            m = re.match(r"\\linethickness\{ *([0-9.]+)pt\}%$", line)
            if m:
                thickness = float(m.group(1))
                continue
            m = re.match(r"\\begin\{picture\}\(([0-9.]+),([0-9.]+)\)%$", line)
            if m:
                self.width, self.height = float(m.group(1)), float(m.group(2))
                continue
            if line.startswith("\\put("):
                self.labels.append(parse_label(line))
        if self.unit_mm is None or self.width is None:
            raise Failed("no \\unitlength or \\begin{picture} line")


OLD_FONT_SIZES = {"fivrm": 5, "sixrm": 6, "sevrm": 7, "ninrm": 9, "tenrm": 10,
                  "elvrm": 10.95, "twlrm": 12, "frtnrm": 14.4, "svtnrm": 17.28,
                  "twtyrm": 20.74}


def parse_label(line):
    m = re.match(r"\\put\(([-0-9.]+),([-0-9.]+)\)\{(.*)\}%$", line)
    if not m:
        raise Failed("unreadable label line: " + line)
    label = {"x": float(m.group(1)), "y": float(m.group(2))}
    body = m.group(3)
    size = re.search(r"\\fontsize\{(\d+)\}", body)
    if size:
        label["size_pt"] = float(size.group(1))
    else:
        old = re.search(r"\\([a-z]+rm) ", body)
        if not old or old.group(1) not in OLD_FONT_SIZES:
            raise Failed("label without a font size: " + line)
        label["size_pt"] = OLD_FONT_SIZES[old.group(1)]
    box = re.match(r"\\makebox\(([-0-9.]+),0\)\[bl\]\{(?:\\smash\{)?"
                   r"(?:\\fontsize\{\d+\}\{\d+\} \\selectfont |\\[a-z]+rm )"
                   r"(.*?)\}\}?$", body)
    if box:
        label["form"] = "box"
        label["width"] = float(box.group(1))
        label["chars"] = len(re.sub(r"\\text[a-z]+\{\}|\\.", "x", box.group(2)))
    elif body.startswith("\\rotatebox{"):
        turned = re.match(r"\\rotatebox\{([-0-9.]+)\}\{\\makebox\([-0-9.]+,0\)\[bl\]\{(?:\\smash\{)?"
                          r"(?:\\fontsize\{\d+\}\{\d+\} \\selectfont |\\[a-z]+rm )"
                          r"(.*?)\}\}\}?$", body)
        if not turned:
            raise Failed("unreadable turned label: " + line)
        label["form"] = "turned"
        label["angle"] = float(turned.group(1))
        text = turned.group(2).encode("latin-1").decode("utf-8", "replace")
        label["text"] = text
        label["chars"] = len(re.sub(r"\\text[a-z]+\{\}|\\.", "x", text))
    else:
        stack = re.match(r"\\parbox\[([bt])\]\{1em\}\{", body)
        if not stack:
            raise Failed("label in an unknown form: " + line)
        label["form"] = "stack-" + stack.group(1)
        label["chars"] = body.count("\\\\") + 1
    return label


# ---------------------------------------------------------------- TeX


ROUTES = {
    "pdflatex": ["pdflatex"],
    "lualatex": ["lualatex"],
    "xelatex": ["xelatex"],
    "latex-dvips": ["latex", "dvips", "ps2pdf"],
}

DOCUMENT = r"""\documentclass{article}
\usepackage{plotpic}
\newsavebox\plotpicbox
\begin{document}
\sbox\plotpicbox{\input{drawing.pic}}%
\typeout{PICTURE-BOX \the\wd\plotpicbox\space\the\ht\plotpicbox\space
  \the\dp\plotpicbox}%
\dimen0=\wd\plotpicbox \advance\dimen0 by @MARGIN2@
\dimen2=\ht\plotpicbox \advance\dimen2 by \dp\plotpicbox
\advance\dimen2 by @MARGIN2@
@PAGESIZE@
\hoffset=-1in \voffset=-1in
\shipout\hbox{@PAGESPECIAL@\kern@MARGIN@\vbox{\kern@MARGIN@\box\plotpicbox
  \kern@MARGIN@}\kern@MARGIN@}%
\end{document}
"""

# The page's size: set before the page for the PDF engines, by a special on
# the page for dvips.
PAGE_SIZE = {
    "pdflatex": (r"\pdfpagewidth=\dimen0 \pdfpageheight=\dimen2", ""),
    "lualatex": (r"\pagewidth=\dimen0 \pageheight=\dimen2", ""),
    "xelatex": (r"\pdfpagewidth=\dimen0 \pdfpageheight=\dimen2", ""),
    "latex-dvips": ("", r"\special{papersize=\the\dimen0,\the\dimen2}"),
}


def run(cmd, cwd, env=None, timeout=600):
    proc = subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=timeout)
    return proc.returncode, proc.stdout.decode("latin-1")


def compile_document(route, work, tex_dir, big):
    margin = "%.4fmm" % MARGIN_MM
    with open(os.path.join(work, "doc.tex"), "w") as f:
        f.write(DOCUMENT.replace("@MARGIN2@", "%.4fmm" % (2 * MARGIN_MM))
                .replace("@MARGIN@", margin)
                .replace("@PAGESIZE@", PAGE_SIZE[route][0])
                .replace("@PAGESPECIAL@", PAGE_SIZE[route][1]))
    env = dict(os.environ)
    env["TEXINPUTS"] = tex_dir + os.pathsep
    if big and route in ("latex-dvips", "xelatex"):
        # These engines keep every node of a page in TeX's memory until it is
        # shipped out, and LaTeX copies the page there; plotpic.sty keeps a
        # line to a few words (DVI) or pict2e's literal (XeTeX), but 100,000
        # lines need more than the default memory.
        env["extra_mem_bot"] = "20000000"
        env["extra_mem_top"] = "20000000"
    engine = ROUTES[route][0]
    status, log = run([engine, "-interaction=nonstopmode", "-halt-on-error",
                       "doc.tex"], work, env)
    errors = [l for l in log.splitlines() if l.startswith("!")]
    if status != 0 or errors:
        tail = "\n".join(log.splitlines()[-25:])
        raise Failed("%s failed (status %d): %s\n%s" % (engine, status,
                                                        "; ".join(errors), tail))
    box = re.search(r"PICTURE-BOX ([0-9.]+)pt ([0-9.]+)pt ([0-9.]+)pt", log)
    if not box:
        raise Failed("the document did not report the picture's box")
    if route == "latex-dvips":
        status, out = run(["dvips", "-q", "-o", "doc.ps", "doc.dvi"], work, env)
        if status != 0:
            raise Failed("dvips failed: " + out)
        # Ghostscript would turn a page whose text mostly runs upwards.
        status, out = run(["ps2pdf", "-dAutoRotatePages=/None", "doc.ps", "doc.pdf"], work, env)
        if status != 0:
            raise Failed("ps2pdf failed: " + out)
    warnings = [l for l in log.splitlines()
                if "special" in l.lower() and "warning" in l.lower()]
    if warnings:
        raise Failed("TeX warned about specials: " + "; ".join(warnings))
    return tuple(float(v) for v in box.groups())


def page_size_bp(work):
    status, out = run(["pdfinfo", "doc.pdf"], work)
    m = re.search(r"Page size:\s+([0-9.]+) x ([0-9.]+) pts", out)
    if status != 0 or not m:
        raise Failed("pdfinfo cannot read the PDF: " + out)
    return float(m.group(1)), float(m.group(2))


def render(work, dpi):
    status, out = run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                       "-sDEVICE=pgmraw", "-r%d" % dpi, "-dGraphicsAlphaBits=4",
                       "-dTextAlphaBits=4", "-sOutputFile=page.pgm", "doc.pdf"],
                      work)
    if status != 0:
        raise Failed("Ghostscript cannot render the PDF: " + out)
    return Raster(os.path.join(work, "page.pgm"))


# ---------------------------------------------------------------- raster

class Raster:
    """The page as one integer bit mask per row (bit x set: ink at column x,
    rows from the top)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace() or data[pos:pos + 1] == b"#":
                if data[pos:pos + 1] == b"#":
                    pos = data.index(b"\n", pos)
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        pos += 1
        if fields[0] != b"P5" or fields[3] != b"255":
            raise Failed("unexpected PGM header")
        self.width, self.height = int(fields[1]), int(fields[2])
        # Anti-aliased: any pixel that a mark touches is less than white, so
        # lines much thinner or shorter than a pixel still show.
        ink = bytes.maketrans(bytes(range(256)), b"1" * 255 + b"0")
        self.rows = []
        for y in range(self.height):
            row = data[pos + y * self.width:pos + (y + 1) * self.width]
            self.rows.append(int(row.translate(ink)[::-1], 2))

    @staticmethod
    def dilate(rows, radius):
        if radius <= 0:
            return list(rows)
        wide = []
        for r in rows:
            acc = r
            for k in range(1, radius + 1):
                acc |= (r << k) | (r >> k)
            wide.append(acc)
        out = []
        n = len(wide)
        for y in range(n):
            acc = 0
            for yy in range(max(0, y - radius), min(n, y + radius + 1)):
                acc |= wide[yy]
            out.append(acc)
        return out


def ink_box(rows):
    ys = [y for y, r in enumerate(rows) if r]
    if not ys:
        return None
    union = 0
    for r in rows:
        union |= r
    low = (union & -union).bit_length() - 1
    return low, ys[0], union.bit_length() - 1, ys[-1]


# ---------------------------------------------------------------- checks

class Page:
    """Maps picture units to pixels of the rendered page."""

    def __init__(self, pic, dpi, height_px):
        self.scale = pic.unit_mm * dpi / 25.4
        self.offset = MARGIN_MM * dpi / 25.4
        self.height_px = height_px
        self.dpi = dpi

    def px(self, x, y):
        return (self.offset + x * self.scale,
                self.height_px - (self.offset + y * self.scale))

    def pt(self, points):
        return points * MM_PER_PT * self.dpi / 25.4


def samples(page, line, step=0.7):
    x1, y1 = page.px(line[0], line[1])
    x2, y2 = page.px(line[2], line[3])
    n = max(1, int(math.hypot(x2 - x1, y2 - y1) / step))
    for i in range(n + 1):
        t = i / n
        yield x1 + (x2 - x1) * t, y1 + (y2 - y1) * t


def check_lines_have_ink(pic, page, raster, tol):
    near_ink = Raster.dilate(raster.rows, tol)
    bare = []
    for line in pic.lines:
        for x, y in samples(page, line):
            xi, yi = int(x), int(y)
            if not (0 <= yi < raster.height and (near_ink[yi] >> xi) & 1):
                bare.append((line, (xi, yi)))
                break
    if bare:
        raise Failed("%d of %d lines have no ink along their length, e.g. %s" %
                     (len(bare), len(pic.lines), bare[:3]))


def label_region(label, page):
    """Where a label's glyphs may lie, in pixels: generous, from the anchor,
    the font size and the number of characters."""
    size = page.pt(label["size_pt"])
    x, y = page.px(label["x"], label["y"])
    chars = max(1, label["chars"])
    if label["form"] == "turned":
        # The box turned about its start (y upwards on the page).
        a = math.radians(label["angle"])
        length = chars * size * 0.75 + size
        corners = [(u, v) for u in (-size * 0.3, length) for v in (-size * 0.4, size * 1.1)]
        xs = [x + u * math.cos(a) - v * math.sin(a) for u, v in corners]
        ys = [y - (u * math.sin(a) + v * math.cos(a)) for u, v in corners]
        return min(xs), min(ys), max(xs), max(ys)
    if label["form"] == "box":
        width = max(label["width"] * page.scale, chars * size * 0.75)
        return x - size * 0.3, y - size * 1.0, x + width + size, y + size * 0.5
    # A stacked label is a parbox 1em wide; [b] puts its last line on the
    # anchor's baseline, [t] its first.
    depth = chars * size * 1.25 + size
    if label["form"] == "stack-b":
        return x - size * 0.3, y - depth, x + size * 1.5, y + size * 0.5
    return x - size * 0.3, y - size * 1.2, x + size * 1.5, y + depth


def fill_rows(fill, page, height):
    """The pixels whose centres lie inside a fill, by its rule, as one bit
    mask per row."""
    polygons, even_odd = fill
    edges = []
    for polygon in polygons:
        points = [page.px(x, y) for x, y in polygon]
        for i, b in enumerate(points):
            a = points[i - 1]
            if a[1] != b[1]:
                edges.append((a, b))
    rows = [0] * height
    if not edges:
        return rows
    top = max(0, int(min(min(a[1], b[1]) for a, b in edges)))
    bottom = min(height - 1, int(max(max(a[1], b[1]) for a, b in edges)) + 1)
    for y in range(top, bottom + 1):
        yc = y + 0.5
        crossings = []
        for (ax, ay), (bx, by) in edges:
            if min(ay, by) <= yc < max(ay, by):
                crossings.append((ax + (yc - ay) * (bx - ax) / (by - ay),
                                  1 if by > ay else -1))
        crossings.sort()
        winding = 0
        for i in range(len(crossings) - 1):
            winding += crossings[i][1]
            inside = i % 2 == 0 if even_odd else winding != 0
            if not inside:
                continue
            x0 = max(0, int(math.ceil(crossings[i][0] - 0.5)))
            x1 = int(math.floor(crossings[i + 1][0] - 0.5))
            if x1 >= x0:
                rows[y] |= ((1 << (x1 - x0 + 1)) - 1) << x0
    return rows


def check_fills(pic, page, raster, tol):
    """Ink everywhere inside each fill, at least tol pixels from its edges."""
    for fill in pic.fills:
        inside = fill_rows(fill, page, raster.height)
        # Pixels whose whole neighbourhood is inside: shrink by tol.
        outside = Raster.dilate([~r for r in inside], tol)
        core = [r & ~o for r, o in zip(inside, outside)]
        missing = sum(bin(c & ~raster.rows[y]).count("1") for y, c in enumerate(core))
        total = sum(bin(c).count("1") for c in core)
        if total == 0:
            raise Failed("a fill is too small to check: %s" % (fill,))
        if missing:
            raise Failed("%d of %d pixels inside a fill have no ink: %s" %
                         (missing, total, fill))
    return len(pic.fills)


def allowed_mask(pic, page, raster, tol, regions):
    groups = {}
    for line in pic.lines:
        groups.setdefault(line[4], []).append(line)
    allowed = [0] * raster.height
    for thickness, lines in groups.items():
        mask = [0] * raster.height
        for line in lines:
            for x, y in samples(page, line, 0.5):
                xi, yi = int(x), int(y)
                if 0 <= yi < raster.height and xi >= 0:
                    mask[yi] |= 1 << xi
        radius = tol + int(math.ceil(page.pt(thickness or 0.1) / 2))
        for y, r in enumerate(Raster.dilate(mask, radius)):
            allowed[y] |= r
    for x0, y0, x1, y1 in regions:
        bits = ((1 << (int(x1) - max(0, int(x0)) + 1)) - 1) << max(0, int(x0))
        for y in range(max(0, int(y0)), min(raster.height, int(y1) + 1)):
            allowed[y] |= bits
    for fill in pic.fills:
        for y, r in enumerate(Raster.dilate(fill_rows(fill, page, raster.height), tol + 1)):
            allowed[y] |= r
    return allowed


def check_no_stray_ink(pic, page, raster, tol, regions):
    allowed = allowed_mask(pic, page, raster, tol, regions)
    stray = []
    for y, row in enumerate(raster.rows):
        extra = row & ~allowed[y]
        if extra:
            stray.append((y, (extra & -extra).bit_length() - 1))
    if stray:
        raise Failed("ink away from every line and label in %d rows, first at "
                     "row/column %s" % (len(stray), stray[:5]))


def check_labels_have_ink(pic, page, raster, regions):
    for label, (x0, y0, x1, y1) in zip(pic.labels, regions):
        bits = ((1 << (int(x1) - max(0, int(x0)) + 1)) - 1) << max(0, int(x0))
        count = 0
        for y in range(max(0, int(y0)), min(raster.height, int(y1) + 1)):
            count += bin(raster.rows[y] & bits).count("1")
        if count < 3:
            raise Failed("no ink at label %s" % label)


def check_dots(pic, page, raster):
    """Every dot (a line whose ends are equal) is a round spot as wide and
    as high as its pen, within the pixels that anti-aliasing adds."""
    dots = [l for l in pic.lines if l[0] == l[2] and l[1] == l[3]]
    if not dots:
        raise Failed("the picture has no dots")
    for x, y, _, _, thickness in dots:
        cx, cy = (int(v) for v in page.px(x, y))
        expected = page.pt(thickness)
        reach = int(expected) + 4
        ink = [(i, j) for j in range(cy - reach, cy + reach + 1) for i in range(cx - reach, cx + reach + 1)
               if 0 <= j < raster.height and i >= 0 and (raster.rows[j] >> i) & 1]
        if not ink:
            raise Failed("no ink at the dot at %s" % ((x, y),))
        width = max(i for i, _ in ink) - min(i for i, _ in ink) + 1
        height = max(j for _, j in ink) - min(j for _, j in ink) + 1
        # A round spot fills about pi/4 of its box; a square one all of it.
        fill = len(ink) / float(width * height)
        if not (expected - 1 <= width <= expected + 2.2 and expected - 1 <= height <= expected + 2.2) or \
                (expected >= 8 and fill > 0.9):
            raise Failed("the dot at %s is %d x %d pixels (%.0f%% filled), %.1f expected for %spt" %
                         ((x, y), width, height, 100 * fill, expected, thickness))
    return len(dots)


def check_thickness(pic, page, raster):
    """Horizontal and vertical lines: the ink across the line's middle is as
    wide as its \\linethickness; every pixel that the line touches counts as
    ink, so the ink is up to two pixels wider."""
    measured = 0
    for line in pic.lines:
        x1, y1, x2, y2, thickness = line
        if thickness is None or (x1 != x2 and y1 != y2):
            continue
        if math.hypot(x2 - x1, y2 - y1) * page.scale < 40:
            continue
        cx, cy = page.px((x1 + x2) / 2, (y1 + y2) / 2)
        cx, cy = int(cx), int(cy)
        if y1 == y2:
            run = [(raster.rows[y] >> cx) & 1 for y in range(raster.height)]
            centre = cy
        else:
            row = raster.rows[cy]
            run = [(row >> x) & 1 for x in range(raster.width)]
            centre = cx
        lo = hi = centre
        if not run[centre]:
            for d in (1, -1, 2, -2):
                if run[centre + d]:
                    lo = hi = centre + d
                    break
            else:
                raise Failed("no ink across the middle of %s" % (line,))
        while lo > 0 and run[lo - 1]:
            lo -= 1
        while hi + 1 < len(run) and run[hi + 1]:
            hi += 1
        width = hi - lo + 1
        expected = page.pt(thickness)
        if not expected - 1 <= width <= expected + 2.2:
            raise Failed("line %s is %d pixels wide, %.1f expected for %.2fpt" %
                         (line, width, expected, thickness))
        measured += 1
    return measured


def check_box(pic, console_size, box_pt, page_bp, page, raster, tol, has_labels):
    width_mm, height_mm = console_size
    box_w = box_pt[0] * MM_PER_PT
    box_h = (box_pt[1] + box_pt[2]) * MM_PER_PT
    if abs(box_w - width_mm) > 0.02 or abs(box_h - height_mm) > 0.02:
        raise Failed("picture box %.2f x %.2f mm, plotpic printed %.2f x %.2f" %
                     (box_w, box_h, width_mm, height_mm))
    page_w = page_bp[0] * MM_PER_BP - 2 * MARGIN_MM
    page_h = page_bp[1] * MM_PER_BP - 2 * MARGIN_MM
    if abs(page_w - width_mm) > 0.05 or abs(page_h - height_mm) > 0.05:
        raise Failed("PDF page holds a picture of %.2f x %.2f mm, plotpic "
                     "printed %.2f x %.2f" % (page_w, page_h, width_mm, height_mm))
    box = ink_box(raster.rows)
    if box is None:
        raise Failed("the page has no ink at all")
    left, top = page.px(0, pic.height)
    right, bottom = page.px(pic.width, 0)
    slack = tol + page.pt(max((l[4] or 0.1) for l in pic.lines) if pic.lines else 0.1)
    if not has_labels:
        want = (left, top, right, bottom)
        if any(abs(a - b) > slack + 1 for a, b in zip(box, want)):
            raise Failed("ink spans pixels %s, the picture %s" %
                         (box, tuple(round(v) for v in want)))


def check_texts(drawing, work):
    wanted = EXTRACTED_TEXTS.get(drawing)
    if not wanted:
        return
    status, out = run(["pdftotext", "doc.pdf", "-"], work)
    if status != 0:
        raise Failed("pdftotext failed: " + out)
    missing = [t for t in wanted if t not in out]
    if missing:
        raise Failed("texts missing from the PDF: %s; it holds %r" % (missing, out))


def check_raw_texts(drawing, work):
    wanted = RAW_TEXTS.get(drawing)
    if not wanted:
        return
    status, out = run(["pdftotext", "-raw", "doc.pdf", "-"], work)
    if status != 0:
        raise Failed("pdftotext failed: " + out)
    # Accents set over their letter (OT1) come out as combining characters.
    text = unicodedata.normalize("NFC", re.sub(r"\s+", "", out.encode("latin-1").decode("utf-8", "replace")))
    missing = [t for t in wanted if t not in text]
    if missing:
        raise Failed("texts missing from the PDF: %s; it holds %r" % (missing, text))


def label_ink(label_box, pic, page, raster, tol):
    """The ink pixels (x, y) in a label's region that belong to no line."""
    x0, y0, x1, y1 = (int(v) for v in label_box)
    lines = [0] * raster.height
    for line in pic.lines:
        for x, y in samples(page, line, 0.5):
            xi, yi = int(x), int(y)
            if 0 <= yi < raster.height and xi >= 0:
                lines[yi] |= 1 << xi
    near_lines = Raster.dilate(lines, tol + 2)
    points = []
    for y in range(max(0, y0), min(raster.height, y1 + 1)):
        row = raster.rows[y] & ~near_lines[y]
        for x in range(max(0, x0), x1 + 1):
            if (row >> x) & 1:
                points.append((x, y))
    return points


def check_label_origins(pic, page, raster, regions, tol):
    """Each label lies left of, around or right of its point, and above,
    around or below it, as its LO says."""
    if len(pic.labels) != len(LABEL_ORIGINS):
        raise Failed("%d labels, %d expected" % (len(pic.labels), len(LABEL_ORIGINS)))
    for label, region, (origin, (x, y)) in zip(pic.labels, regions, LABEL_ORIGINS):
        # The label's own region, widened so that a misplaced label is seen.
        size = page.pt(label["size_pt"])
        wide = (region[0] - 4 * size, region[1] - 2 * size, region[2] + 4 * size, region[3] + 2 * size)
        ink = label_ink(wide, pic, page, raster, tol)
        if not ink:
            raise Failed("no ink near the label of LO%d" % origin)
        # The point in pixels: the drawing is 10000 x 8000 plotter units.
        px, py = page.px(x * pic.width / 10000, y * pic.height / 8000)
        left, right = min(p[0] for p in ink), max(p[0] for p in ink)
        top, bottom = min(p[1] for p in ink), max(p[1] for p in ink)
        m = origin - 10 if origin > 10 else origin
        a, b = (m - 1) // 3, (m - 1) % 3
        ok_x = [left >= px - tol, left < px < right, right <= px + tol][a]
        ok_y = [bottom <= py + tol, top < py < bottom, top >= py - tol][b]
        if not (ok_x and ok_y):
            raise Failed("the label of LO%d spans pixels %d-%d x %d-%d, its point is at %.0f, %.0f" %
                         (origin, left, right, top, bottom, px, py))


def check_turned(pic, page, raster, regions, tol, quarter_turn):
    """Each turned label's ink runs along its angle, from its start."""
    if len(pic.labels) != len(TURNED_ANGLES):
        raise Failed("%d labels, %d expected" % (len(pic.labels), len(TURNED_ANGLES)))
    for label, region, (angle, word) in zip(pic.labels, regions, TURNED_ANGLES):
        want = (angle + quarter_turn + 180) % 360 - 180
        if want == 0 and label.get("form") == "box":
            continue  # left to right: no turn needed
        if label.get("form") != "turned" or abs((label["angle"] - want + 180) % 360 - 180) > 1e-3:
            raise Failed("label %s written as %s, %s degrees expected" % (word, label, want))
        ink = label_ink(region, pic, page, raster, tol)
        if len(ink) < 20:
            raise Failed("too little ink at the turned label %s" % word)
        n = len(ink)
        mx = sum(p[0] for p in ink) / n
        my = sum(-p[1] for p in ink) / n
        sxx = sum((p[0] - mx) ** 2 for p in ink) / n
        syy = sum((-p[1] - my) ** 2 for p in ink) / n
        sxy = sum((p[0] - mx) * (-p[1] - my) for p in ink) / n
        axis = math.degrees(0.5 * math.atan2(2 * sxy, sxx - syy))
        off = abs((axis - want + 90) % 180 - 90)
        ax, ay = page.px(label["x"], label["y"])
        along = (mx - ax) * math.cos(math.radians(want)) + (my + ay) * math.sin(math.radians(want))
        if off > 12 or along <= 0:
            raise Failed("the ink of %s runs at %.1f degrees, %.1f pixels from its start along %s degrees" %
                         (word, axis, along, want))


# ---------------------------------------------------------------- main

def tools_missing(route):
    needed = ROUTES[route] + ["gs", "pdfinfo", "pdftotext", "kpsewhich"]
    missing = [t for t in needed if shutil.which(t) is None]
    if not missing:
        for sty in ("pict2e.sty", "article.cls"):
            status, out = run(["kpsewhich", sty], ".")
            if status != 0 or not out.strip():
                missing.append(sty)
    return missing


def convert(plotpic, drawing, work):
    hpgl, options = DRAWINGS[drawing]()
    with open(os.path.join(work, "drawing.plt"), "wb") as f:
        f.write(hpgl if isinstance(hpgl, bytes) else hpgl.encode("latin-1"))
    status, console = run([plotpic, "drawing.plt", "drawing.pic"] + options, work)
    if status != 0:
        raise Failed("plotpic ended with status %d:\n%s" % (status, console))
    m = re.search(r"width x height: ([0-9.]+) x ([0-9.]+) mm", console)
    if not m:
        raise Failed("plotpic printed no size line:\n" + console)
    return float(m.group(1)), float(m.group(2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--plotpic", required=True)
    parser.add_argument("--tex-dir", required=True, help="folder of plotpic.sty")
    parser.add_argument("--work", required=True, help="scratch folder")
    parser.add_argument("--drawing", required=True, choices=sorted(DRAWINGS))
    parser.add_argument("--route", required=True, choices=sorted(ROUTES))
    parser.add_argument("--dpi", type=int, default=150)
    parser.add_argument("--pic", help="check this picture file instead of "
                        "converting the drawing")
    args = parser.parse_args()

    missing = tools_missing(args.route)
    if missing:
        print("SKIPPED: not installed: " + ", ".join(missing))
        return SKIP
    work = os.path.abspath(os.path.join(args.work, args.drawing + "-" + args.route))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    tex_dir = os.path.abspath(args.tex_dir)
    try:
        if args.pic:
            shutil.copy(args.pic, os.path.join(work, "drawing.pic"))
            pic = Picture(os.path.join(work, "drawing.pic"))
            console_size = (pic.width * pic.unit_mm, pic.height * pic.unit_mm)
        else:
            console_size = convert(os.path.abspath(args.plotpic), args.drawing,
                                   work)
            pic = Picture(os.path.join(work, "drawing.pic"))
        box_pt = compile_document(args.route, work, tex_dir, args.drawing == "big")
        dpi = 300 if args.drawing in ("pens", "dots") else args.dpi
        raster = render(work, dpi)
        page = Page(pic, dpi, raster.height)
        tol = 2
        regions = [label_region(l, page) for l in pic.labels]
        check_box(pic, console_size, box_pt, page_size_bp(work), page, raster,
                  tol, bool(pic.labels))
        check_lines_have_ink(pic, page, raster, tol)
        check_no_stray_ink(pic, page, raster, tol, regions)
        check_labels_have_ink(pic, page, raster, regions)
        thick = check_thickness(pic, page, raster) if args.drawing == "pens" else 0
        fills = check_fills(pic, page, raster, tol)
        check_texts(args.drawing, work)
        check_raw_texts(args.drawing, work)
        if args.drawing == "dots":
            check_dots(pic, page, raster)
        if args.drawing == "label_origin":
            check_label_origins(pic, page, raster, regions, tol)
        if args.drawing.startswith("turned"):
            check_turned(pic, page, raster, regions, tol, 90 if args.drawing == "turned_rotated" else 0)
    except Failed as failure:
        print("FAILED %s with %s: %s" % (args.drawing, args.route, failure))
        print("files in " + work)
        return 1
    print("passed %s with %s: %d lines, %d fills, %d labels, %.2f x %.2f mm%s" %
          (args.drawing, args.route, len(pic.lines), fills, len(pic.labels),
           console_size[0], console_size[1],
           ", %d widths measured" % thick if thick else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
