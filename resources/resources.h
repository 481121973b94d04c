#pragma once
// Data the program carries, each a ByteArray (8-byte header, then the bytes),
// generated at build time from the files in this folder.

// The program icon, a 48-pixel PNG drawn from icon.svg.
extern const unsigned char ProgramIcon[];

// The skin kit's library file (SkinH_EL.dll), as built from kit/.
extern const unsigned char SkinEngineImage[];

// The 58 skins in the kit's format; entry i is skin number i + 1.
extern const unsigned char* const SkinCatalogue[58];
