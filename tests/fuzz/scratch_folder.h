#pragma once
// The fuzz targets that go through files work in a folder of their own, made on first use
// and removed when the fuzzer ends; it becomes the working folder, where the programs keep
// their files.
#include <string>
#include <string_view>

// Makes the folder the working folder (once) and writes `bytes` to `name` in it.
void fuzz_write_file(const char* name, std::string_view bytes);
