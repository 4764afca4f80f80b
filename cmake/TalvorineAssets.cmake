# The editor's artwork and font, compiled into the plug-in as binary data,
# and the build identifier.

set(TALVORINE_FONT_FILE "${TALVORINE_DEPS_DIR}/fonts/Nunito_700Bold.ttf" CACHE FILEPATH
    "Nunito Bold, as tools/setup/fetch-deps.sh fetches it")

set(_talvorine_asset_files
    "${PROJECT_SOURCE_DIR}/assets/HiddenPanel.svg"
    "${PROJECT_SOURCE_DIR}/assets/Knob144.svg"
    "${PROJECT_SOURCE_DIR}/assets/Knob36.svg"
    "${PROJECT_SOURCE_DIR}/assets/Knob90.svg"
    "${PROJECT_SOURCE_DIR}/assets/LogoHover.svg"
    "${PROJECT_SOURCE_DIR}/assets/LogoNormal.svg"
    "${PROJECT_SOURCE_DIR}/assets/MainPanel.svg"
    "${PROJECT_SOURCE_DIR}/assets/MakerLogo.svg")
if(EXISTS "${TALVORINE_FONT_FILE}")
    list(APPEND _talvorine_asset_files "${TALVORINE_FONT_FILE}")
else()
    message(WARNING "${TALVORINE_FONT_FILE} is missing (tools/setup/fetch-deps.sh fetches it); "
                    "the info panel will use the default typeface")
endif()

juce_add_binary_data(TalvorineAssets
    HEADER_NAME TalvorineAssets.h
    NAMESPACE TalvorineAssets
    SOURCES ${_talvorine_asset_files})
set_target_properties(TalvorineAssets PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
target_link_libraries(Talvorine PRIVATE TalvorineAssets)

set(_talvorine_build_id_header "${CMAKE_BINARY_DIR}/generated/BuildId.h")
add_custom_target(talvorine_build_id
    COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${_talvorine_build_id_header}
            -P "${PROJECT_SOURCE_DIR}/cmake/BuildId.cmake"
    BYPRODUCTS "${_talvorine_build_id_header}"
    COMMENT "Reading the build identifier")
add_dependencies(Talvorine talvorine_build_id)
target_include_directories(Talvorine PRIVATE "${CMAKE_BINARY_DIR}/generated")
