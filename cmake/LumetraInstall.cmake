# Installation as a Linux desktop program and the Debian package made by CPack.
#
# Layout below the prefix:
#   bin/Lumetra                          the program
#   lib/lumetra/libVkZrmLib.so.<version> its own library, reached by the program's
#                                        run path only, never on the system's
#                                        library path
#   share/lumetra/sensordb.bin           the sensor database
#   bin/lumetra                          the same, by the lower-case name
#   share/applications, share/icons/hicolor, share/mime/packages
#                                        the desktop entries, the icon, the
#                                        firmware file type
#   share/metainfo, share/man/man1       the AppStream metainfo, the manual page
#   lib/udev/rules.d                     the access rule of the legacy USB sensors
# The simulated VISA library and the test programs are not installed.
include(GNUInstallDirs)

set(LUMETRA_INSTALL_PRIVATE_LIBDIR lib/lumetra)
set(LUMETRA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/lumetra)
set(LUMETRA_INSTALL_UDEVDIR lib/udev/rules.d)

# Paths from the program's folder, so that an installed tree works wherever it
# is unpacked (a DESTDIR, another prefix).
file(RELATIVE_PATH LUMETRA_PRIVATE_LIBDIR_FROM_PROGRAM
    /${CMAKE_INSTALL_BINDIR} /${LUMETRA_INSTALL_PRIVATE_LIBDIR})
file(RELATIVE_PATH LUMETRA_DATADIR_FROM_PROGRAM
    /${CMAKE_INSTALL_BINDIR} /${LUMETRA_INSTALL_DATADIR})
set(CMAKE_INSTALL_RPATH "\$ORIGIN/${LUMETRA_PRIVATE_LIBDIR_FROM_PROGRAM}")

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumetra)
set(CPACK_PACKAGE_VENDOR Valdmark)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RF power sensors connected and measured live")
set(LUMETRA_PACKAGE_MAINTAINER "Valdmark Lumetra team <lumetra@valdmark.example>"
    CACHE STRING "The maintainer named in the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LUMETRA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The extended description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumetra is a desktop application with which an engineer at a bench connects
RF power sensors and watches their measurements live: continuous average,
trace, timeslot, statistics and frequency-selective modes, data logging and
limit monitoring. Legacy USB sensors are reached through the program's own
library VkZrmLib, newer USB-TMC and LAN sensors through a VISA library loaded
at run time.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# No ldconfig calls for the private library (cmake/LumetraDebScripts.cmake).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/LumetraDebScripts.cmake)
include(CPack)
