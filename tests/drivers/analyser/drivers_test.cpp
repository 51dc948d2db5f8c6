// The six analyser drivers side by side, before a file is loaded: which commands answer, and with what bytes,
// so that each driver's own choices (the commands that need a file, the report-page and pack numbers) stay put
// while the drivers share their command skeleton.
#include "drivers/analyser/eve/TDFicheroEVE.h"
#include "drivers/analyser/ggm/TDFicheroGGM.h"
#include "drivers/analyser/j4d/TDFicheroJ4d.h"
#include "drivers/analyser/j4i/TDFicheroJ4i.h"
#include "drivers/analyser/j4m/TDFicheroJ4m.h"
#include "drivers/analyser/j4t/TDFicheroJ4t.h"
#include "tests/drivers/analyser/analysertest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Every command but the two loads.
std::vector<int> codigos() {
    std::vector<int> c;
    for (int i = 10001; i <= 10023; ++i)
        if (i != 10018)
            c.push_back(i);
    for (int i = 201; i <= 210; ++i)
        c.push_back(i);
    for (int i = 600; i <= 606; ++i)
        c.push_back(i);
    return c;
}

// Each answer as type:size*count, then its bytes in hex; "throws" for a command the driver does not list.
std::string describir(TValorMultiple& r) {
    std::string s;
    for (int i = 0; i < r.ObtNumArrays(); ++i) {
        r.Posicionar(i);
        int tamanyo = 0, numero = 0;
        r.DameTamanyo(&tamanyo, &numero);
        char cabeza[48];
        std::snprintf(cabeza, sizeof cabeza, "%s%d:%d*%d=", i ? " " : "", r.DameTipo(), tamanyo, numero);
        s += cabeza;
        const auto* p = static_cast<const unsigned char*>(r.DamePuntero());
        for (size_t b = 0; p && b < r.DameBytes(); ++b) {
            char x[3];
            std::snprintf(x, sizeof x, "%02x", p[b]);
            s += x;
        }
    }
    return s;
}

template <class Driver>
std::map<int, std::string> respuestas() {
    std::map<int, std::string> m;
    for (int codigo : codigos()) {
        analysertest::Objeto<Driver> o;
        try {
            TValorMultiple r = o.enviar(codigo, {0, 0, 0, 0});
            if (r.ObtNumArrays() > 0)
                m[codigo] = describir(r);
        } catch (...) {
            m[codigo] = "throws";
        }
    }
    return m;
}

struct Caso {
    const char* formato;
    std::map<int, std::string> (*respuestas)();
    std::map<int, std::string> esperado;
};

} // namespace

