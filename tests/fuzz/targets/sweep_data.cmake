torvan_fuzzer(sweep_data SOURCE fuzz_sweep_data.cpp LIBS torvan_instrument
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sweep_data LABEL instrument)
