# Precompiled Qt headers for the targets that use Qt.
#
# Small host targets compile the headers of cmake/pch once each: QtCore, the
# widget headers, and each of them with Qt Test, with and without Qt's network
# module (for the tests of lumetra_add_test). Clang reads a precompiled
# header lazily, so every target gains; gcc loads all of it for every source,
# which costs a few seconds, so with gcc only the tests use them, whose sources
# parse Qt Test's hundreds of headers.
# Every other target reuses the host whose Qt module macros (QT_CORE_LIB,
# QT_GUI_LIB, QT_WIDGETS_LIB, and for tests QT_NETWORK_LIB) match its own,
# since gcc takes a precompiled header only where the macros it was made with
# are defined alike. Targets that reach QtGui without QtWidgets, or no Qt at
# all (VkZrmLib, the simulated VISA library), compile as before, and so do the
# fuzz targets' instrumented copies, whose sanitizer options clang will not mix
# with a header made without them, and targets with the property LUMETRA_NO_PCH.
option(LUMETRA_PCH "Precompile the Qt headers that most sources include" ON)

# The Qt modules that a target's usage requirements bring, as Qt5:: targets.
# <libs> are the entries of a link list; entries that only link
# ($<LINK_ONLY:...>) bring no usage requirements.
function(_lumetra_qt_modules libs out)
    set(modules)
    foreach(lib IN LISTS libs)
        if(lib MATCHES "^\\$<" OR NOT TARGET ${lib})
            continue()
        endif()
        get_property(known GLOBAL PROPERTY _lumetra_qt_modules_${lib} SET)
        if(known)
            get_property(found GLOBAL PROPERTY _lumetra_qt_modules_${lib})
        else()
            get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
            if(NOT interface)
                set(interface "")
            endif()
            _lumetra_qt_modules("${interface}" found)
            if(lib MATCHES "^Qt5::")
                list(APPEND found ${lib})
            endif()
            set_property(GLOBAL PROPERTY _lumetra_qt_modules_${lib} "${found}")
        endif()
        list(APPEND modules ${found})
    endforeach()
    list(REMOVE_DUPLICATES modules)
    set(${out} "${modules}" PARENT_SCOPE)
endfunction()

function(_lumetra_pch_host name header)
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "")
    endif()
    add_library(${name} STATIC ${source})
    target_link_libraries(${name} PRIVATE ${ARGN})
    # Named through the include path, so that CMake's generated header holds
    # no absolute path and the compiler cache finds it from any folder.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
    target_precompile_headers(${name} PRIVATE <${header}>)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF)
    _lumetra_pch_cacheable(${name})
endfunction()

# The compiler cache caches compilations that make or use a precompiled header
# only with these options.
function(_lumetra_pch_cacheable target)
    if(NOT CCACHE_PROGRAM)
        return()
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    else()
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
endfunction()

# lumetra_use_pch(): called once at the end of the top-level CMakeLists.txt.
function(lumetra_use_pch)
    if(NOT LUMETRA_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
        return()
    endif()
    set(only_tests OFF)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(only_tests ON)
    else()
        _lumetra_pch_host(lumetra_pch_core QtCoreHeaders.h Qt5::Core)
        _lumetra_pch_host(lumetra_pch_widgets QtWidgetsHeaders.h Qt5::Widgets)
    endif()
    # The tests compile without optimisation (lumetra_add_test), and so must
    # their precompiled headers; Qt Test's headers differ with Qt's network module.
    foreach(kind IN ITEMS core widgets)
        set(qt Qt5::Core)
        if(kind STREQUAL "widgets")
            set(qt Qt5::Widgets)
        endif()
        string(SUBSTRING ${kind} 0 1 first)
        string(TOUPPER ${first} first)
        string(SUBSTRING ${kind} 1 -1 rest)
        set(header Qt${first}${rest}TestHeaders.h)
        _lumetra_pch_host(lumetra_pch_${kind}_test ${header} ${qt} Qt5::Test)
        _lumetra_pch_host(lumetra_pch_${kind}_network_test ${header} ${qt} Qt5::Network Qt5::Test)
        target_compile_options(lumetra_pch_${kind}_test PRIVATE -O0)
        target_compile_options(lumetra_pch_${kind}_network_test PRIVATE -O0)
    endforeach()

    lumetra_compiled_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        if(target MATCHES "^lumetra_pch_")
            continue()
        endif()
        get_target_property(libs ${target} LINK_LIBRARIES)
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(NOT libs OR options MATCHES "-fsanitize=fuzzer")
            continue()
        endif()
        _lumetra_qt_modules("${libs}" modules)
        set(host)
        if("Qt5::Widgets" IN_LIST modules)
            set(host lumetra_pch_widgets)
        elseif("Qt5::Core" IN_LIST modules AND NOT "Qt5::Gui" IN_LIST modules)
            set(host lumetra_pch_core)
        endif()
        get_target_property(test ${target} LUMETRA_TEST)
        get_target_property(opted_out ${target} LUMETRA_NO_PCH)
        if(host AND ((NOT test AND only_tests) OR opted_out))
            set(host)
        endif()
        if(host)
            if(test)
                # Qt Test includes its network helpers when QT_NETWORK_LIB is defined.
                if("Qt5::Network" IN_LIST modules)
                    string(APPEND host _network)
                endif()
                string(APPEND host _test)
            endif()
            target_precompile_headers(${target} REUSE_FROM ${host})
            # Where the precompiled header cannot be used, its text is read.
            target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
            _lumetra_pch_cacheable(${target})
        endif()
    endforeach()
endfunction()
