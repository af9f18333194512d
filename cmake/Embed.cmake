# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P Embed.cmake
# Writes the bytes of INPUT into a C++ source as one character array, with no substitution of any kind.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\nnamespace veluna::embedded {\nextern const char ${SYMBOL}[] = {${bytes}'\\0'};\nextern const std::size_t ${SYMBOL}Size = ${size};\n}\n")
