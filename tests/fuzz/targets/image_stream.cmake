if(Qt6_FOUND)
  torvan_fuzzer(image_stream SOURCE fuzz_image_stream.cpp LIBS torvan_drawing Qt6::Gui
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/image_stream LABEL drawing)
endif()
