torvan_fuzzer(control_files SOURCE fuzz_control_files.cpp LIBS torvan_control
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/control_files LABEL control)
