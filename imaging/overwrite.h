#pragma once
// Opening an output file to write it from its start.
//
// An existing file is written over in place and cut to its new length at the end, rather than
// emptied when it is opened. Emptying a file hands its blocks back to the file system, and
// ext4 then waits for them to be discarded and writes the new bytes out as soon as the file is
// closed: writing a menu's assets again into the same folder cost more that way than reading
// the design and drawing every picture. The name keeps pointing where it pointed (a link stays
// a link), and nothing is synced.

class QFile;

namespace kestrel {

// Opens `file` (its name set) for unbuffered writing from the start, creating it when missing.
// Where it cannot be opened for reading and writing (a file its owner may write but not
// read), it is emptied and opened for writing alone. False, with the file's error, when it
// cannot be opened at all.
bool openToOverwrite(QFile& file);

// Cuts the file to `length` bytes where it holds more, so that nothing of an older, longer
// file is left. False, with the file's error, when it cannot be cut.
bool cutToLength(QFile& file, long long length);

}  // namespace kestrel
