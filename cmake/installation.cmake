# Installing Corvane as a desktop application, and its Debian package:
#   cmake --install BUILD [--prefix DIR]     cpack -G DEB (from BUILD)
include(GNUInstallDirs)
set(CORVANE_BUREAU ${CMAKE_SOURCE_DIR}/resources/desktop)
set(CORVANE_ID org.example.corvane)  # the AppStream id (reverse domain)
set(CORVANE_ADRESSE https://www.example.org/corvane)

# The `corvane` command is the light program; it hands the editor and most batch
# commands to the full one, kept out of the PATH.
install(PROGRAMS $<TARGET_FILE:corvane-lanceur> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME corvane)
install(PROGRAMS $<TARGET_FILE:corvane> DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/corvane RENAME corvane-editeur)
install(FILES ${CORVANE_BUREAU}/corvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CORVANE_BUREAU}/corvane.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
configure_file(${CORVANE_BUREAU}/corvane.metainfo.xml ${CMAKE_BINARY_DIR}/${CORVANE_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${CORVANE_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CORVANE_BUREAU}/corvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(taille 16 22 24 32 48 64 128 256)
  install(FILES ${CORVANE_BUREAU}/icones/${taille}x${taille}/corvane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${taille}x${taille}/apps)
endforeach()

# Debian wants manual pages compressed, reproducibly (no name, no time in the header).
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/corvane.1.gz
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/corvane.1 > ${CMAKE_BINARY_DIR}/corvane.1.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/corvane.1)
add_custom_target(corvane_man ALL DEPENDS ${CMAKE_BINARY_DIR}/corvane.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/corvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CORVANE_ADRESSE})
configure_file(${CORVANE_BUREAU}/copyright ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Corvane <corvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "éditeur de tablatures pour guitare")
set(CPACK_PACKAGE_DESCRIPTION "Corvane écrit des tablatures de guitare au clavier (frettes au pavé numérique ou \
sur la rangée des chiffres), les joue par un synthétiseur intégré ou un port MIDI ALSA, avec métronome, décompte et \
boucle, et les exporte en texte et en page XHTML.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The libraries from the program itself; what it loads by name besides: a General
# MIDI SoundFont and the two fonts of the drawing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fluid-soundfont-gm | timgm6mb-soundfont, fonts-dejavu-core, fonts-freefont-otf")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
