# vok_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# One GoogleTest executable whose cases CTest knows one by one, so that `ctest -R` picks a case
# and a failure names it. The cases are listed when ctest starts (not at build time), so that
# the sanitizer build lists them with the sanitizer options of the test preset.
#
# Every program gets a home and config folder of its own under the build tree, so none touches
# the user's settings; GUI tests run on the offscreen platform. The cases of one program share
# that folder and their fixtures' files, so they take turns (a resource lock) as they did in one
# process; different programs run side by side.
function(vok_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    vok_target(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    # Helpers that tests of several folders share (tests/scoped_env.h).
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        VOK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        VOK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VOK_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(home "${CMAKE_CURRENT_BINARY_DIR}/${name}.home")
    file(MAKE_DIRECTORY "${home}")
    set(env "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config" "XDG_DATA_HOME=${home}/.local/share"
            "XDG_STATE_HOME=${home}/.local/state" "XDG_RUNTIME_DIR=${home}/run")
    if(ARG_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
        file(MAKE_DIRECTORY "${home}/run")
        # Qt wants the runtime folder to be the user's alone.
        file(CHMOD "${home}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_LIST ${name}_CASES
        PROPERTIES RESOURCE_LOCK ${name} LABELS ${name} TIMEOUT 600)
    # The module would split the environment list into separate properties; a script that runs
    # after the cases are listed sets it whole.
    set(cases_env "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    file(WRITE "${cases_env}"
         "set_tests_properties(\${${name}_CASES} PROPERTIES ENVIRONMENT [==[${env}]==])\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${cases_env}")
endfunction()
