# What a shop gets: `cmake --install` and the packages cpack makes from it.
#
#   Linux:   bin/skelbo2, bin/skelbo2-keycodes, the manual pages (English and
#            Polish), share/doc/skelbo2 (README, architecture notes,
#            copyright, changelog), the scheduled export's systemd service and
#            timer (/lib/systemd/system) and its settings (/etc/default/skelbo2);
#            `cpack -G DEB` makes skelbo2_<version>_<arch>.deb.
#   Windows: skelbo2.exe and README.txt (Polish, CR LF) at the top of the zip,
#            which is unpacked into the suite's folder; `cpack -G ZIP` in the
#            cross build folder.
#
# The version is project()'s, in the top-level CMakeLists.txt, and nowhere else.

# cpack builds only the programs it packages, not everything first: the
# build folders also hold the tests, which take far longer to build than the
# program (and the cross build folder builds only some of them). CPack runs
# the script below before it installs; `ninja install` builds nothing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
if(WIN32)
  set(SKELBO2_PACKAGED_TARGETS skelbo2)
else()
  set(SKELBO2_PACKAGED_TARGETS skelbo2 keycodes)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/build_packaged.cmake CONTENT [=[
execute_process(COMMAND "@CMAKE_COMMAND@" --build "@CMAKE_BINARY_DIR@" --target @SKELBO2_PACKAGED_TARGETS@
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the packaged programs failed")
endif()
]=] @ONLY)
set(CPACK_INSTALL_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/build_packaged.cmake)

set(CPACK_PACKAGE_NAME skelbo2)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "skelbo2 maintainers")
set(CPACK_PACKAGE_CONTACT "skelbo2 maintainers <maintainers@users.noreply.c-seed-74fb05ac.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exports a shop's assortment to Dibal scales (DibalCOM)")
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Whatever the build type, the packaged programs carry no debugging information.
set(CPACK_STRIP_FILES TRUE)

if(WIN32)
  install(TARGETS skelbo2 RUNTIME DESTINATION .)
  # README.txt as Windows' own editors read it whatever their age: CR LF, and
  # a byte order mark that says UTF-8 (else the Polish letters show as ANSI).
  set(_readme ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_readme})
  file(READ ${_readme} _text)
  string(ASCII 239 187 191 _utf8_bom)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/README.txt CONTENT "${_utf8_bom}${_text}"
       @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  # Unpacked straight into the suite's folder, beside the company directories.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  include(GNUInstallDirs)
  set(SKELBO2_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/skelbo2)

  install(TARGETS skelbo2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The key tool under a name of its own among the system's commands.
  install(PROGRAMS $<TARGET_FILE:keycodes> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME skelbo2-keycodes)
  # A stripped install (`--strip`, cpack) strips both as Debian's own
  # packages are: install(PROGRAMS) leaves its file alone, and the notes and
  # compiler comments are of no use to anyone running them.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(_program skelbo2 skelbo2-keycodes)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${_program}\"
                        RESULT_VARIABLE _status)
        if(NOT _status EQUAL 0)
          message(FATAL_ERROR \"strip \${_program} failed\")
        endif()
      endforeach()
    endif()")
  # Full RELRO, as Debian links its own programs: the table of library
  # addresses is read-only once the program has started.
  target_link_options(skelbo2 PRIVATE -Wl,-z,relro,-z,now)
  target_link_options(keycodes PRIVATE -Wl,-z,relro,-z,now)

  # skelbo2_install_gzipped(<source> <folder> <name>): <folder>/<name>.gz,
  # compressed as Debian wants manual pages and changelogs (gzip -9, no name or
  # time stamp in the header, so the same sources give the same package).
  function(skelbo2_install_gzipped source folder name)
    install(FILES ${source} DESTINATION ${folder} RENAME ${name})
    install(CODE "
      set(_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/${name}\")
      file(REMOVE \"\${_file}.gz\")
      execute_process(COMMAND gzip -9n \"\${_file}\" RESULT_VARIABLE _status)
      if(NOT _status EQUAL 0)
        message(FATAL_ERROR \"gzip -9n \${_file} failed\")
      endif()")
  endfunction()

  foreach(page skelbo2 skelbo2-keycodes)
    skelbo2_install_gzipped(${CMAKE_SOURCE_DIR}/man/${page}.1 ${CMAKE_INSTALL_MANDIR}/man1 ${page}.1)
    skelbo2_install_gzipped(${CMAKE_SOURCE_DIR}/man/pl/${page}.1 ${CMAKE_INSTALL_MANDIR}/pl/man1 ${page}.1)
  endforeach()

  # The scheduled export: a service and its timer, installed disabled (no
  # maintainer script enables or starts them), and their one settings file,
  # a configuration file that an upgrade leaves as the administrator made it.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/systemd/skelbo2-export.service
                ${CMAKE_SOURCE_DIR}/packaging/debian/systemd/skelbo2-export.timer
          DESTINATION /lib/systemd/system)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/systemd/skelbo2.default
          DESTINATION /etc/default RENAME skelbo2)
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/default/skelbo2\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/ARCHITECTURE.md
                ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
          DESTINATION ${SKELBO2_DOC_DIR})
  # A native package's changelog (Debian's format: its top entry is this version).
  skelbo2_install_gzipped(${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${SKELBO2_DOC_DIR} changelog)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the binaries link, as dpkg-shlibdeps finds them (dpkg-dev),
  # and the font the page printer draws "Courier New" with.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
  # The summary above is its first line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "skelbo2 reads the assortment table of a shop suite's company directory and
writes the import file of DibalCOM, the communication program of Dibal
scales, so that the scales' price look-up items carry the current names and
prices of the weighable articles. It shows the file in a full-screen viewer,
from which it can be printed, copied, mailed or made into a PDF, and then
copies it to where DibalCOM picks it up.

Its screens and messages are in Polish. skelbo2-keycodes shows the key code
of every key pressed, to check what a terminal delivers.")
endif()

include(CPack)

# Every key, marker file and environment variable of the README's
# administrator part is in both manual pages; and that check names each drift.
if(SKELBO2_BUILD_TESTS)
  add_test(NAME man_pages COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check_man_pages.sh ${CMAKE_SOURCE_DIR})
  add_test(NAME man_pages_check COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check_man_pages_test.sh ${CMAKE_SOURCE_DIR})
  # Labelled as the layer check is: plain checks of the sources.
  set_tests_properties(man_pages man_pages_check PROPERTIES LABELS unit)
  # The scheduled export's units as systemd reads them: verify ends with 0
  # after a line it ignores, so any word from it fails.
  find_program(SYSTEMD_ANALYZE systemd-analyze)
  if(SYSTEMD_ANALYZE AND NOT WIN32)
    set(_units ${CMAKE_SOURCE_DIR}/packaging/debian/systemd)
    add_test(NAME systemd_units
             COMMAND sh -c "out=$(\"$0\" verify --man=no \"$1\" \"$2\" 2>&1) && [ -z \"$out\" ] || { echo \"$out\"; exit 1; }"
                     ${SYSTEMD_ANALYZE} ${_units}/skelbo2-export.service ${_units}/skelbo2-export.timer)
    set_tests_properties(systemd_units PROPERTIES LABELS unit)
  endif()
endif()
