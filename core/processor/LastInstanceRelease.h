#pragma once

// Process-wide resources that live outside the core (such as the editor side's
// font cache) and must go with the last processor register their release
// here: the core then releases them without knowing them.
//
// Any thread. The processor base calls releaseAll when its last instance of the
// process is destroyed, holding the instance-registry lock, so a release must
// not create a processor.
namespace LastInstanceRelease
{
using Release = void (*)();

// Adds a release function; one that is already registered is not added again.
// Registrations last for the whole process.
void add (Release release);

// Calls every registered function, the most recently registered first.
void releaseAll();
} // namespace LastInstanceRelease
