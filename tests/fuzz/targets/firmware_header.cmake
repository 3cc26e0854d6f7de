torvan_fuzzer(firmware_header SOURCE fuzz_firmware_header.cpp LIBS torvan_control
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/firmware_header LABEL control)
