torvan_fuzzer(file_protocol_replies SOURCE fuzz_file_protocol_replies.cpp LIBS torvan_link torvan_testsupport
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/file_protocol_replies LABEL link)
