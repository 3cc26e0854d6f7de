torvan_fuzzer(iqdata_calls SOURCE fuzz_iqdata_calls.cpp LIBS torvan_automation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/iqdata_calls LABEL automation)
