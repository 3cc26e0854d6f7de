torvan_fuzzer(measurement_block SOURCE fuzz_measurement_block.cpp LIBS torvan_measurement
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/measurement_block LABEL measurement)
