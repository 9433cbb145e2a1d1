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
set(DEMOS_INSTALL_METAINFODIR "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
set(DEMOS_INSTALL_ICONDIR "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor")
set(DEMOS_INSTALL_MAN6DIR "${CMAKE_INSTALL_MANDIR}/man6")
set(DEMOS_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${DEMOS_PACKAGE_NAME}")


# AppStream component IDs are reverse domain names, and its metadata names a
# homepage, but the project has no domain: .example, the top-level domain
# reserved for names that lead nowhere, says so, as the maintainer's
# address does. The IDs are DEMOS_APPSTREAM_ID_PREFIX.DEMO.
set(DEMOS_APPSTREAM_ID_PREFIX "example.${DEMOS_PACKAGE_NAME}")
set(DEMOS_HOMEPAGE "https://${DEMOS_PACKAGE_NAME}.example/")

# The date of this release (manual pages and AppStream carry it, so that a
# build does not depend on the day it runs): debian/changelog's latest
# entry must be of the same day and version (packaging/CMakeLists.txt checks).
set(DEMOS_RELEASE_DATE "2026-12-18")
# The same instant in seconds since 1970, the Windows zip's time stamps outside a git checkout.
set(DEMOS_RELEASE_EPOCH 1797595200)
