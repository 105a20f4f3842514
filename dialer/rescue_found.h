#pragma once
// At start-up: rescue copies that earlier endings left beside the directory file
// (telvanto.dir.save, .save.2 ...) are named in a box, newest first, with the offer to open
// the newest or compare it with the directory. Nothing is taken in without the user's word,
// and no copy is ever removed.

void offer_rescue_copies();
