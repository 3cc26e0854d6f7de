torvan_fuzzer(measure_setup_block SOURCE fuzz_measure_setup_block.cpp LIBS torvan_measurement
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/measure_setup_block LABEL measurement)
