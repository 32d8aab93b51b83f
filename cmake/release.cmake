# The release archive, scankeys-<version>-win64.zip: the panel, the sheet
# tool and the sheet editor, the sample sheets with their settings, the user
# guide with its pictures and the licence, the word dictionaries with their
# sources' licences, and nothing else. scripts/package.sh builds it.
file(GLOB release_samples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*.ini)
set(release_names $<TARGET_FILE_NAME:scankeys> $<TARGET_FILE_NAME:scankeys-sheet>
    $<TARGET_FILE_NAME:scankeys-edit> LICENSE.txt guide.html guide)
foreach(sample ${release_samples} ${SCANKEYS_DICTIONARY_FILES})
  get_filename_component(name ${sample} NAME)
  list(APPEND release_names ${name})
endforeach()
set(stage ${CMAKE_BINARY_DIR}/release)
add_custom_command(OUTPUT ${SCANKEYS_RELEASE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${SCANKEYS_RELEASE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:scankeys> $<TARGET_FILE:scankeys-sheet> $<TARGET_FILE:scankeys-edit>
          ${release_samples} ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${SCANKEYS_DICTIONARY_FILES} ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SCANKEYS_GUIDE_DIR} ${stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${SCANKEYS_RELEASE_ARCHIVE} --format=zip
          ${release_names}
  DEPENDS scankeys scankeys-sheet scankeys-edit user_guide ${SCANKEYS_GUIDE_DIR}/guide.html ${release_samples}
          ${PROJECT_SOURCE_DIR}/LICENSE ${SCANKEYS_DICTIONARY_FILES}
  COMMENT "Making ${SCANKEYS_RELEASE_ARCHIVE}"
  VERBATIM)
add_custom_target(release_archive ALL DEPENDS ${SCANKEYS_RELEASE_ARCHIVE})
