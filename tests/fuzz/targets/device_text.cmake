torvan_fuzzer(device_text SOURCE fuzz_device_text.cpp LIBS torvan_link
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/device_text LABEL link)
