torvan_fuzzer(touchstone_import SOURCE fuzz_touchstone_import.cpp LIBS torvan_measurement
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/touchstone_import LABEL measurement)
