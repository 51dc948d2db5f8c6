#pragma once
// The names that a device gives its recordings, by which successive files of one device are recognised.

#include <string>
#include <string_view>

// Whether a file name (as the driver list shows it, without its folder) is one a device gives: upper-cased,
// either 12 characters beginning with S or M with digits in characters 5 to 8, or 26 characters with digits
// in characters 1 to 9 and A, B or G as character 10; in both cases ending in .STD, .EVQ, .STP, .H24 or .WAT.
bool EsNombreEquipo(std::string_view nombre);

// The device's key in a name: characters 2 to 4 of a 12-character name, the first 10 of a 26-character one,
// the whole name otherwise. Keeps the name's own case.
std::string DameClaveEquipo(std::string_view nombre);
