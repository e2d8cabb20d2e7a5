# Installation, included by the top-level CMakeLists.txt after the libraries.
# Lays out:
#   <includedir>/tavotable/{base,file,util}/...   the headers, by source path
#   <libdir>/libtavotable_sdk_<flavour>.so*       versioned libraries
#   <libdir>/tavotable_sdk_<flavour>/include/     the flavour's tavotable_config.h
#   <libdir>/pkgconfig/tavotable_sdk_<flavour>.pc
#   <libdir>/cmake/tavotable/                     the CMake package
include(CMakePackageConfigHelpers)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/base ${PROJECT_SOURCE_DIR}/file ${PROJECT_SOURCE_DIR}/util
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavotable
  FILES_MATCHING PATTERN "*.h"
  PATTERN "*_test_util.h" EXCLUDE
  PATTERN "testdata" EXCLUDE)

set(tavo_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tavotable)
install(EXPORT tavotableTargets NAMESPACE tavotable:: DESTINATION ${tavo_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavotableConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tavotableConfig.cmake INSTALL_DESTINATION ${tavo_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavotableConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavotableConfig.cmake
  ${PROJECT_BINARY_DIR}/tavotableConfigVersion.cmake DESTINATION ${tavo_package_dir})

# pkg-config files that find the prefix from their own place, so that an
# install with --prefix or DESTDIR stays usable.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TAVO_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(TAVO_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
else()
  file(RELATIVE_PATH up /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(TAVO_PC_PREFIX "\${pcfiledir}/${up}")
  set(TAVO_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TAVO_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
else()
  set(TAVO_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()

foreach(flavour ${TAVO_FLAVOURS})
  set(target tavotable_sdk_${flavour})
  install(TARGETS ${target} EXPORT tavotableTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_BINARY_DIR}/config/${flavour}/tavotable_config.h
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/${target}/include)
  set(TAVO_PC_LIBRARY ${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/tavotable_sdk.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/${target}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${target}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
