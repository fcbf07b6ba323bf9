# Read by CPack for each package it makes: which install component the
# package holds. Installing a named component also keeps CPack's staging
# install out of build/install_manifest.txt, the record of a real
# `cmake --install` that the uninstall target reads.
if(CPACK_GENERATOR STREQUAL "DEB")
    # The system layout under /usr, its configuration files under /etc.
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_DIMMERLING_BUILD_DIR};dimmerling;system;/usr"
                                     "${CPACK_DIMMERLING_BUILD_DIR};dimmerling;system_config;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
else()
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_DIMMERLING_BUILD_DIR};dimmerling;portable;/")
    set(CPACK_DIMMERLING_README ${CPACK_DIMMERLING_SOURCE_DIR}/README.md)
    set(CPACK_PRE_BUILD_SCRIPTS ${CPACK_DIMMERLING_SOURCE_DIR}/dist/PackPortable.cmake)
endif()
