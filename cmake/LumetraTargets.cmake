# Helpers that every subsystem, test and benchmark folder uses.

# CTest's limit for a test is given as the time it may take in a normal build
# and scaled by this factor: a program runs five to fifteen times slower under
# ThreadSanitizer, and on a loaded machine more, so that build allows three
# times as long (a test should still end within a third of its normal limit).
if(LUMETRA_TSAN)
    set(LUMETRA_TIMEOUT_FACTOR 3)
else()
    set(LUMETRA_TIMEOUT_FACTOR 1)
endif()

# lumetra_test_timeout(<test> <seconds>): the limit of <test>, scaled for the build.
function(lumetra_test_timeout test seconds)
    math(EXPR scaled "${seconds} * ${LUMETRA_TIMEOUT_FACTOR}")
    set_tests_properties(${test} PROPERTIES TIMEOUT ${scaled})
endfunction()

# lumetra_test_home(<test> <var>): makes <test>'s own HOME folder, with its
# XDG folders inside, and sets <var> to its path.
function(lumetra_test_home test var)
    set(home ${CMAKE_BINARY_DIR}/test-home/${test})
    file(MAKE_DIRECTORY ${home}/.config ${home}/.local/share ${home}/runtime)
    file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(${var} ${home} PARENT_SCOPE)
endfunction()

# lumetra_add_test(<name> SOURCES <files...> [LIBS <targets...>] [INCLUDES <dirs...>] [GUI]
#                  [ENV <VAR=value...>] [ARGS <arguments...>])
#
# Adds one Qt Test executable and registers it with CTest. Every test runs with
# its own HOME and XDG folders inside the build tree, so settings files are real
# INI files that the test may read and no test touches the user's own settings,
# and the LAN instrument search reaches loopback only.
# GUI tests run on the offscreen platform and are left out of sanitizer builds
# (not of the ThreadSanitizer build).
# Every test joins the target lumetra_tests, which builds the suite and no more;
# with LUMETRA_CORE_TESTS off a non-GUI test's program is not built at all.
function(lumetra_add_test name)
    cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;INCLUDES;ENV;ARGS" ${ARGN})
    if(T_GUI AND LUMETRA_SANITIZE)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    if(T_GUI OR LUMETRA_CORE_TESTS)
        lumetra_add_to_suite(${name})
    else()
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    # The code under test keeps the build's optimisation; the tests' own code
    # gains nothing from it and compiles much faster without. A test's sources
    # compile one by one: they parse the precompiled headers, and batching them
    # would let one test file's helpers reach another's.
    target_compile_options(${name} PRIVATE -O0)
    set_target_properties(${name} PROPERTIES LUMETRA_TEST ON UNITY_BUILD OFF)
    target_link_libraries(${name} PRIVATE Qt5::Test Qt5::Core ${T_LIBS})
    if(LUMETRA_TSAN)
        # Qt's lock calls that ThreadSanitizer can follow (tests/support/tsan).
        target_link_libraries(${name} PRIVATE lumetra_tsan_qtsync)
    endif()
    target_include_directories(${name} PRIVATE ${T_INCLUDES})
    add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
    lumetra_test_home(${name} home)
    # Qt Test's own limit of one test function (300 s unless set), scaled with the
    # test's limit for the slower builds.
    math(EXPR functionMs "300000 * ${LUMETRA_TIMEOUT_FACTOR}")
    set(env
        "QT_QPA_PLATFORM=offscreen"
        "QTEST_FUNCTION_TIMEOUT=${functionMs}"
        "HOME=${home}"
        "XDG_CONFIG_HOME=${home}/.config"
        "XDG_DATA_HOME=${home}/.local/share"
        "XDG_RUNTIME_DIR=${home}/runtime"
        # The LAN instrument search sends here instead of broadcasting, so that no
        # test sends a packet off the machine.
        "LUMETRA_LAN_SCAN_TARGET=127.0.0.1"
        ${T_ENV})
    if(T_GUI)
        # Widget tests save their pictures with tests/support/CScreenshot.h.
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
        set(labels gui)
    else()
        set(labels core)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${env}"
        LABELS "${labels}")
    lumetra_test_timeout(${name} 300)
endfunction()

