# The word dictionaries the prediction labels use, one per language, made at
# build time from packaged word lists (tools/dictionaries), with each
# source's licence beside them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SCANKEYS_DICTIONARY_DIR ${PROJECT_BINARY_DIR}/dictionaries)
set(sources ${SCANKEYS_DICTIONARY_DIR}/sources)
set(tools ${PROJECT_SOURCE_DIR}/tools/dictionaries)
set(SCANKEYS_DICTIONARY_FILES
  ${SCANKEYS_DICTIONARY_DIR}/dictionary-en.txt
  ${SCANKEYS_DICTIONARY_DIR}/dictionary-en-LICENSE.txt
  ${SCANKEYS_DICTIONARY_DIR}/dictionary-ja.txt
  ${SCANKEYS_DICTIONARY_DIR}/dictionary-ja-LICENSE.txt)
add_custom_command(OUTPUT ${sources}/fetched
  COMMAND ${tools}/fetch_sources.sh ${sources}
  COMMAND ${CMAKE_COMMAND} -E touch ${sources}/fetched
  DEPENDS ${tools}/fetch_sources.sh
  COMMENT "Fetching the dictionaries' sources"
  VERBATIM)
add_custom_command(OUTPUT ${SCANKEYS_DICTIONARY_FILES}
  COMMAND ${Python3_EXECUTABLE} ${tools}/make_dictionary.py en ${sources}/subtlex/index.json
          ${SCANKEYS_DICTIONARY_DIR}/dictionary-en.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${sources}/subtlex/license ${SCANKEYS_DICTIONARY_DIR}/dictionary-en-LICENSE.txt
  COMMAND ${Python3_EXECUTABLE} ${tools}/make_dictionary.py ja ${sources}/ipadic
          ${SCANKEYS_DICTIONARY_DIR}/dictionary-ja.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${sources}/ipadic-copyright ${SCANKEYS_DICTIONARY_DIR}/dictionary-ja-LICENSE.txt
  DEPENDS ${sources}/fetched ${tools}/make_dictionary.py
  COMMENT "Making the word dictionaries"
  VERBATIM)
add_custom_target(dictionaries ALL DEPENDS ${SCANKEYS_DICTIONARY_FILES})
