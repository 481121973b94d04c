# qz_embed_files(OUT_CPP SYMBOL MODE FILES... [DEPENDS targets...])
# Generates OUT_CPP holding FILES as ByteArrays (see tools/embed.cpp).
function(qz_embed_files out_cpp symbol mode)
  cmake_parse_arguments(ARG "" "" "FILES;DEPENDS" ${ARGN})
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND qz_embed ${mode} ${symbol} ${out_cpp} ${ARG_FILES}
    DEPENDS qz_embed ${ARG_FILES} ${ARG_DEPENDS}
    COMMENT "Embedding ${symbol}"
    VERBATIM)
endfunction()
