#pragma once

// Looks up a file embedded in the plug-in at build time by its resource name
// (the file name with the dot turned into an underscore and other separators
// dropped, e.g. "presets_xml"). Returns the bytes and sets size to their
// length; a null or empty name, or a name that is not embedded, gives null and
// size 0. The bytes belong to the module and live as long as it is loaded.
const void* getNamedResource (const char* name, int& size);

// The 32-bit name hash of the resource table: h = h * 31 + byte, bytes taken
// as signed, wrapping.
unsigned int hashResourceName (const char* name);
