# vcl_embed_forms(<target> NAMESPACE <ns> FILES <a.dfm> ...)
# Builds each stored form into the target as `const char <ns>::<basename>[]`,
# so no form file is read at run time.
set(VCL_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_form.cmake)
function(vcl_embed_forms target)
  cmake_parse_arguments(ARG "" "NAMESPACE" "FILES" ${ARGN})
  foreach(form ${ARG_FILES})
    get_filename_component(abs ${form} ABSOLUTE)
    get_filename_component(base ${form} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAMESPACE}_${base}_dfm.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DNS=${ARG_NAMESPACE} -DNAME=${base}
              -P ${VCL_EMBED_SCRIPT}
      DEPENDS ${abs} ${VCL_EMBED_SCRIPT}
      COMMENT "Embedding form ${form}")
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()