TEST(AnalyserDrivers, WhatEachAnswersWithoutAFile) {
    const Caso casos[] = {
        {"J4I", respuestas<fx::harmonix::TDFicheroJ4i>,
         {{201, "0:4*1=04000000"}, {202, "8192:1*1=00"}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*3=000000000000000000000000"}, {206, "8192:1*0="}, {207, "0:4*0="}, {208, "28672:8*0="},
          {600, "0:4*0="}, {601, "0:4*1=04000000"}, {602, "8192:1*13=47656e6572616c204461746100"},
          {603, "8192:1*1=00"}, {606, "0:4*1=01000000"}, {10005, "throws"}, {10006, "throws"},
          {10007, "throws"}, {10008, "throws"}, {10009, "throws"}, {10010, "throws"}, {10011, "throws"},
          {10012, "throws"}, {10016, "throws"}, {10017, "0:4*1=00000000 0:4*1=00000000"}}},
        {"J4M", respuestas<fx::meanfile::TDFicheroJ4m>,
         {{201, "0:4*1=02000000"}, {202, "8192:1*0="}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*0="}, {206, "8192:1*0="}, {207, "0:4*0="}, {208, "28672:8*0="}, {600, "0:4*0="},
          {601, "0:4*1=01000000"}, {602, "8192:1*13=47656e6572616c204461746100"}, {603, "8192:1*1=00"},
          {606, "0:4*1=00000000"}, {10005, "throws"}, {10006, "throws"}, {10007, "throws"},
          {10008, "throws"}, {10009, "throws"}, {10010, "throws"}, {10011, "throws"}, {10012, "throws"},
          {10016, "throws"}, {10017, "0:4*1=00000000 0:4*1=00000000"}}},
        {"J4T", respuestas<fx::tallyfile::TDFicheroJ4t>,
         {{201, "0:4*1=00000000"}, {202, "8192:1*0="}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*0="}, {206, "8192:1*0="}, {207, "0:4*0="}, {600, "0:4*0="}, {601, "0:4*1=01000000"},
          {602, "8192:1*13=47656e6572616c204461746100"}, {603, "8192:1*1=00"}, {606, "0:4*1=00000000"},
          {10005, "throws"}, {10006, "throws"}, {10007, "throws"}, {10008, "throws"}, {10009, "throws"},
          {10010, "throws"}, {10011, "throws"}, {10012, "throws"}, {10016, "throws"},
          {10017, "0:4*1=00000000 0:4*1=00000000"}}},
        {"J4D", respuestas<fx::dipfile::TDFicheroJ4d>,
         {{201, "0:4*1=00000000"}, {203, "throws"}, {204, "throws"}, {205, "throws"}, {206, "throws"},
          {207, "throws"}, {208, "throws"}, {209, "throws"}, {210, "throws"}, {600, "throws"},
          {601, "0:4*1=00000000"}, {602, "throws"}, {603, "throws"}, {604, "throws"}, {605, "throws"},
          {606, "throws"}, {10005, "throws"}, {10006, "throws"}, {10007, "throws"}, {10008, "throws"},
          {10009, "throws"}, {10010, "throws"}, {10011, "throws"}, {10012, "throws"}, {10016, "throws"},
          {10017, "0:4*1=00000000 0:4*1=00000000"}}},
        {"GGM", respuestas<fx::meterlog::TDFicheroGGM>,
         {{201, "0:4*1=03000000"}, {202, "8192:1*1=00"}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*3=000000000000000000000000"}, {206, "8192:1*1=00"}, {207, "0:4*0="}, {208, "8192:1*0="},
          {209, "throws"}, {210, "28672:8*1=000000000000f03f"}, {600, "throws"}, {601, "0:4*1=00000000"},
          {602, "throws"}, {603, "throws"}, {604, "throws"}, {606, "throws"}, {10001, "throws"},
          {10003, "throws"}, {10004, "throws"}, {10005, "throws"}, {10006, "throws"}, {10007, "throws"},
          {10008, "throws"}, {10009, "throws"}, {10010, "throws"}, {10011, "throws"}, {10012, "throws"},
          {10015, "throws"}, {10016, "throws"}, {10017, "0:4*1=00000000 0:4*1=00000000"}, {10021, "throws"},
          {10022, "0:4*2=ffffffffffffffff"}}},
        {"EVE", respuestas<fx::incidex::TDFicheroEVE>,
         {{201, "0:4*1=01000000"}, {202, "8192:1*1=00"}, {203, "0:4*1=00000000"}, {204, "0:4*0="},
          {205, "0:4*3=000000000000000000000000"}, {206, "8192:1*0="}, {207, "0:4*0="}, {209, "throws"},
          {600, "throws"}, {601, "0:4*1=00000000"}, {602, "throws"}, {603, "throws"}, {604, "throws"},
          {605, "throws"}, {606, "throws"}, {10001, "throws"}, {10003, "throws"}, {10004, "throws"},
          {10005, "throws"}, {10006, "throws"}, {10007, "throws"}, {10008, "throws"}, {10009, "throws"},
          {10010, "throws"}, {10011, "throws"}, {10012, "throws"}, {10015, "throws"}, {10016, "throws"},
          {10017, "0:4*1=00000000 0:4*1=00000000"}, {10021, "throws"}, {10022, "0:4*2=ffffffffffffffff"}}},
    };
    for (const auto& c : casos) {
        const auto m = c.respuestas();
        EXPECT_EQ(m, c.esperado) << c.formato;
    }
}
