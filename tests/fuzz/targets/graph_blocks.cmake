torvan_fuzzer(graph_blocks SOURCE fuzz_graph_blocks.cpp LIBS torvan_graph
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/graph_blocks LABEL graph)
