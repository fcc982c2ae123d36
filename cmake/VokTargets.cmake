# The options of every target the project builds, and of nothing else: imported libraries keep
# their own flags.
option(VOK_WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)

# vok_target(<target>): warnings, and the sanitizers in the builds that ask for them.
function(vok_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${VOK_WERROR}>:-Werror>)
    if(VOK_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                               -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(VOK_SANITIZE_THREAD)
        target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=thread)
    endif()
    if(VOK_BUILD_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                               -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()
