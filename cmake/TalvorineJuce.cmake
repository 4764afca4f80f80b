# Finds JUCE 8 and adds it to the build. Nothing is fetched here:
# tools/setup/fetch-deps.sh (which tools/setup/setup.sh runs) fetches beforehand.
#
# Order of preference:
#   1. TALVORINE_JUCE_DIR, a JUCE 8 checkout of the user's own;
#   2. Debian's `juce` source package of trixie, unpacked with Debian's and our
#      patches into TALVORINE_DEPS_DIR;
#   3. the upstream 8.0.6 tag with our patches, where the machine had no
#      Debian mirror.

set(TALVORINE_JUCE_DIR "" CACHE PATH "A JUCE 8 checkout to build with (empty: the one tools/setup/fetch-deps.sh fetched)")

if(DEFINED ENV{XDG_CACHE_HOME})
    set(_talvorine_cache_home "$ENV{XDG_CACHE_HOME}")
else()
    set(_talvorine_cache_home "$ENV{HOME}/.cache")
endif()
set(TALVORINE_DEPS_DIR "${_talvorine_cache_home}/vashel-talvorine" CACHE PATH
    "Where tools/setup/fetch-deps.sh keeps the fetched dependencies")

set(TALVORINE_JUCE_FLAVOUR "user")

# Whether tools/setup/fetch-juce.sh finished the tree in dir with today's patches:
# its stamp holds the Debian version, then each patch with its checksum.
function(talvorine_fetched_juce_is_current dir result)
    set(${result} FALSE PARENT_SCOPE)
    if(NOT EXISTS "${dir}/.complete" OR NOT EXISTS "${dir}.download/version")
        return()
    endif()
    file(READ "${dir}.download/version" _version)
    string(STRIP "${_version}" _version)
    set(_expected "juce ${_version}\n")
    file(STRINGS "${PROJECT_SOURCE_DIR}/tools/setup/juce-patches/series" _series)
    foreach(_name IN LISTS _series)
        if(_name STREQUAL "" OR _name MATCHES "^#")
            continue()
        endif()
        file(SHA256 "${PROJECT_SOURCE_DIR}/tools/setup/juce-patches/${_name}" _sum)
        string(APPEND _expected "patch ${_name} ${_sum}\n")
    endforeach()
    file(READ "${dir}/.complete" _stamp)
    if(_stamp STREQUAL _expected)
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

# The fetched tree is looked for at every configure, so that a tree made
# stale by a change to our JUCE patches is noticed; only a user's own JUCE is
# kept in the cache. (Build folders configured before kept the fetched tree
# there; it is ours.)
set(TALVORINE_JUCE_SOURCE_DIR "${TALVORINE_JUCE_DIR}")
if(TALVORINE_JUCE_SOURCE_DIR MATCHES "^${TALVORINE_DEPS_DIR}/")
    set(TALVORINE_JUCE_SOURCE_DIR "")
endif()
if(NOT TALVORINE_JUCE_SOURCE_DIR)
    set(_talvorine_debian_juce "${TALVORINE_DEPS_DIR}/juce-debian")
    set(_talvorine_upstream_juce "${TALVORINE_DEPS_DIR}/juce-upstream-8.0.6")
    talvorine_fetched_juce_is_current ("${_talvorine_debian_juce}" _talvorine_debian_current)
    if(_talvorine_debian_current)
        set(TALVORINE_JUCE_SOURCE_DIR "${_talvorine_debian_juce}")
    elseif(EXISTS "${_talvorine_upstream_juce}/CMakeLists.txt" AND NOT EXISTS "${_talvorine_debian_juce}")
        set(TALVORINE_JUCE_SOURCE_DIR "${_talvorine_upstream_juce}")
    else()
        message(FATAL_ERROR "JUCE 8.0.6 with our patches is missing or older than tools/setup/juce-patches in "
                            "${TALVORINE_DEPS_DIR}: run tools/setup/fetch-deps.sh ${TALVORINE_DEPS_DIR} "
                            "(tools/setup/setup.sh runs it), or configure with -DTALVORINE_JUCE_DIR=/path/to/JUCE")
    endif()
endif()

if(EXISTS "${TALVORINE_JUCE_SOURCE_DIR}/debian/patches/series")
    set(TALVORINE_JUCE_FLAVOUR "debian")
endif()

file(STRINGS "${TALVORINE_JUCE_SOURCE_DIR}/CMakeLists.txt" _talvorine_juce_project
     REGEX "project\\(JUCE VERSION [0-9.]+")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" TALVORINE_JUCE_VERSION "${_talvorine_juce_project}")
if(NOT TALVORINE_JUCE_VERSION MATCHES "^8\\.")
    message(FATAL_ERROR "${TALVORINE_JUCE_SOURCE_DIR} is not JUCE 8 (found '${TALVORINE_JUCE_VERSION}')")
endif()
message(STATUS "Building with JUCE ${TALVORINE_JUCE_VERSION} (${TALVORINE_JUCE_FLAVOUR}) from ${TALVORINE_JUCE_SOURCE_DIR}")

# Our fixes to JUCE (tools/setup/juce-patches) are in the tree fetch-juce.sh makes;
# a JUCE from elsewhere may lack them, and its users should know what that
# costs them.
execute_process(
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/setup/apply-juce-patches.sh" --missing "${TALVORINE_JUCE_SOURCE_DIR}"
    OUTPUT_VARIABLE _talvorine_missing_patches
    ERROR_QUIET)
string(REPLACE "\n" ";" _talvorine_missing_patches "${_talvorine_missing_patches}")
foreach(_patch IN LISTS _talvorine_missing_patches)
    if(NOT _patch)
        continue()
    endif()
    # The patch's own description, the text above its first diff.
    file(READ "${PROJECT_SOURCE_DIR}/tools/setup/juce-patches/${_patch}" _patch_note)
    string(FIND "${_patch_note}" "\ndiff " _patch_body)
    string(SUBSTRING "${_patch_note}" 0 ${_patch_body} _patch_note)
    string(REPLACE "\n" " " _patch_note "${_patch_note}")
    message(WARNING "This JUCE lacks ${_patch} (apply it with patch -p1 in ${TALVORINE_JUCE_SOURCE_DIR}): ${_patch_note}")
endforeach()

add_subdirectory("${TALVORINE_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# Settings every target that compiles JUCE code shares. Debian's tree has no
# bundled FLAC or Vorbis code, and the plug-in reads no compressed audio.
add_library(talvorine_juce_settings INTERFACE)
target_compile_definitions(talvorine_juce_settings INTERFACE
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_link_libraries(talvorine_juce_settings INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
