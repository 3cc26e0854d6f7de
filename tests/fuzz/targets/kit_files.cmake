torvan_fuzzer(kit_files SOURCE fuzz_kit_files.cpp LIBS torvan_calibration
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/kit_files LABEL calibration)
