// Standard input, output and error are always there, if only on /dev/null.
//
// A program started with one of its standard descriptors closed
// (`game 2>&-`) gets its own next file or socket on that number: the pack
// file, the display connection, a save being written. Whatever a library
// then prints "to standard error" goes into that file or into the X
// protocol stream, and the display connection waits forever for a reply
// that the server will never send. So before anything else is opened, each
// of 0, 1 and 2 that is closed is opened on /dev/null.
#pragma once

namespace kit {

// Opens /dev/null (read for 0, write for 1 and 2) on each of the standard
// descriptors that is closed; leaves the open ones as the launcher passed
// them. Returns false when one of them could not be filled. Safe to call
// more than once; it also runs by itself before the program's static
// objects are made.
bool OpenClosedStandardStreams();

}  // namespace kit
