# The plug-in: one shared-code library (target `Talvorine`) holding our code
# and JUCE's, linked by every plug-in format, the tests, the renderer and the
# benchmark.

set(TALVORINE_FORMATS VST3 LV2 Standalone)
if(APPLE)
    list(APPEND TALVORINE_FORMATS AU)
endif()

# The identity below is what hosts store in projects: never change it.
set(TALVORINE_LV2_URI "https://vashel.example/plugins/talvorine-flux-crest")

juce_add_plugin(Talvorine
    PRODUCT_NAME "TalvorineFluxCrest"
    PLUGIN_NAME "Talvorine - Flux Crest"
    DESCRIPTION "Resonant ladder filter moved by rhythmic step patterns"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "Vashel"
    COMPANY_WEBSITE "https://vashel.example"
    COMPANY_EMAIL "support@vashel.example"
    COMPANY_COPYRIGHT "Copyright (c) Vashel"
    BUNDLE_ID "example.vashel.TalvorineFluxCrest"
    PLUGIN_MANUFACTURER_CODE Vshl
    PLUGIN_CODE Tfcr
    LV2URI "${TALVORINE_LV2_URI}"
    VST3_CATEGORIES Fx Filter
    AU_MAIN_TYPE kAudioUnitType_Effect
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    FORMATS ${TALVORINE_FORMATS})

# The signal stages; the portable DSP tests compile them once more.
set(TALVORINE_DSP_SOURCES
    dsp/AntiAliasFilter.cpp
    dsp/DcBlocker.cpp
    dsp/EnvelopeFollower.cpp
    dsp/FilterEngine.cpp
    dsp/FilterState.cpp
    dsp/LookupTable.cpp
    dsp/ModulationRouting.cpp
    dsp/OnePole.cpp
    dsp/ParameterSmoother.cpp
    dsp/PatternModulator.cpp
    dsp/RingOut.cpp
    dsp/SharedRamp.cpp
    dsp/SkippedClock.cpp
    dsp/StereoFilter.cpp)
list(TRANSFORM TALVORINE_DSP_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/")

target_sources(Talvorine PRIVATE
    ${TALVORINE_DSP_SOURCES}
    gui/Artwork.cpp
    gui/InfoPanel.cpp
    gui/LookAndFeels.cpp
    gui/PanelControls.cpp
    gui/TalvorineComponent.cpp
    gui/TalvorineHiddenPanel.cpp
    gui/ValueText.cpp
    gui/WrappedTalvorineAudioProcessorEditor.cpp
    dsp/BlockDriver.cpp
    processor/ParameterLayout.cpp
    processor/SimpleXml.cpp
    processor/TalvorineAudioProcessor.cpp)

target_include_directories(Talvorine PUBLIC "${PROJECT_SOURCE_DIR}")

# The DSP rounds the same in every build: no multiply and add fused into one
# step, which would round differently where the compiler finds FMA and part
# the AVX form, the SSE2 form and the portable form. PUBLIC, because the
# tests, the renderer and the benchmark inline the same DSP code.
add_library(talvorine_dsp_arithmetic INTERFACE)
target_compile_options(talvorine_dsp_arithmetic INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-ffp-contract=off>)
target_link_libraries(Talvorine PUBLIC talvorine_dsp_arithmetic)

# TALVORINE_PORTABLE_SIMD builds the DSP from plain arrays instead of SSE2 and
# AVX, as for processors other than x86. On x86 the stereo kernel also has an
# AVX form: its own source file, the only one compiled with AVX, picked at run
# time on machines that have it.
option(TALVORINE_PORTABLE_SIMD "Build the DSP without SSE2 or AVX code" OFF)
if(TALVORINE_PORTABLE_SIMD)
    target_compile_definitions(Talvorine PUBLIC TALVORINE_PORTABLE_SIMD=1)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(_talvorine_avx_kernel "${PROJECT_SOURCE_DIR}/dsp/StereoKernelAvx.cpp")
    target_sources(Talvorine PRIVATE "${_talvorine_avx_kernel}")
    set_source_files_properties("${_talvorine_avx_kernel}" PROPERTIES COMPILE_OPTIONS -mavx)
    target_compile_definitions(Talvorine PRIVATE TALVORINE_AVX_KERNEL=1)
endif()

# Debian's JUCE falls back to the plug-in name as LV2 URI unless it is given
# as a definition; give it everywhere so both trees agree.
target_compile_definitions(Talvorine PUBLIC
    JucePlugin_LV2URI="${TALVORINE_LV2_URI}"
    JUCE_JACK=1)

target_link_libraries(Talvorine
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        talvorine_juce_settings)

# Targets outside JUCE's plug-in machinery (tests, renderer, benchmark) link
# the shared code the way JUCE's own format wrappers do.
function(talvorine_link_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Talvorine,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Talvorine)
endfunction()

# `cmake --install build --component plugins` puts the bundles where hosts
# look for them.
set(TALVORINE_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Where the VST3 bundle is installed")
set(TALVORINE_LV2_INSTALL_DIR "$ENV{HOME}/.lv2" CACHE PATH "Where the LV2 bundle is installed")
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Talvorine_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "${TALVORINE_VST3_INSTALL_DIR}" COMPONENT plugins USE_SOURCE_PERMISSIONS)
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Talvorine_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "${TALVORINE_LV2_INSTALL_DIR}" COMPONENT plugins USE_SOURCE_PERMISSIONS)
