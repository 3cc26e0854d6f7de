torvan_fuzzer(calibration_file SOURCE fuzz_calibration_file.cpp LIBS torvan_calibration
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/calibration_file LABEL calibration)
