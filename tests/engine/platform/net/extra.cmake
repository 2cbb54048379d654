# The curl_easy_setopt stand-in is C: its variadic entry point reads the value
# after an enum parameter, which C++ leaves undefined.
target_sources(${TUNEMOOR_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CurlSetoptTrampoline.c)
