# Helpers of the libFuzzer targets. Each fuzzer compiles the library it drives
# once more with coverage instrumentation and AddressSanitizer and
# UndefinedBehaviorSanitizer, lands in <build>/fuzzers and names its seed corpus
# in <build>/fuzzers/<name>.corpus, which fuzz/run reads; beside it go its
# dictionary (<name>.dict) and, for a whole-window system target, <name>.system.
# The harnesses' shared helpers are in fuzz/support.
set(LUMETRA_FUZZ_SANITIZERS address,undefined)

# An instrumented copy of library <lib> from the same sources: <lib>_fuzz.
function(lumetra_fuzz_library lib)
    get_target_property(sources ${lib} SOURCES)
    get_target_property(dir ${lib} SOURCE_DIR)
    list(TRANSFORM sources PREPEND "${dir}/" REGEX "^[^/]")
    add_library(${lib}_fuzz STATIC ${sources})
    target_include_directories(${lib}_fuzz PUBLIC $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
    target_link_libraries(${lib}_fuzz PUBLIC $<TARGET_PROPERTY:${lib},LINK_LIBRARIES>)
    target_compile_options(${lib}_fuzz PRIVATE
        -fsanitize=fuzzer-no-link,${LUMETRA_FUZZ_SANITIZERS} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    # Qt sources need their meta-object code and forms; other sources have neither.
    set_target_properties(${lib}_fuzz PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC OFF)
endfunction()

# lumetra_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> CORPUS <seed folder>
#                    [DICT <dictionary>] [SYSTEM])
function(lumetra_add_fuzzer name)
    cmake_parse_arguments(F "SYSTEM" "CORPUS;DICT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/support)
    target_compile_options(${name} PRIVATE
        -fsanitize=fuzzer,${LUMETRA_FUZZ_SANITIZERS} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,${LUMETRA_FUZZ_SANITIZERS})
    set_target_properties(${name} PROPERTIES
        AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.corpus "${F_CORPUS}\n")
    file(REMOVE ${CMAKE_BINARY_DIR}/fuzzers/${name}.dict ${CMAKE_BINARY_DIR}/fuzzers/${name}.system)
    if(F_DICT)
        configure_file(${F_DICT} ${CMAKE_BINARY_DIR}/fuzzers/${name}.dict COPYONLY)
    endif()
    if(F_SYSTEM)
        file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.system "")
    endif()
    if(NOT TARGET lumetra_fuzzers)
        add_custom_target(lumetra_fuzzers)
    endif()
    add_dependencies(lumetra_fuzzers ${name})
endfunction()
