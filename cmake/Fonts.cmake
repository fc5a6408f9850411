# The four font files the program adds at start-up, provided in ${CMAKE_BINARY_DIR}/bin/Font.
# Font binaries are too big for the repository: a file of that name put into Font/ of the source tree
# wins; otherwise a free system font that covers the same script is linked in under the program's
# name (Qt reads the format from the contents, so a font collection works behind an .otf name);
# otherwise the file stays missing and the program draws with the fonts the system has.
# scripts/install-deps.sh installs the Debian packages that hold the system fonts named here.

set(TALONYX_FONT_DIR ${CMAKE_BINARY_DIR}/bin/Font)

# Build trees made before this file linked bin/Font to the source folder; links made inside it would
# land in the sources. Removing a symbolic link leaves its target alone.
if(IS_SYMLINK ${TALONYX_FONT_DIR})
    file(REMOVE ${TALONYX_FONT_DIR})
endif()
file(MAKE_DIRECTORY ${TALONYX_FONT_DIR})

function(talonyx_provide_font name)
    set(target ${TALONYX_FONT_DIR}/${name})
    foreach(candidate ${CMAKE_SOURCE_DIR}/Font/${name} ${ARGN})
        if(EXISTS ${candidate})
            file(CREATE_LINK ${candidate} ${target} SYMBOLIC COPY_ON_ERROR)
            message(STATUS "Font/${name}: ${candidate}")
            return()
        endif()
    endforeach()
    # A link left from an earlier configure may point at a font that has been removed since.
    if(IS_SYMLINK ${target} OR EXISTS ${target})
        file(REMOVE ${target})
    endif()
    message(STATUS "Font/${name}: not available; the system's fonts stand in")
endfunction()

set(_noto_cjk /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc)
# Simplified Chinese: a face of its own where there is one, else the CJK collection, which holds it too.
talonyx_provide_font(Simplified_Chinese.ttf /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf ${_noto_cjk})
# A Latin display face with no free counterpart in Debian: only a file put into Font/ serves it.
talonyx_provide_font(Vantorin-Regular.otf)
talonyx_provide_font(NotoSansThai-Regular.ttf /usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf)
talonyx_provide_font(NotoSansCJKtc-Regular.otf ${_noto_cjk})
unset(_noto_cjk)
