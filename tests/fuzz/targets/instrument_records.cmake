torvan_fuzzer(instrument_records SOURCE fuzz_instrument_records.cpp LIBS torvan_instrument
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/instrument_records LABEL instrument)
