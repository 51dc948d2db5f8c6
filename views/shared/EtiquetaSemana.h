#pragma once
// The label of a week, Monday to Sunday, shared by the table exports and the data table.

#include <functional>
#include <string>

class TTiempo;

// "Week 23, 2007: From 4, June To 10, June" for any day of that week ("2007 - 2008" when the week spans two
// years). A stamp that closes its period (`finDePeriodo`) stands for the day before it. `texto` gives the words
// by their ids: 1752 "Week", 62002 "From", 62003 "To", 1756 + month. Not a calendar date: std::invalid_argument.
std::string EtiquetaSemana(const TTiempo& t, bool finDePeriodo, const std::function<std::string(int id)>& texto);
