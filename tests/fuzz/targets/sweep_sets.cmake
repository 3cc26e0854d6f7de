torvan_fuzzer(sweep_sets SOURCE fuzz_sweep_sets.cpp LIBS torvan_instrument
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sweep_sets LABEL instrument)
