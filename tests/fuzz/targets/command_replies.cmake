torvan_fuzzer(command_replies SOURCE fuzz_command_replies.cpp LIBS torvan_instrument
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/command_replies LABEL instrument)
