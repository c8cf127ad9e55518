# Install rules and packages.
#
# POSIX hosts install the usual tree: bin/velk; the CMake toolchain file in
# share/velk/cmake/ and the timeline script in share/velk/; the guide, README
# and licence in share/doc/velk/; the man page in share/man/man1/; and, as a
# component of their own ("demo"), the demonstration tools in
# libexec/velk/demo/. They never go into bin/: velk runs the tools that lie
# beside it, and would take them for the real toolchain. A tree in which
# only velk was built (the target velk) installs without them.
#
# Windows gets a flat tree for a zip whose velk.exe goes into the directory
# of the toolchain's tools: velk.exe, a readme saying so, the licence, doc/
# and cmake/ (the toolchain file). The demonstration tools work the host's
# GNU tools and stay out.
#
# Packages (cpack, see the release and win32-release presets): .tar.gz and
# .deb on Linux, .zip for Windows. They are made from the Release build,
# which is optimised and carries its C++ runtime (target/CMakeLists.txt).
include(GNUInstallDirs)

if(WIN32)
  set(VELK_INSTALL_BINDIR .)
  set(VELK_INSTALL_DOCDIR doc)
  set(VELK_INSTALL_CMAKEDIR cmake)
else()
  set(VELK_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(VELK_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(VELK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_DATADIR}/velk/cmake)
endif()

install(TARGETS velk RUNTIME DESTINATION ${VELK_INSTALL_BINDIR} COMPONENT velk)
# The CMake toolchain file (-DCMAKE_TOOLCHAIN_FILE=<prefix>/share/velk/cmake/
# velk-m16c.cmake; cmake\ in the Windows tree), which finds velk from there.
install(FILES cmake/velk-m16c.cmake cmake/velk-m16c-rules.cmake cmake/velk-m16c-tools.cmake
        DESTINATION ${VELK_INSTALL_CMAKEDIR} COMPONENT velk)
install(FILES cmake/Compiler/VELK-C.cmake cmake/Compiler/VELK-CXX.cmake cmake/Compiler/VELK-ASM.cmake
        DESTINATION ${VELK_INSTALL_CMAKEDIR}/Compiler COMPONENT velk)
install(FILES README.md docs/guide.md DESTINATION ${VELK_INSTALL_DOCDIR} COMPONENT velk)
if(WIN32)
  install(FILES packaging/README-windows.txt DESTINATION . RENAME README.txt COMPONENT velk)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT velk)
else()
  install(FILES LICENSE DESTINATION ${VELK_INSTALL_DOCDIR} COMPONENT velk)
  install(FILES docs/velk.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT velk)
  # The script that draws a -trace timeline, which the man page names.
  install(PROGRAMS scripts/trace-timeline.py DESTINATION ${CMAKE_INSTALL_DATADIR}/velk
          COMPONENT velk)
  install(DIRECTORY ${VELK_DEMOBIN_DIR}/ DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/velk/demo
          USE_SOURCE_PERMISSIONS OPTIONAL COMPONENT demo)
endif()

set(CPACK_PACKAGE_NAME velk)
set(CPACK_PACKAGE_VENDOR KORVEN)
set(CPACK_PACKAGE_CONTACT KORVEN)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control program of the M16C cross C/C++ toolchain")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  # velk needs only the C library; the demonstration tools run gcc, g++ and
  # binutils, and the timeline script python3, which a user of the real
  # toolchain does not need.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gcc, g++, binutils, python3")
endif()
include(CPack)
