# The symbol set: the catalogue files the simulated Mac keeps in its CoreGlyphs bundle, and the glyphs the front end
# draws symbols with, generated from the icon package that scripts/bootstrap installs with npm.
#
# Sets QUARROW_SYMBOL_SET_DIR (the folder holding symbol_order.plist, symbol_search.plist and glyphs.tsv) and the
# target quarrow_symbol_set that generates them. Without the package or Python the build still configures: the
# variable is empty, the simulated Mac has no symbol set and the front end draws no symbols.

set(QUARROW_SYMBOL_SET_DIR "")

find_package(Python3 COMPONENTS Interpreter)
find_program(QUARROW_NPM_EXE npm)
set(_npm_root "")
if(QUARROW_NPM_EXE)
  execute_process(COMMAND ${QUARROW_NPM_EXE} root -g OUTPUT_VARIABLE _npm_root OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET TIMEOUT 30)
endif()
find_path(QUARROW_ICON_PACKAGE_DIR icons.json
  PATHS ${_npm_root} /usr/lib/node_modules /usr/local/lib/node_modules
  PATH_SUFFIXES @tabler/icons
  NO_DEFAULT_PATH
  DOC "The @tabler/icons package folder (installed by scripts/bootstrap)")

if(NOT Python3_Interpreter_FOUND)
  message(WARNING "Python 3 not found: no symbol set is generated (run scripts/bootstrap)")
elseif(NOT EXISTS "${QUARROW_ICON_PACKAGE_DIR}/icons.json")
  message(WARNING "The icon package @tabler/icons was not found: no symbol set is generated, so the simulated Mac "
    "has no symbol catalogue and the front end draws no symbols (run scripts/bootstrap)")
else()
  set(QUARROW_SYMBOL_SET_DIR "${CMAKE_BINARY_DIR}/symbols")
  set(_outputs
    ${QUARROW_SYMBOL_SET_DIR}/symbol_order.plist
    ${QUARROW_SYMBOL_SET_DIR}/symbol_search.plist
    ${QUARROW_SYMBOL_SET_DIR}/glyphs.tsv)
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/generate-symbol-set
      ${QUARROW_ICON_PACKAGE_DIR} ${CMAKE_SOURCE_DIR}/data/symbols/aliases.tsv ${QUARROW_SYMBOL_SET_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/generate-symbol-set ${CMAKE_SOURCE_DIR}/data/symbols/aliases.tsv
      ${QUARROW_ICON_PACKAGE_DIR}/icons.json
    COMMENT "Generating the symbol set from ${QUARROW_ICON_PACKAGE_DIR}"
    VERBATIM)
  add_custom_target(quarrow_symbol_set DEPENDS ${_outputs})
endif()
