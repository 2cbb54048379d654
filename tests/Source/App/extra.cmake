# The game object starts the render device on the engine's headless context.
target_sources(${TUNEMOOR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/engine/render/GLTestContext.cpp)
