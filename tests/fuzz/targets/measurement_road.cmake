torvan_fuzzer(measurement_road SOURCE fuzz_measurement_road.cpp LIBS torvan_measurement
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/measurement_road LABEL measurement)
