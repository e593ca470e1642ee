# Run at install time, after plotpic.sty is in place: when the package went
# into TeX Live's local tree (TEXMFLOCAL), TeX finds it only through that
# tree's file list, ls-R, which is brought up to date here. Otherwise it says
# how to make TeX find the package. PLOTPIC_TEXMF_TREE is the texmf tree the
# install wrote to.
set(tree "${PLOTPIC_TEXMF_TREE}")
find_program(kpsewhich kpsewhich)
find_program(mktexlsr mktexlsr)
set(local "")
if(kpsewhich)
  execute_process(COMMAND ${kpsewhich} -var-value TEXMFLOCAL
    OUTPUT_VARIABLE local OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(local AND mktexlsr AND "$ENV{DESTDIR}" STREQUAL "" AND "${tree}" STREQUAL "${local}")
  execute_process(COMMAND ${mktexlsr} "${tree}" OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0)
    message(STATUS "TeX finds plotpic.sty: updated the file list of ${tree}")
  else()
    message(STATUS "Run 'mktexlsr ${tree}' so that TeX finds plotpic.sty")
  endif()
elseif("$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "plotpic.sty is in ${tree}/tex/latex/plotpic; TeX finds it "
    "with TEXINPUTS=${tree}/tex/latex/plotpic: or when that tree is one of "
    "TeX's (see kpsewhich -var-value TEXMF)")
endif()
