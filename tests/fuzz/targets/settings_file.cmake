torvan_fuzzer(settings_file SOURCE fuzz_settings_file.cpp LIBS torvan_foundation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/settings_file LABEL foundation)
