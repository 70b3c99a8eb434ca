# Dependencies of the Windows cross build. The host's package configs describe
# host libraries, so nothing is taken from them:
# - nlohmann/json is header-only: a folder in the build tree holds a link to
#   the host's headers, so the rest of /usr/include stays out of the build;
# - GoogleTest is built for the target from Debian's sources.
set(ZORVANE_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${ZORVANE_CROSS_INCLUDE})
if(NOT EXISTS ${ZORVANE_CROSS_INCLUDE}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${ZORVANE_CROSS_INCLUDE}/nlohmann SYMBOLIC)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${ZORVANE_CROSS_INCLUDE}
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${ZORVANE_CROSS_INCLUDE})
endif()

if(ZORVANE_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
endif()
