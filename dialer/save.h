#pragma once
// F9 and the save at exit: writes the directory back to the file it was loaded from, under
// the saving box. When another program saved that file since it was read here, its entries
// are taken in first and the user's changes kept on top (and told so); an entry changed on
// both sides is a question.

// Returns whether the directory is on disk; when not, the user has been told why. `unsaved`
// (the screen's flag of unsaved changes) is cleared the moment the file is written, before
// the saving box closes, so that an ending meanwhile rescues nothing that is on disk.
bool save_directory(bool& unsaved);
