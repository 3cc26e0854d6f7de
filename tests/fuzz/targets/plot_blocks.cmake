torvan_fuzzer(plot_blocks SOURCE fuzz_plot_blocks.cpp LIBS torvan_plot
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/plot_blocks LABEL plot)
