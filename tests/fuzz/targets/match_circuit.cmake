torvan_fuzzer(match_circuit SOURCE fuzz_match_circuit.cpp LIBS torvan_data
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/match_circuit LABEL data)
