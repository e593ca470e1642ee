# Installation (cmake --install BUILD [--prefix DIR], or make install PREFIX=DIR):
#   bin/vectrim, bin/plotpic
#   share/man/man1/vectrim.1, plotpic.1
#   share/texmf/tex/latex/plotpic/plotpic.sty
# share/texmf below /usr/local is TeX Live's local tree (TEXMFLOCAL); TeX
# finds a file there only through the tree's file list, ls-R, which is
# brought up to date after installing.  For any other prefix the install
# says how to make TeX find the package.
install(TARGETS vectrim plotpic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/man/vectrim.1 ${PROJECT_SOURCE_DIR}/man/plotpic.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(PLOTPIC_TEXMF ${CMAKE_INSTALL_DATADIR}/texmf)
install(FILES ${PROJECT_SOURCE_DIR}/tex/plotpic.sty
  DESTINATION ${PLOTPIC_TEXMF}/tex/latex/plotpic)

# TeX's file list, after the files are in place.
install(CODE "set(PLOTPIC_TEXMF_TREE \"\${CMAKE_INSTALL_PREFIX}/${PLOTPIC_TEXMF}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/update_tex_file_list.cmake)
