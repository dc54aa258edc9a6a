# cmake -DBUILD_DIR=<build tree> -DPREFIX=<prefix> -P install_into.cmake
# Installs the build tree into an emptied prefix, the programs stripped of
# their debugging information (a seventeenth of the size to copy).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --strip
                OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} --strip failed: ${result}")
endif()
