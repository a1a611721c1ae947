# Build step: writes a C++ source that defines one function answering the bytes of a
# file compiled into the program.
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DHEADER=main/x.h -DFUNCTION=name -P embed_binary.cmake
# The function lives in namespace orvalis and answers std::span<const unsigned char>.
#
# icons/orvalis-256.png was rendered once from web/public/logo.svg with GdkPixbuf's SVG
# loader (256 by 256, RGBA, PNG compression 9):
#   GdkPixbuf.Pixbuf.new_from_file_at_scale("web/public/logo.svg", 256, 256, False)
#       .savev("icons/orvalis-256.png", "png", ["compression"], ["9"])
foreach(required INPUT OUTPUT HEADER FUNCTION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_binary.cmake needs -D${required}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "embed_binary.cmake: ${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")

file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by tools/embed_binary.cmake; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace orvalis {\n\n"
  "namespace {\n\n"
  "const unsigned char bytes[] = {\n    ${bytes}\n};\n\n"
  "}  // namespace\n\n"
  "std::span<const unsigned char> ${FUNCTION}() { return {bytes, sizeof bytes}; }\n\n"
  "}  // namespace orvalis\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
