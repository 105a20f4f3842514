#pragma once
// The bundled sample (sample/telvanto.dir and sample/tvconfig.dat) copied into a benchmark's
// scratch folder.
#include <filesystem>

#include "tests/support/scratch_folder.h"

// The sample's tvconfig.dat, copied into `folder`.
bool copy_sample_config(const std::filesystem::path& folder);
// The sample's 40-entry telvanto.dir and its tvconfig.dat, copied into `folder`.
bool copy_sample(const std::filesystem::path& folder);
// The scratch folder made and the sample copied into it; says on stderr when not.
bool prepare_sample(const ScratchFolder& folder);
