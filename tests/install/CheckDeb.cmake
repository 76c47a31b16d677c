# Builds the Debian package of BUILD_DIR into WORK_DIR with cpack and checks
# it: the files in their places, the dependencies dpkg-shlibdeps found, the
# desktop entry, icons, metainfo and documentation, and no lintian error.
# Exits with 77 (skipped) where a tool is missing.
foreach(tool CPACK DPKG_DEB LINTIAN)
  if(NOT ${tool} OR NOT EXISTS "${${tool}}")
    message(STATUS "skipped: no ${tool}")
    cmake_language(EXIT 77)
  endif()
endforeach()

# cpack finds the dependencies with dpkg-shlibdeps.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_SHLIBDEPS)
  message(STATUS "skipped: no dpkg-shlibdeps")
  cmake_language(EXIT 77)
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${WORK_DIR}"
                        --config "${BUILD_DIR}/CPackConfig.cmake"
                WORKING_DIRECTORY "${BUILD_DIR}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages "${WORK_DIR}/*.deb")
list(LENGTH packages count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB failed (${status}):\n${output}")
endif()
list(GET packages 0 deb)

execute_process(COMMAND "${DPKG_DEB}" --contents "${deb}" OUTPUT_VARIABLE contents
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb --contents failed")
endif()
set(id org.kv9emu.Emulator)
foreach(path
    ./usr/bin/kv9emu ./usr/bin/kv9asm ./usr/bin/kv9run
    "./usr/share/kv9emu/KV-9 Ultra.ico"
    ./usr/share/applications/${id}.desktop
    ./usr/share/metainfo/${id}.metainfo.xml
    ./usr/share/icons/hicolor/48x48/apps/${id}.png
    ./usr/share/icons/hicolor/256x256/apps/${id}.png
    ./usr/share/doc/kv9emu/README.md
    ./usr/share/doc/kv9emu/copyright
    ./usr/share/doc/kv9emu/changelog.gz)
  string(FIND "${contents}" " ${path}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "not in the package: ${path}\n${contents}")
  endif()
endforeach()
if(contents MATCHES "/usr/bin/[^\n]*\\.ico|/usr/lib|/usr/include|test_")
  message(FATAL_ERROR "the package holds what it should not:\n${contents}")
endif()

# The dependencies come from the libraries the programs link.
execute_process(COMMAND "${DPKG_DEB}" --field "${deb}" Depends OUTPUT_VARIABLE depends)
foreach(library libqt5widgets5 libqt5gui5 libqt5core5a libc6)
  if(NOT depends MATCHES "${library}")
    message(FATAL_ERROR "Depends lacks ${library}: ${depends}")
  endif()
endforeach()

execute_process(COMMAND "${LINTIAN}" --tag-display-limit 0 "${deb}"
                OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict RESULT_VARIABLE status)
message(STATUS "lintian:\n${verdict}")
if(verdict MATCHES "(^|\n)E: ")
  message(FATAL_ERROR "lintian reports errors:\n${verdict}")
endif()
message(STATUS "package ${deb} complete, lintian reports no error")
