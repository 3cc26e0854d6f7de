torvan_fuzzer(touchstone SOURCE fuzz_touchstone.cpp LIBS torvan_data
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/touchstone LABEL data)
