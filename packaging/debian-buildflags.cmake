# SPDX-License-Identifier: MIT
# With WS_DEBIAN_BUILDFLAGS, every target of the project is compiled and linked with the flags
# Debian builds its packages with (dpkg-buildflags, from dpkg-dev), all hardening on: the stack
# protector, fortified functions, read-only relocations bound at start (relro, bindnow) and a
# position-independent executable.
if(NOT WS_DEBIAN_BUILDFLAGS)
    return()
endif()

find_program(WS_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT WS_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "WS_DEBIAN_BUILDFLAGS needs dpkg-buildflags: install dpkg-dev "
                        "(./scripts/install-deps --package)")
endif()

function(ws_debian_buildflags kind out)
    # Run in the source folder, so that -ffile-prefix-map writes its paths relative to it.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${WS_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

ws_debian_buildflags(CPPFLAGS cppflags)
ws_debian_buildflags(CXXFLAGS cxxflags)
ws_debian_buildflags(LDFLAGS ldflags)
target_compile_options(ws_project_options INTERFACE ${cppflags} ${cxxflags})
target_link_options(ws_project_options INTERFACE ${ldflags})
set_property(TARGET ws_project_options PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
string(REPLACE ";" " " shown "${cppflags};${cxxflags};${ldflags}")
message(STATUS "Debian's build flags: ${shown}")
