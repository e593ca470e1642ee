#!/bin/sh
# Renders an HPGL file twice, through plotpic and pdflatex and through
# hp2xx -m png, at the same size, and puts the two side by side, so that a
# picture can be checked by eye.
#
#   tools/compare_with_hp2xx.sh DRAWING.plt [OUTDIR] [plotpic options...]
#
# Writes to OUTDIR (default: compare-NAME beside the current folder):
#   NAME.pic            plotpic's picture
#   NAME-plotpic.png    that picture set by pdflatex with tex/plotpic.sty
#   NAME-hp2xx.png      hp2xx's rendering
#   NAME-compare.pdf    both side by side, and NAME-compare.png
# PLOTPIC names the plotpic program (default: BUILD/plotpic/plotpic with
# BUILD=build, else plotpic on the PATH); DPI the resolution (default 110).
# Needs pdflatex, pdftoppm (poppler-utils) and hp2xx.
set -eu

if [ $# -lt 1 ]; then
  sed -n '2,17s/^# \{0,1\}//p' "$0"
  exit 2
fi
input=$1
shift
[ -f "$input" ] || { echo "compare: $input not found" >&2; exit 2; }
name=$(basename "$input")
name=${name%.*}
out=compare-$name
# A word that begins with "/" and holds no other "/" is a plotpic option.
if [ $# -ge 1 ]; then
  case $1 in
    /*/*|[!/]*) out=$1; shift ;;
  esac
fi

root=$(cd "$(dirname "$0")/.." && pwd)
dpi=${DPI:-110}
build=${BUILD:-build}
case $build in
  /*) ;;
  *) build=$root/$build ;;
esac
plotpic=${PLOTPIC:-}
if [ -z "$plotpic" ]; then
  if [ -x "$build/plotpic/plotpic" ]; then
    plotpic=$build/plotpic/plotpic
  else
    plotpic=plotpic
  fi
fi
for tool in "$plotpic" pdflatex pdftoppm hp2xx; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "compare: $tool is not installed" >&2
    exit 1
  fi
done
case $plotpic in
  */*) plotpic=$(cd "$(dirname "$plotpic")" && pwd)/$(basename "$plotpic") ;;
esac

mkdir -p "$out"
cp "$input" "$out/$name.plt"
cd "$out"
rm -f "$name.pic"

"$plotpic" "$name.plt" "$name.pic" "$@" < /dev/null > plotpic.log || {
  cat plotpic.log
  exit 1
}
size=$(sed -n 's/^width x height: \([0-9.]*\) x \([0-9.]*\) mm.*/\1 \2/p' plotpic.log)
set -- $size
width=$1
height=$2

# hp2xx draws the file's own extent into the requested size, as plotpic
# does (plotpic's box also holds the labels' full extent).
hp2xx -q -m png -w "$width" -h "$height" -d "$dpi" -f "$name-hp2xx.png" "$name.plt"

# The picture alone on a page of its size, with a margin of 3 mm.
cat > "$name-plotpic.tex" << EOF
\\documentclass{article}
\\usepackage{plotpic}
\\begin{document}
\\setbox0=\\hbox{\\input{$name.pic}}%
\\pdfpagewidth=\\dimexpr\\wd0+6mm\\relax
\\pdfpageheight=\\dimexpr\\ht0+\\dp0+6mm\\relax
\\hoffset=-1in \\voffset=-1in
\\shipout\\hbox{\\kern3mm\\vbox{\\kern3mm\\box0\\kern3mm}\\kern3mm}%
\\end{document}
EOF

# Both side by side, each with its title.
cat > "$name-compare.tex" << EOF
\\documentclass{article}
\\usepackage{graphicx}
\\usepackage{plotpic}
\\begin{document}
\\setbox0=\\hbox{%
  \\vbox{\\hbox{\\bfseries plotpic + pdf\\LaTeX}\\kern2mm
    \\hbox{\\input{$name.pic}}}%
  \\kern8mm
  \\vbox{\\hbox{\\bfseries hp2xx -m png}\\kern2mm
    \\hbox{\\includegraphics[width=${width}mm,height=${height}mm]{$name-hp2xx.png}}}}%
\\pdfpagewidth=\\dimexpr\\wd0+10mm\\relax
\\pdfpageheight=\\dimexpr\\ht0+\\dp0+10mm\\relax
\\hoffset=-1in \\voffset=-1in
\\shipout\\hbox{\\kern5mm\\vbox{\\kern5mm\\box0\\kern5mm}\\kern5mm}%
\\end{document}
EOF

for doc in "$name-plotpic" "$name-compare"; do
  if ! TEXINPUTS="$root/tex:" pdflatex -interaction=nonstopmode -halt-on-error \
       "$doc.tex" > "$doc.log" 2>&1; then
    echo "compare: pdflatex failed on $doc.tex; see $out/$doc.log" >&2
    exit 1
  fi
  pdftoppm -png -r "$dpi" -singlefile "$doc.pdf" "$doc"
done

echo "plotpic: $width x $height mm"
echo "side by side: $out/$name-compare.png (and .pdf)"
echo "separately:   $out/$name-plotpic.png, $out/$name-hp2xx.png"
