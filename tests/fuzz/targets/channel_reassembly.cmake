torvan_fuzzer(channel_reassembly SOURCE fuzz_channel_reassembly.cpp LIBS torvan_link
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/channel_reassembly LABEL link)
