torvan_fuzzer(iqdata_block SOURCE fuzz_iqdata_block.cpp LIBS torvan_data
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/iqdata_block LABEL data)
