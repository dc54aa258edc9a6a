# The install (cmake --install <build> --prefix <prefix>): the suite's 29
# programs side by side in <prefix>/bin, its data and examples in
# <prefix>/share/quarvel (GNUInstallDirs). The installed programs find each
# other in their own folder and the data from there (runtime_system), so they
# need neither QUARVEL nor the build tree.

set(SUITE_PROGRAMS
  # console programs
  qvrun tabulon fourier faults Momlist Numfetch Propscan celfind06 Modevec Corrinta
  Thermex Radiog pcrmake Bodyfix
  # graphical programs
  wqvrun lumeo-2006 parmora Orbiscope densivue tridraw difsim sgpick gnexdist gmodevec
  symtool gcorrinta tqv
  # the two programs of the older kit
  lumeo Overlatt)

# A build without the graphical layer has only the console programs.
set(suite_installed_programs)
foreach(program IN LISTS SUITE_PROGRAMS)
  if(TARGET ${program})
    list(APPEND suite_installed_programs ${program})
  endif()
endforeach()
install(TARGETS ${suite_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The build tree keeps them side by side too, in its bin folder beside its
# share/quarvel, so that they find each other and their data there as
# installed; the tests' processes find them on their PATH.
set_target_properties(${suite_installed_programs} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SUITE_BUILD_BIN_DIR}")

# The data that the build tree keeps in its share/quarvel (the scattering
# factors of faults, the magnetic-group data base of Momlist, ...).
install(DIRECTORY "${SUITE_BUILD_DATA_DIR}/" DESTINATION ${SUITE_INSTALL_DATADIR})

# The worked examples, without their tests.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/" DESTINATION ${SUITE_INSTALL_DATADIR}/examples
        PATTERN "tests" EXCLUDE PATTERN "CMakeLists.txt" EXCLUDE)

if(SUITE_BUILD_TESTS)
  add_subdirectory(cmake/tests)
endif()
