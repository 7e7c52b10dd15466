# Which layer each target's sources belong to, written to the build folder's layers.txt for
# tests/check_layers.py ("layer<TAB>folder<TAB>source|source|..." a line).
function(wendril_layer target layer)
  get_target_property(folder ${target} SOURCE_DIR)
  set_property(GLOBAL APPEND PROPERTY wendril_layers
    "${layer}\t${folder}\t$<JOIN:$<TARGET_PROPERTY:${target},SOURCES>,|>")
endfunction()

function(wendril_write_layers)
  get_property(lines GLOBAL PROPERTY wendril_layers)
  list(JOIN lines "\n" content)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${content}\n")
endfunction()
