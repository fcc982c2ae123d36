# Warnings for the project's own targets only.
function(vok_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# vok_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# One GoogleTest executable, registered with CTest as one test. Every test gets a home and
# config folder of its own under the build tree, so none touches the user's settings; GUI tests
# run on the offscreen platform.
function(vok_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    vok_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        VOK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        VOK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VOK_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set(home "${CMAKE_CURRENT_BINARY_DIR}/${name}.home")
    file(MAKE_DIRECTORY "${home}")
    set(env "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config" "XDG_DATA_HOME=${home}/.local/share"
            "XDG_RUNTIME_DIR=${home}/run")
    if(ARG_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
        file(MAKE_DIRECTORY "${home}/run")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
