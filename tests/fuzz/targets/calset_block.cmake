torvan_fuzzer(calset_block SOURCE fuzz_calset_block.cpp LIBS torvan_calibration
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/calset_block LABEL calibration)
