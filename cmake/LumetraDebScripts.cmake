# Run by CPack after it has made the Debian package (CPACK_POST_BUILD_SCRIPTS).
#
# CPack's DEB generator declares an Installed-Size that follows symbolic
# links, so that bin/lumetra counted the program a second time. The field is
# set again from the package's own files as dpkg-gencontrol counts them:
# regular files and symbolic links by their own size in KiB, each rounded up,
# every other entry (folders among them) 1 KiB.
#
# CPack's DEB generator writes a postinst and a postrm that call ldconfig
# whenever a package holds a shared library anywhere below /usr/lib, also in
# a private folder such as /usr/lib/lumetra, which the loader's cache never
# reads: the program finds its library by run path. Those two scripts are all
# the maintainer scripts the package has, so they are taken out again; any
# other content stops the packaging, so that nothing is dropped unseen.
set(generated_postinst "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"configure\" ]; then\n\tldconfig\nfi\n")
set(generated_postrm "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"remove\" ]; then\n\tldconfig\nfi\n")

function(lumetra_installed_size tree result)
    set(kib 1) # the tree's own folder
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
    foreach(name IN LISTS entries)
        if(name MATCHES "^DEBIAN(/|$)")
            continue()
        endif()
        set(entry ${tree}/${name})
        if(IS_SYMLINK ${entry})
            file(READ_SYMLINK ${entry} target)
            string(LENGTH "${target}" bytes)
        elseif(IS_DIRECTORY ${entry})
            math(EXPR kib "${kib} + 1")
            continue()
        else()
            file(SIZE ${entry} bytes)
        endif()
        math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endforeach()
    set(${result} ${kib} PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/without-ldconfig)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb could not unpack ${package}")
    endif()
    file(READ ${tree}/DEBIAN/control control)
    lumetra_installed_size(${tree} kib)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" sized "${control}")
    if(NOT sized MATCHES "\nInstalled-Size: ${kib}\n")
        message(FATAL_ERROR "${package}: its control file declares no Installed-Size:\n${control}")
    endif()
    set(changed FALSE)
    if(NOT sized STREQUAL control)
        file(WRITE ${tree}/DEBIAN/control "${sized}")
        set(changed TRUE)
    endif()
    foreach(script postinst postrm)
        set(path ${tree}/DEBIAN/${script})
        if(NOT EXISTS ${path})
            continue()
        endif()
        file(READ ${path} text)
        if(NOT text STREQUAL "${generated_${script}}")
            message(FATAL_ERROR "${package}: ${script} holds more than CPack's ldconfig call:\n${text}")
        endif()
        file(REMOVE ${path})
        set(changed TRUE)
    endforeach()
    if(changed)
        execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${package} RESULT_VARIABLE rc
            OUTPUT_QUIET)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "dpkg-deb could not pack ${package} again")
        endif()
    endif()
    file(REMOVE_RECURSE ${tree})
endforeach()
