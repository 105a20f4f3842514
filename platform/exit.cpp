/*
 * Resets the video mode first, since std::exit does not return.
 */
#include "platform/exit.h"

#include <cstdlib>

#include "platform/video.h"

void platform_exit(int code) {
  video_set_mode(-1);
  std::exit(code);
}
