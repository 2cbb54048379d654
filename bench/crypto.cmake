# The crypto benchmark compares against OpenSSL's libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(bench_crypto PRIVATE OpenSSL::Crypto)
