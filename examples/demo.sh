#!/bin/sh
# make demo: runs vectrim and plotpic on the sample drawings of this folder
# and, where pdflatex is installed, sets the picture in a LaTeX document
# (PDF) and renders that page (PNG).
#
#   optimizer-sample.plt  a grid and two diagonals in many collinear pieces,
#                         three pens drawn in turns, some lines drawn twice
#   plotpic-sample.plt    a technical drawing: pens of three widths, line
#                         types, circles and arcs, labels, lines at many slopes
#
# BUILD names the build folder (default build); the outputs go to
# BUILD/demo.
set -eu

examples=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$examples")
build=${BUILD:-build}
case $build in
  /*) ;;
  *) build=$root/$build ;;
esac
vectrim=$build/vectrim/vectrim
plotpic=$build/plotpic/plotpic
out=$build/demo

for program in "$vectrim" "$plotpic"; do
  if [ ! -x "$program" ]; then
    echo "demo: $program is not built; run make first" >&2
    exit 1
  fi
done

# Fresh outputs, so that no program asks whether to overwrite one.
rm -rf "$out"
mkdir -p "$out"
cd "$out"

echo "== vectrim: joins the pieces, removes the double lines (/D), one pass per pen"
"$vectrim" "$examples/optimizer-sample.plt" optimized.plt /D < /dev/null

echo
echo "== plotpic: the optimized drawing as a LaTeX picture"
"$plotpic" optimized.plt optimized.pic < /dev/null

echo
echo "== plotpic: a technical drawing, pens 0.2pt, 0.6pt and 0.15pt wide"
"$plotpic" "$examples/plotpic-sample.plt" plotpic-sample.pic /P0.20.6.15 \
  < /dev/null | tee plotpic.log
size=$(sed -n 's/^width x height: \([0-9.]*\) x \([0-9.]*\) mm.*/\1 \2/p' plotpic.log)

echo
echo "Outputs in $out:"
echo "  optimized.plt       vectrim's HPGL"
echo "  optimized.pic       plotpic's picture of it"
echo "  plotpic-sample.pic  plotpic's picture of the technical drawing"

if ! command -v pdflatex > /dev/null 2>&1; then
  echo "pdflatex is not installed: no PDF made (Debian: apt-get install"
  echo "texlive-latex-base texlive-latex-recommended texlive-pictures)"
  exit 0
fi

# A page just large enough for the figure: the picture, its caption and a
# margin of 5 mm.
set -- $size
width=$1
height=$2
cat > demo.tex << EOF
\\documentclass{article}
\\usepackage{plotpic}
\\pagestyle{empty}
\\setlength\\paperwidth{\\dimexpr ${width}mm + 10mm\\relax}
\\setlength\\paperheight{\\dimexpr ${height}mm + 26mm\\relax}
\\setlength\\textwidth{${width}mm}
\\setlength\\textheight{\\dimexpr ${height}mm + 16mm\\relax}
\\setlength\\oddsidemargin{\\dimexpr 5mm - 1in\\relax}
\\setlength\\topmargin{\\dimexpr 5mm - 1in\\relax}
\\setlength\\headheight{0pt}
\\setlength\\headsep{0pt}
\\setlength\\pdfpagewidth{\\paperwidth}
\\setlength\\pdfpageheight{\\paperheight}
\\begin{document}
\\begin{figure}[h]
  \\input{plotpic-sample.pic}
  \\caption{An HPGL drawing, converted by plotpic and set by pdf\\LaTeX.}
\\end{figure}
\\end{document}
EOF
if TEXINPUTS="$root/tex:" pdflatex -interaction=nonstopmode -halt-on-error \
     demo.tex > pdflatex.log 2>&1; then
  echo "  demo.pdf            the picture in a LaTeX document (pdflatex)"
else
  echo "pdflatex failed; see $out/pdflatex.log" >&2
  exit 1
fi
if command -v pdftoppm > /dev/null 2>&1; then
  pdftoppm -png -r 110 -singlefile demo.pdf demo
  echo "  demo.png            that page as an image"
else
  echo "pdftoppm is not installed (Debian: poppler-utils): no PNG made"
fi
