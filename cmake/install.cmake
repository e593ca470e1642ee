# Installation (cmake --install BUILD [--prefix DIR], or make install PREFIX=DIR):
#   bin/vectrim, bin/plotpic
#   share/man/man1/vectrim.1, plotpic.1
#   share/texmf/tex/latex/plotpic/plotpic.sty
# share/texmf below /usr/local is TeX Live's local tree (TEXMFLOCAL); TeX
# finds a file there only through the tree's file list, ls-R, which is
# brought up to date after installing.  For any other prefix the install
# says how to make TeX find the package.
foreach(program vectrim plotpic)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/man/vectrim.1 ${PROJECT_SOURCE_DIR}/man/plotpic.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(PLOTPIC_TEXMF ${CMAKE_INSTALL_DATADIR}/texmf)
install(FILES ${PROJECT_SOURCE_DIR}/tex/plotpic.sty
  DESTINATION ${PLOTPIC_TEXMF}/tex/latex/plotpic)

install(CODE "
  set(tree \"\${CMAKE_INSTALL_PREFIX}/${PLOTPIC_TEXMF}\")
  find_program(kpsewhich kpsewhich)
  find_program(mktexlsr mktexlsr)
  set(local \"\")
  if(kpsewhich)
    execute_process(COMMAND \${kpsewhich} -var-value TEXMFLOCAL
      OUTPUT_VARIABLE local OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(local AND mktexlsr AND \"\$ENV{DESTDIR}\" STREQUAL \"\"
     AND \"\${tree}\" STREQUAL \"\${local}\")
    execute_process(COMMAND \${mktexlsr} \"\${tree}\" OUTPUT_QUIET ERROR_QUIET
      RESULT_VARIABLE status)
    if(status EQUAL 0)
      message(STATUS \"TeX finds plotpic.sty: updated the file list of \${tree}\")
    else()
      message(STATUS \"Run 'mktexlsr \${tree}' so that TeX finds plotpic.sty\")
    endif()
  elseif(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    message(STATUS \"plotpic.sty is in \${tree}/tex/latex/plotpic; TeX finds it \"
      \"with TEXINPUTS=\${tree}/tex/latex/plotpic: or when that tree is one of \"
      \"TeX's (see kpsewhich -var-value TEXMF)\")
  endif()
")
