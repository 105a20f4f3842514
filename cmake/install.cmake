# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it.
include(GNUInstallDirs)

install(TARGETS telvanto tvconfig RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The phone-number library the program loads on first use: found from bin/ as ../lib/telvanto.
install(TARGETS telvanto-phone LIBRARY DESTINATION lib/telvanto)
install(FILES ${CMAKE_SOURCE_DIR}/man/telvanto.1 ${CMAKE_SOURCE_DIR}/man/tvconfig.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/sample/telvanto.dir ${CMAKE_SOURCE_DIR}/sample/tvconfig.dat
        DESTINATION ${CMAKE_INSTALL_DATADIR}/telvanto)
# The handler of tel: and callto: links: a click on a phone number opens telvanto in a terminal.
install(FILES ${CMAKE_SOURCE_DIR}/desktop/telvanto.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvanto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal telephone directory with an automatic modem dialer")
set(CPACK_PACKAGE_DESCRIPTION
    "telvanto shows a plain-text telephone directory as a full-screen list in the terminal\n\
and dials the highlighted entry through a Hayes-command modem on a serial port, with\n\
a call timer and a call log. tvconfig sets its colours, box style and modem settings.")
set(CPACK_PACKAGE_CONTACT "telvanto maintainers <maintainers@telvanto.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printing to the default queue loads the CUPS library at run time, so dpkg-shlibdeps
# cannot see it; without it (or without a print service) only a file or device prints.
# A port that names ModemManager loads libsystemd the same way; baresip and xdg-open are
# the other lines' programs. The time zone's country is the home region where the locale
# names none (tzdata's table).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2, libsystemd0, tzdata")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, modemmanager, baresip-core, xdg-utils")
# The desktop database learns of the link handler on install and forgets it on removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/cmake/debian/postinst;${CMAKE_SOURCE_DIR}/cmake/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
