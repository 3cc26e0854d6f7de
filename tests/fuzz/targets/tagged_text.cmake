torvan_fuzzer(tagged_text SOURCE fuzz_tagged_text.cpp LIBS torvan_foundation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tagged_text LABEL foundation)
