// Where the device answers (IsRetinaScreen, IsTabletDevice) learn about the
// first display: the shell installs SDL's (app/SdlSystem.h). Each query
// answers false while the display is not known (no video yet, or none
// installed), and the answer is asked for again.
#pragma once

#include <cstdint>

namespace Gantry {

struct DisplayQueries {
    bool (*dpi)(float* dpi);
    bool (*size)(int32_t* width, int32_t* height);
};

// Null: the display is not known. Returns the queries that were in place.
const DisplayQueries* SetDisplayQueries(const DisplayQueries* queries);

}  // namespace Gantry
