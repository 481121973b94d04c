#pragma once
// Data the program carries, each a ByteArray (8-byte header, then the bytes),
// generated at build time from the files in this folder.

// The program icon, SVG.
extern const unsigned char ProgramIcon[];