# lumetra_add_test_case(<name> <test> ARGS <arguments...>): the program of
# <test> once more as the test <name>, with other arguments (a test function
# and its row), with <test>'s environment, labels and limit and a home of its own.
function(lumetra_add_test_case name test)
    cmake_parse_arguments(C "" "" "ARGS" ${ARGN})
    if(NOT TARGET ${test})
        return()
    endif()
    add_test(NAME ${name} COMMAND ${test} ${C_ARGS})
    lumetra_test_home(${name} home)
    get_test_property(${test} ENVIRONMENT env)
    string(REPLACE "${CMAKE_BINARY_DIR}/test-home/${test}/" "${home}/" env "${env}")
    string(REPLACE "${CMAKE_BINARY_DIR}/test-home/${test};" "${home};" env "${env}")
    get_test_property(${test} LABELS labels)
    get_test_property(${test} TIMEOUT timeout)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}" TIMEOUT ${timeout})
endfunction()

# lumetra_cpu_kernels(<sources...>): sources, in the calling folder, of row
# kernels in forms for several processors (base/CpuDispatch.h). Their wider
# registers pass by memory in the form every processor runs; they are internal
# and inlined where they are used, so GCC's notes on that calling convention
# say nothing of use and are off.
function(lumetra_cpu_kernels)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -Wno-psabi)
    endif()
endfunction()

# lumetra_add_portable_test(<name> SOURCES <files...> KERNELS <files...> [LIBS <targets...>])
#
# The test <name> once more as <name>_portable, on the forms of the row kernels
# that every processor runs (base/CpuDispatch.h), which the build machine may
# never pick: the test's own builds of the kernel sources KERNELS take the place
# of the library's.
function(lumetra_add_portable_test name)
    cmake_parse_arguments(T "" "" "SOURCES;KERNELS;LIBS" ${ARGN})
    lumetra_add_test(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
    lumetra_add_test(${name}_portable SOURCES ${T_SOURCES} ${T_KERNELS} LIBS ${T_LIBS})
    lumetra_cpu_kernels(${T_KERNELS})
    target_compile_definitions(${name}_portable PRIVATE LUMETRA_NO_CPU_DISPATCH)
endfunction()

# lumetra_add_to_suite(<target>): what CTest runs needs <target> built.
function(lumetra_add_to_suite target)
    if(NOT TARGET lumetra_tests)
        add_custom_target(lumetra_tests)
    endif()
    add_dependencies(lumetra_tests ${target})
endfunction()

# lumetra_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
# The benchmarks' shared headers in bench/ are found from every benchmark.
function(lumetra_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# lumetra_add_sensor_test(<name> SOURCES <files...> [LIBS <targets...>] [GUI])
#
# A test against real device objects and the simulated peers: legacy sensors on
# VkZrmLib's simulated bus (tests/driver/vkzrmz) and sensors of the simulated
# VISA library, which VisaDevice binds by path. The peer fixtures of
# tests/support come with it. Nothing is added where the simulated VISA library
# is not built.
function(lumetra_add_sensor_test name)
    if(NOT TARGET LumetraSimVisa)
        return()
    endif()
    cmake_parse_arguments(S "GUI" "" "SOURCES;LIBS" ${ARGN})
    set(gui)
    if(S_GUI)
        set(gui GUI)
    endif()
    lumetra_add_test(${name}
        SOURCES ${S_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/CVisaSensorTest.h
            ${PROJECT_SOURCE_DIR}/tests/sim/visa/SimVisaApi.h
        LIBS ${S_LIBS} lumetra_simvisa
        ENV LUMETRA_VISA_LIBRARY=$<TARGET_FILE:LumetraSimVisa>
        ${gui})
    if(TARGET ${name})
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support
            ${PROJECT_SOURCE_DIR}/tests/sim/visa ${PROJECT_SOURCE_DIR}/tests/driver/vkzrmz)
        add_dependencies(${name} lumetra_sensordb)
    endif()
endfunction()

# lumetra_targets_below(<dir> <out>): the targets of <dir> and of the folders below it.
function(lumetra_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        lumetra_targets_below(${sub} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# lumetra_compiled_targets_below(<dir> <out>): those of lumetra_targets_below
# that compile sources (libraries and executables, not custom or imported targets).
function(lumetra_compiled_targets_below dir out)
    lumetra_targets_below(${dir} targets)
    set(compiled)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            list(APPEND compiled ${target})
        endif()
    endforeach()
    set(${out} ${compiled} PARENT_SCOPE)
endfunction()
