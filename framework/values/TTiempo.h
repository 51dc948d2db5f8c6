#pragma once
// The calendar time stamp of the suite: seven int16 fields, 14 bytes, also the element of a type-1 value.
// Calendar arithmetic is done field by field on the Gregorian calendar.

#include "platform/export.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FX_EXPORT TTiempo {
public:
    TTiempo() = default;
    TTiempo(int anyo, int mes, int dia, int hora, int minuto, int segundo, int milisegundo);

    // Monday 0 ... Sunday 6; an invalid date throws std::invalid_argument.
    static int ObtenerDiaSemana(int anyo, int mes, int dia);
    // ISO 8601 week number of a Monday; any other day answers the week of its Monday. An invalid date throws
    // std::invalid_argument.
    static int ObtenerNumeroSemana(int anyo, int mes, int dia);
    static int ObtenerDiasFebrero(int anyo);
    // mes counted from 0; values outside 0 to 11 answer 31.
    static int ObtenerDiasMes(int anyo, int mes);

    // Amounts must not be negative (the millisecond forms ignore a negative amount, as they do a time without
    // milliseconds).
    void SumarMeses(int n);
    void SumarDias(int n);
    void SumarHoras(int n);
    void SumarMinutos(int n);
    void SumarSegundos(int n);
    void SumarMilesimas(int n);
    void RestarMeses(int n);
    void RestarDias(int n);
    void RestarHoras(int n);
    void RestarMinutos(int n);
    void RestarSegundos(int n);
    void RestarMilesimas(int n);
    // Add or subtract a duration held in a TTiempo, field by field.
    void Sumar(const TTiempo& d);
    void Restar(const TTiempo& d);
    // The duration from t (not later than this time) to this time.
    TTiempo Difference(const TTiempo& t) const;

    // The 32-bit time word: year - base in bits 31-26, month 25-22, day 21-17, hour 16-12, minute 11-6,
    // second 5-0. A year of at most 1000 is taken as two-digit and packs as year - base mod 100.
    void DescomprimirFormatoZ(uint32_t palabra, int anyoBase);
    uint32_t ComprimirFormatoZ(int anyoBase) const;

    bool operator<(const TTiempo& o) const;
    bool operator<=(const TTiempo& o) const;
    bool operator==(const TTiempo& o) const;
    bool operator!=(const TTiempo& o) const;
    bool operator>=(const TTiempo& o) const;
    bool operator>(const TTiempo& o) const;

    // Date, sepFechaHora, time[, sepMilesimas, milliseconds]. sepFecha 0 with orden < 0: the user's short date;
    // otherwise orden 0 d m y, 1 m d y, 2 y m d, 3 y d m (others as 0) with sepFecha between the fields.
    // sepHora 0: the user's locale with "HH:mm:ss"; otherwise h m s with sepHora.
    std::string ObtTexto(char sepFechaHora, char sepMilesimas, char sepFecha, char sepHora, int orden) const;
    // The same into a buffer of tamanyo bytes, cut to fit and always terminated; answers the full length.
    std::size_t ObtTexto(char* texto, std::size_t tamanyo, char sepFechaHora, char sepMilesimas, char sepFecha,
                         char sepHora, int orden) const;

    // Days since 1899-12-30 + the time of day / 86400 (milliseconds ignored); an invalid date throws
    // std::invalid_argument.
    double ObtenerFechaHora() const;

    int16_t Anyo = 0;
    int16_t Mes = 0;
    int16_t Dia = 0;
    int16_t Hora = 0;
    int16_t Minuto = 0;
    int16_t Segundo = 0;
    int16_t Milisegundo = -1; // -1: the time has no milliseconds
};

static_assert(sizeof(TTiempo) == 14, "TTiempo is exchanged between libraries as 14-byte elements");
