# Writes the version header: the project's version and, when the sources are a git
# checkout, the commit they were built from. Run at every build; the header is
# rewritten only when its text changes, so nothing rebuilds for nothing.
execute_process(
  COMMAND git -C "${SOURCE}" rev-parse --short=7 HEAD
  OUTPUT_VARIABLE commit
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE statut)
if(NOT statut EQUAL 0)
  set(commit "")
endif()
set(texte "#pragma once\n#define CORVANE_VERSION \"${VERSION}\"\n#define CORVANE_COMMIT \"${commit}\"\n#define CORVANE_LICENCE \"${LICENCE}\"\n")
if(EXISTS "${SORTIE}")
  file(READ "${SORTIE}" ancien)
else()
  set(ancien "")
endif()
if(NOT ancien STREQUAL texte)
  file(WRITE "${SORTIE}" "${texte}")
endif()
