# Writes OUTPUT with the source revision's seven-digit id, touching the file
# only when the id changes. Run at every build by the talvorine_build_id target.
execute_process(
    COMMAND git -C "${SOURCE_DIR}" rev-parse HEAD
    OUTPUT_VARIABLE revision
    RESULT_VARIABLE result
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
if(result EQUAL 0 AND revision MATCHES "^[0-9a-f]+$")
    string(SUBSTRING "${revision}" 0 7 id)
else()
    set(id "0000000")
endif()
file(WRITE "${OUTPUT}.new" "#pragma once\n\n// The source revision this build was made from.\ninline constexpr const char* kBuildId = \"${id}\";\n")
configure_file("${OUTPUT}.new" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.new")
