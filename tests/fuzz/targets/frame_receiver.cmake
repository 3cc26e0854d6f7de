torvan_fuzzer(frame_receiver SOURCE fuzz_frame_receiver.cpp LIBS torvan_link
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/frame_receiver LABEL link)
