# Where `cmake --install` puts each file, under the prefix: Debian's layout
# for games. Every path is relative to the prefix.
include(GNUInstallDirs)

set(DEMOS_PACKAGE_NAME "${PROJECT_NAME}")

# Launchers on the games path, programs and data in the package's own games
# directories; the rest where GNUInstallDirs puts it.
set(DEMOS_INSTALL_GAMESDIR "games")
set(DEMOS_INSTALL_PROGRAMDIR "lib/games/${DEMOS_PACKAGE_NAME}")
set(DEMOS_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/${DEMOS_PACKAGE_NAME}")
set(DEMOS_INSTALL_DESKTOPDIR "${CMAKE_INSTALL_DATAROOTDIR}/applications")
set(DEMOS_INSTALL_ICONDIR "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor")
set(DEMOS_INSTALL_MAN6DIR "${CMAKE_INSTALL_MANDIR}/man6")
set(DEMOS_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${DEMOS_PACKAGE_NAME}")

