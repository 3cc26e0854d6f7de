torvan_fuzzer(dataset_block SOURCE fuzz_dataset_block.cpp LIBS torvan_measurement
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/dataset_block LABEL measurement)
