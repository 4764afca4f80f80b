# `cpack` (tools/package/package.sh) makes a .deb that installs for every user
# of the machine, where Linux hosts look: the VST3 in /usr/lib/vst3, the LV2
# and its preset bundle in /usr/lib/lv2, the VST3 presets in
# /usr/share/vst3/presets, the standalone app in /usr/bin with a desktop
# entry and an icon. These install rules are the `system` component, apart
# from the per-user `plugins` component that tools/install.sh installs.
set(TALVORINE_PACKAGE_NAME talvorine-flux-crest)
set(_talvorine_package_dir "${CMAKE_BINARY_DIR}/package")
set(_talvorine_doc_dir "share/doc/${TALVORINE_PACKAGE_NAME}")

install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Talvorine_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION lib/vst3 COMPONENT system USE_SOURCE_PERMISSIONS)
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Talvorine_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION lib/lv2 COMPONENT system USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${TALVORINE_LV2_PRESET_BUNDLE}" DESTINATION lib/lv2 COMPONENT system)
install(DIRECTORY "${TALVORINE_VST3_PRESET_DIR}/"
        DESTINATION "share/vst3/presets/Vashel/Talvorine - Flux Crest" COMPONENT system)
install(PROGRAMS "$<TARGET_FILE:Talvorine_Standalone>" DESTINATION bin RENAME ${TALVORINE_PACKAGE_NAME}
        COMPONENT system)
# The binaries without their symbols, as packages carry them.
if(CMAKE_STRIP)
    install(CODE "
        file(GLOB _binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${TALVORINE_PACKAGE_NAME}\"
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/lv2/TalvorineFluxCrest.lv2/*.so\"
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/vst3/TalvorineFluxCrest.vst3/Contents/*/*.so\")
        foreach(_binary IN LISTS _binaries)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                                    --remove-section=.note \"\${_binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()" COMPONENT system)
endif()
install(FILES "${PROJECT_SOURCE_DIR}/tools/package/${TALVORINE_PACKAGE_NAME}.desktop"
        DESTINATION share/applications COMPONENT system)
install(FILES "${PROJECT_SOURCE_DIR}/assets/LogoNormal.svg" DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${TALVORINE_PACKAGE_NAME}.svg COMPONENT system)

# The copyright file: ours, then the full texts of the licences it names,
# taken from the copyright file of Debian's juce source package where the
# build has it.
set(TALVORINE_JUCE_VERSION 8.0.6)
configure_file("${PROJECT_SOURCE_DIR}/tools/package/copyright.in" "${_talvorine_package_dir}/copyright" @ONLY)
set(_talvorine_juce_copyright "${TALVORINE_JUCE_SOURCE_DIR}/debian/copyright")
if(EXISTS "${_talvorine_juce_copyright}")
    file(READ "${_talvorine_juce_copyright}" _talvorine_licences)
    string(REPLACE "\r" "" _talvorine_licences "${_talvorine_licences}")
endif()
foreach(_licence AGPL-3 GPL-3 ISC OFL-1.1)
    set(_text "")
    if(_talvorine_licences)
        string(REGEX MATCH "\nLicense: ${_licence}\n( [^\n]*\n)+" _text "${_talvorine_licences}")
    endif()
    if(NOT _text)
        set(_text "\nLicense: ${_licence}\n See https://spdx.org/licenses/${_licence}.html\n")
    endif()
    file(APPEND "${_talvorine_package_dir}/copyright" "${_text}")
endforeach()

string(TIMESTAMP _talvorine_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${_talvorine_package_dir}/changelog"
     "${TALVORINE_PACKAGE_NAME} (${PROJECT_VERSION}) stable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n -- Vashel <support@vashel.example>  ${_talvorine_date}\n")
configure_file("${PROJECT_SOURCE_DIR}/tools/package/${TALVORINE_PACKAGE_NAME}.1"
               "${_talvorine_package_dir}/${TALVORINE_PACKAGE_NAME}.1" COPYONLY)
add_custom_command(
    OUTPUT "${_talvorine_package_dir}/changelog.gz" "${_talvorine_package_dir}/${TALVORINE_PACKAGE_NAME}.1.gz"
    COMMAND gzip -9 -n -f -k "${_talvorine_package_dir}/changelog" "${_talvorine_package_dir}/${TALVORINE_PACKAGE_NAME}.1"
    DEPENDS "${_talvorine_package_dir}/changelog" "${_talvorine_package_dir}/${TALVORINE_PACKAGE_NAME}.1")
add_custom_target(talvorine_package_docs ALL
    DEPENDS "${_talvorine_package_dir}/changelog.gz" "${_talvorine_package_dir}/${TALVORINE_PACKAGE_NAME}.1.gz")
install(FILES "${_talvorine_package_dir}/copyright" "${_talvorine_package_dir}/changelog.gz"
        DESTINATION "${_talvorine_doc_dir}" COMPONENT system)
install(FILES "${_talvorine_package_dir}/${TALVORINE_PACKAGE_NAME}.1.gz" DESTINATION share/man/man1 COMPONENT system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TALVORINE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Vashel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vashel <support@vashel.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL system)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${TALVORINE_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vashel <support@vashel.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vashel.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rhythmic resonant filter effect (VST3, LV2, standalone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Talvorine - Flux Crest is a resonant four-stage ladder filter, from low-pass
through band-pass to high-pass at 6 to 24 dB per octave, run oversampled
between elliptic anti-alias filters. A rhythmic step pattern (free or locked
to the host's tempo), an envelope follower and a stereo drift move its
cutoff. This package holds the VST3 and LV2 plug-ins, their factory presets
and the standalone application.")
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
include(CPack)
